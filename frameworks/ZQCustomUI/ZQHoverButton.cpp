/*
 * Draws a push button whose colours and image follow its mouse state. Setters and event handlers
 * change fields or flags and mostly end in refreshLook, which asks mouseState for the state,
 * lookForState for its look, and stores the result in drawn_. paintEvent reads drawn_ and
 * currentImage, so a changed per-state colour shows only after a refresh. Enabled changes take
 * their own path through changeEvent and applyEnabledLook. Clicks themselves come from
 * QAbstractButton, to which the handlers pass their events.
 */
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QEnterEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Gives an invalid colour when none is set; paintEvent then skips the background or border and
// takes the title colour from the palette.
QColor firstValid(std::initializer_list<QColor> colours) {
    for (const QColor& c : colours)
        if (c.isValid()) return c;
    return {};
}

QPixmap firstImage(std::initializer_list<QPixmap> images) {
    for (const QPixmap& p : images)
        if (!p.isNull()) return p;
    return {};
}

}  // namespace

ZQHoverButton::ZQHoverButton(QWidget* parent) : QAbstractButton(parent) {
    // Without tracking, move events come only while a mouse button is held, and mouseMoveEvent
    // could not restore a cleared hover flag.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Virtual calls made here reach this class's versions, so a subclass's lookForState or
    // currentImage takes effect only from the next refresh.
    refreshLook();
}

#define ZQ_LOOK_SETTER(Name, member)              \
    void ZQHoverButton::Name(const QColor& c) {   \
        member = c;                               \
        refreshLook();                            \
    }
ZQ_LOOK_SETTER(setTitleColor, titleColor_)
ZQ_LOOK_SETTER(setTitleHoverColor, titleHoverColor_)
ZQ_LOOK_SETTER(setTitleDownColor, titleDownColor_)
ZQ_LOOK_SETTER(setTitleDisableColor, titleDisableColor_)
ZQ_LOOK_SETTER(setBackgroundColor, backgroundColor_)
ZQ_LOOK_SETTER(setBackgroundHoverColor, backgroundHoverColor_)
ZQ_LOOK_SETTER(setBackgroundDownColor, backgroundDownColor_)
ZQ_LOOK_SETTER(setBackgroundDisableColor, backgroundDisableColor_)
ZQ_LOOK_SETTER(setBorderColor, borderColor_)
ZQ_LOOK_SETTER(setBorderHoverColor, borderHoverColor_)
ZQ_LOOK_SETTER(setBorderDownColor, borderDownColor_)
#undef ZQ_LOOK_SETTER

void ZQHoverButton::setTitle(const QString& title) {
    setText(title);
    // sizeHint depends on the text, so a layout has to ask for it again.
    updateGeometry();
    update();
}

void ZQHoverButton::setBorderLineWith(double w) {
    borderLineWith_ = std::max(0.0, w);
    update();
}

void ZQHoverButton::setHasBorder(bool on) {
    hasBorder_ = on;
    update();
}

void ZQHoverButton::setBorderRadius(double r) {
    borderRadius_ = std::max(0.0, r);
    update();
}

void ZQHoverButton::setImage(const QPixmap& image) {
    image_ = image;
    refreshLook();
}

void ZQHoverButton::setHoverImage(const QPixmap& image) {
    hoverImage_ = image;
    refreshLook();
}

void ZQHoverButton::setDownImage(const QPixmap& image) {
    downImage_ = image;
    refreshLook();
}

void ZQHoverButton::setImageView(QLabel* view) {
    // Setting the same view again keeps it; a different one, or null, schedules the old label for
    // deletion.
    if (imageView_ && imageView_ != view) imageView_->deleteLater();
    imageView_ = view;
    if (view) {
        view->setParent(this);
        // The label covers the whole button, so mouse events must pass through it to the button.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        view->setAlignment(Qt::AlignCenter);
        view->setGeometry(rect());
        // setParent hides a widget, even when the parent is unchanged, so the label has to be
        // shown again.
        view->show();
    }
    refreshLook();
}

void ZQHoverButton::setKeyEquivalent(const QString& key) {
    keyEquivalent_ = key;
    setShortcut(QKeySequence(key));
}

void ZQHoverButton::setIsHoverStateLock(bool on) {
    hoverStateLock_ = on;
    refreshLook();
}

void ZQHoverButton::setEnabledToAlpha(bool on) {
    enabledToAlpha_ = on;
    setEnabled(on);
}

void ZQHoverButton::changeEvent(QEvent* event) {
    // QWidget::setEnabled is not virtual, and a parent's change reaches the button only as this event.
    if (event->type() == QEvent::EnabledChange) {
        applyEnabledLook(isEnabled());
        update();
    }
    QAbstractButton::changeEvent(event);
}

// Drops a press in progress, so a button disabled while held down does not come back pressed. It
// does not repaint; changeEvent does that after the call.
void ZQHoverButton::applyEnabledLook(bool enabled) {
    isMouseDown_ = false;
    drawn_ = lookForState(!enabled ? MouseState::Disabled
                                   : (isEnter_ || hoverStateLock_ ? MouseState::Hover : MouseState::Normal));
    if (imageView_) imageView_->setPixmap(currentImage());
}

// The order of the tests is the priority: disabled beats pressed, and pressed beats hovered or
// locked.
ZQHoverButton::MouseState ZQHoverButton::mouseState() const {
    if (!isEnabled()) return MouseState::Disabled;
    if (isMouseDown_) return MouseState::Down;
    if (isEnter_ || hoverStateLock_) return MouseState::Hover;
    return MouseState::Normal;
}

ZQHoverButton::Look ZQHoverButton::lookForState(MouseState state) const {
    switch (state) {
        case MouseState::Normal:
            return {titleColor_, backgroundColor_, borderColor_, image_};
        case MouseState::Hover:
            return {firstValid({titleHoverColor_, titleColor_}),
                    firstValid({backgroundHoverColor_, backgroundColor_}),
                    firstValid({borderHoverColor_, borderColor_}), firstImage({hoverImage_, image_})};
        case MouseState::Down:
            // With a title colour and a hover colour set but no down colour, the pressed title
            // takes the hover colour.
            return {firstValid({titleDownColor_, titleHoverColor_, titleColor_}),
                    firstValid({backgroundDownColor_, backgroundHoverColor_, backgroundColor_}),
                    firstValid({borderDownColor_, borderHoverColor_, borderColor_}),
                    firstImage({downImage_, hoverImage_, image_})};
        case MouseState::Disabled:
            // Disabled skips the hover and down values and falls straight back to the normal ones.
            return {firstValid({titleDisableColor_, titleColor_}),
                    firstValid({backgroundDisableColor_, backgroundColor_}), borderColor_, image_};
    }
    return {};
}

void ZQHoverButton::refreshLook() {
    // Replaces the whole drawn look, so a colour set through setDrawnTitleColor and its siblings
    // lasts until the next refresh.
    drawn_ = lookForState(mouseState());
    if (imageView_) imageView_->setPixmap(currentImage());
    update();
}

// A 32 by 32 pixmap at device pixel ratio 2 counts as 16 by 16; with text 40 wide the hint is 16 +
// 40 + 16 = 72 by 24, as neither side goes below 24.
QSize ZQHoverButton::sizeHint() const {
    const QSize imageSize = currentImage().isNull() ? QSize() : currentImage().deviceIndependentSize().toSize();
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 16;
    return QSize(std::max(imageSize.width() + textWidth, 24), std::max(imageSize.height(), 24));
}

void ZQHoverButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled() && !enabledToAlpha_) painter.setOpacity(0.5);

    // The pen is centred on the path, so half its width is kept inside the widget: a 1.0 line
    // insets the frame by 0.5.
    const double inset = hasBorder_ ? borderLineWith_ / 2.0 : 0.0;
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(frame, borderRadius_, borderRadius_);
    if (drawn_.background.isValid()) painter.fillPath(path, drawn_.background);
    // A pen of width 0 would still draw a one-pixel line in Qt, hence the width test.
    if (hasBorder_ && borderLineWith_ > 0.0 && drawn_.border.isValid()) {
        painter.setPen(QPen(drawn_.border, borderLineWith_));
        painter.drawPath(path);
    }

    QRectF textArea = QRectF(rect());
    const QPixmap picture = currentImage();
    if (!picture.isNull() && !imageView_) {
        QSizeF size = picture.deviceIndependentSize();
        // Images only shrink, keeping their proportions: 200 by 100 in a 50 by 50 button becomes
        // 50 by 25.
        if (size.width() > width() || size.height() > height()) size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        if (titleBesideImage() && !text().isEmpty()) {
            target.moveTopLeft(QPointF(0, (height() - size.height()) / 2.0));
            // The title starts 6 after the image, so at 22 for an image 16 wide.
            textArea.setLeft(target.right() + 6);
        } else {
            target.moveCenter(QRectF(rect()).center());
        }
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
    }
    if (!text().isEmpty()) {
        painter.setPen(drawn_.title.isValid() ? drawn_.title : palette().buttonText().color());
        painter.setFont(font());
        const int align = titleBesideImage() && !picture.isNull() ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
        painter.drawText(textArea, align, fontMetrics().elidedText(text(), Qt::ElideRight, int(textArea.width())));
    }
}

void ZQHoverButton::enterEvent(QEnterEvent* event) {
    isEnter_ = true;
    refreshLook();
    QAbstractButton::enterEvent(event);
}

void ZQHoverButton::leaveEvent(QEvent* event) {
    isEnter_ = false;
    refreshLook();
    QAbstractButton::leaveEvent(event);
}

void ZQHoverButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) {
        isMouseDown_ = true;
        refreshLook();
    }
    QAbstractButton::mousePressEvent(event);
}

void ZQHoverButton::mouseReleaseEvent(QMouseEvent* event) {
    // Read before the flag is cleared; the clicked handlers run inside the base call and already
    // find the button no longer pressed.
    const bool wasDown = isMouseDown_;
    isMouseDown_ = false;
    refreshLook();
    QAbstractButton::mouseReleaseEvent(event);  // emits clicked when released inside
    if (wasDown && resetAfterAction_) {
        // The button looks normal even with the pointer still over it, unless the hover lock is
        // on; the next move inside restores the hover.
        isEnter_ = false;
        refreshLook();
    }
}

void ZQHoverButton::mouseMoveEvent(QMouseEvent* event) {
    // A button whose hover flag was cleared (re-enabled, reset after an action) hovers again on the next move.
    if (!isEnter_ && isEnabled() && rect().contains(event->position().toPoint())) {
        isEnter_ = true;
        refreshLook();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void ZQHoverButton::resizeEvent(QResizeEvent* event) {
    // No layout manages the label, so its size is kept equal to the button's here.
    if (imageView_) imageView_->setGeometry(rect());
    QAbstractButton::resizeEvent(event);
}
