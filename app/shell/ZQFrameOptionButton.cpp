/*
 * Pairs each pointer event with a background picture: the base class handles the event first, then
 * changeBgImage() sets the picture on a separate label. The button holds that label through a
 * QPointer, so once the label is destroyed the changes do nothing. The button's own picture and
 * title are painted here, apart from the background.
 */
#include "app/shell/ZQFrameOptionButton.h"

#include <QMouseEvent>
#include <QPainter>

ZQFrameOptionButton::ZQFrameOptionButton(QWidget* parent) : ZQHoverButton(parent) {}

void ZQFrameOptionButton::changeBgImage(const QPixmap& image) {
    if (!bgImageView_) return;
    bgImageView_->setPixmap(isHoverStateLock() ? orFallback(hoverBgImage_, bgImage_) : image);
}

QPixmap ZQFrameOptionButton::shownBgImage() const {
    return bgImageView_ ? bgImageView_->pixmap() : QPixmap();
}

void ZQFrameOptionButton::mousePressEvent(QMouseEvent* event) {
    ZQHoverButton::mousePressEvent(event);
    changeBgImage(orFallback(downBgImage_, bgImage_));
}

void ZQFrameOptionButton::enterEvent(QEnterEvent* event) {
    ZQHoverButton::enterEvent(event);
    changeBgImage(orFallback(isMouseDown() ? downBgImage_ : hoverBgImage_, bgImage_));
}

void ZQFrameOptionButton::leaveEvent(QEvent* event) {
    ZQHoverButton::leaveEvent(event);
    changeBgImage(isChecked() && !downBgImage_.isNull() ? downBgImage_ : bgImage_);
}

void ZQFrameOptionButton::mouseReleaseEvent(QMouseEvent* event) {
    // Taken before the base call, which may delete this button; after it, members are touched only
    // while the guard is still set.
    const bool inside = rect().contains(event->position().toPoint());
    const QPointer<ZQFrameOptionButton> self(this);
    ZQHoverButton::mouseReleaseEvent(event);  // may send the action, which may close the window
    if (!self) return;
    const bool hovered = inside && !hoverBgImage_.isNull() && !resetStateAfterSendAction();
    changeBgImage(hovered ? hoverBgImage_ : bgImage_);
}

void ZQFrameOptionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = rect();
    const int titleHeight = fontMetrics().height() + 8;
    // With a height of 100 and a font height of 16, the title takes 24 and the picture gets 100 -
    // 24 - 16 = 60.
    const QRect pictureArea(area.x(), area.y() + 8, area.width(), area.height() - titleHeight - 16);
    const QPixmap picture = currentImage();
    if (!picture.isNull()) {
        // boundedTo() keeps a small picture from growing: 32x32 in a 100x60 area scales to 60x60,
        // then is cut back to 32x32.
        const QSize size = picture.deviceIndependentSize()
                               .toSize()
                               .scaled(pictureArea.size(), Qt::KeepAspectRatio)
                               .boundedTo(picture.deviceIndependentSize().toSize());
        QRect target(QPoint(0, 0), size);
        target.moveCenter(pictureArea.center());
        painter.drawPixmap(target, picture);
    }
    painter.setPen(drawnTitleColor());
    painter.drawText(QRect(area.x(), area.bottom() - titleHeight - 4, area.width(), titleHeight),
                     Qt::AlignCenter, title());
}
