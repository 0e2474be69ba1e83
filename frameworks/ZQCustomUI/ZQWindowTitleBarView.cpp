/*
 * Lays out and paints a title bar with a centred title and three buttons, whose pictures are drawn
 * at run time instead of loaded. The constructor makes the label and the buttons, then
 * layoutContent gives them their places, and does so again at each resize. layoutContent uses all
 * of them without checking, so they must exist before it runs.
 */
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"

#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QLabel>
#include <QPainter>

namespace {

enum class Glyph { Close, Minimise, Zoom };

// The title-bar glyphs are drawn in code: a cross, a bar and a square.
QPixmap glyph(Glyph kind, const QColor& colour) {
    QPixmap pixmap(12, 12);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
    switch (kind) {
        case Glyph::Close:
            painter.drawLine(QPointF(2, 2), QPointF(10, 10));
            painter.drawLine(QPointF(10, 2), QPointF(2, 10));
            break;
        case Glyph::Minimise:
            painter.drawLine(QPointF(2, 6), QPointF(10, 6));
            break;
        case Glyph::Zoom:
            // From 2.5, 7 wide, the square ends at 9.5 and sits in the middle of the 12 pixels.
            painter.drawRect(QRectF(2.5, 2.5, 7, 7));
            break;
    }
    return pixmap;
}

ZQHoverButton* makeButton(QWidget* parent, Glyph kind) {
    auto* button = new ZQHoverButton(parent);
    button->setImage(glyph(kind, QColor(170, 170, 170)));
    button->setHoverImage(glyph(kind, Qt::white));
    button->setBackgroundHoverColor(kind == Glyph::Close ? QColor(232, 17, 35) : QColor(255, 255, 255, 40));
    button->setBorderRadius(4);
    button->resize(24, 24);
    return button;
}

}  // namespace

ZQWindowTitleBarView::ZQWindowTitleBarView(QWidget* parent) : QWidget(parent) {
    winTitle_ = new QLabel(this);
    winTitle_->setTextFormat(Qt::PlainText);  // a project's file name, shown as written
    winTitle_->setAlignment(Qt::AlignCenter);
    // Presses on the title pass to the bar, and from there on to the window, which drags itself.
    winTitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTitleColor(QColor(220, 220, 220));
    minButton_ = makeButton(this, Glyph::Minimise);
    zoomButton_ = makeButton(this, Glyph::Zoom);
    closeButton_ = makeButton(this, Glyph::Close);
    resize(400, kHeight);
    // A widget not yet shown gets its resize event only when it is shown, so the first layout is
    // made here.
    layoutContent();
}

QString ZQWindowTitleBarView::title() const { return winTitle_->text(); }

void ZQWindowTitleBarView::setTitle(const QString& title) { winTitle_->setText(title); }

void ZQWindowTitleBarView::setTitleColor(const QColor& color) {
    QPalette palette = winTitle_->palette();
    palette.setColor(QPalette::WindowText, color);
    winTitle_->setPalette(palette);
}

void ZQWindowTitleBarView::setBgColor(const QColor& color) {
    bgColor_ = color;
    update();
}

void ZQWindowTitleBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An invalid colour leaves the bar unpainted, so what is behind it shows.
    if (bgColor_.isValid()) painter.fillRect(rect(), bgColor_);
}

void ZQWindowTitleBarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void ZQWindowTitleBarView::layoutContent() {
    const int size = 24, gap = 6, y = (height() - size) / 2;
    // Buttons are placed from the right end inwards: in a bar 400 wide, close is at 368, zoom at
    // 338 and minimise at 308.
    int x = width() - 8 - size;
    for (ZQHoverButton* button : {closeButton_, zoomButton_, minButton_}) {
        button->setGeometry(x, y, size, size);
        x -= size + gap;
    }
    // The title stays centred on the whole bar; it may run under the buttons only when the bar is narrow.
    const int margin = 3 * (size + gap) + 8;
    // The buttons' space, 3 * 30 + 8 = 98, is kept free on both sides to hold the centre. A bar
    // 400 wide leaves the title 204; at 196 or less it has no width.
    winTitle_->setGeometry(margin, 0, std::max(0, width() - 2 * margin), height());
}
