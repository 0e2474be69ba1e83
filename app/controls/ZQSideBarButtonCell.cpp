/*
 * Draws a checkable button whose look is worked out from its checked and pressed state at paint
 * time. The setters store a value and request a repaint; paintEvent then lays down the background,
 * the border, the picture chosen by pictureForState and the title, in that order. Painting also
 * stores the title colour of the current state in textColor_, so textColor() afterwards returns
 * the colour last drawn.
 */
#include "app/controls/ZQSideBarButtonCell.h"

#include <QPainter>
#include <QPainterPath>

const QColor ZQSideBarButtonCell::kOnBackground{24, 24, 25};
const QColor ZQSideBarButtonCell::kOffBackground{15, 15, 15};
const QColor ZQSideBarButtonCell::kOnTextColor{92, 159, 228};
const QColor ZQSideBarButtonCell::kOffTextColor{170, 170, 170};

ZQSideBarButtonCell::ZQSideBarButtonCell(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    QFont small = font();
    small.setPointSize(11);
    setFont(small);
}

void ZQSideBarButtonCell::setBorderWidth(double w) {
    // A negative width counts as 0.
    borderWidth_ = std::max(0.0, w);
    update();
}

void ZQSideBarButtonCell::setTextColor(const QColor& c) {
    if (c == textColor_) return;
    textColor_ = c;
    update();
}

void ZQSideBarButtonCell::setImage(const QPixmap& image) {
    image_ = image;
    update();
}

void ZQSideBarButtonCell::setAlternateImage(const QPixmap& image) {
    alternateImage_ = image;
    update();
}

QPixmap ZQSideBarButtonCell::pictureForState() const {
    // A cell without an alternate picture keeps its main one in both states.
    if (isChecked() || isDown() || alternateImage_.isNull()) return image_;
    return alternateImage_;
}

void ZQSideBarButtonCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double x = 0, y = 0, w = width(), h = height(), b = borderWidth_;
    const bool on = isChecked() || isDown();
    // The background follows the checked state alone, while outline and title colour also react to
    // a press.
    painter.fillRect(rect(), isChecked() ? kOnBackground : kOffBackground);

    if (on) {
        textColor_ = kOnTextColor;
        // Top, left and bottom edges: the outline opens towards the library panel.
        QPainterPath outline;
        // A stroke is centred on its path, so the inset of b / 2 keeps it inside: with b = 2 the
        // top line covers y 0 to 2.
        outline.moveTo(x + w, y + b / 2);
        outline.lineTo(x + b / 2, y + b / 2);
        outline.lineTo(x + b / 2, y + h - b / 2);
        outline.lineTo(x + w, y + h - b / 2);
        painter.setPen(QPen(kOffBackground, b));
        painter.drawPath(outline);
    } else {
        textColor_ = kOffTextColor;
        painter.setPen(QPen(kOffBackground, b));
        painter.drawLine(QPointF(x + w - b / 2, y), QPointF(x + w - b / 2, y + h));
    }

    const QPixmap picture = pictureForState();
    if (!picture.isNull()) {
        // With h = 80 the area runs from y 5 to 55; below a height of 30 it is empty, not
        // negative.
        const QRectF area(x, y + 5, w, std::max(0.0, h - 30));
        QSizeF size = picture.deviceIndependentSize();
        // Pictures are shrunk but not enlarged: 100 x 100 in an 80 x 50 area becomes 50 x 50.
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(area.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
    }
    painter.setPen(textColor_);
    painter.setFont(font());
    painter.drawText(QRectF(x, y + h - 30, w, 17), Qt::AlignCenter, text());
}
