/*
 * Shows the check-on image while the state is 1 and that image is not null, otherwise the base
 * button's image; both setters refresh the look.
 */
#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"

ZQCheckHoverButton::ZQCheckHoverButton(QWidget* parent) : ZQHoverButton(parent) {}

void ZQCheckHoverButton::setCheckOnImage(const QPixmap& image) {
    checkOnImage_ = image;
    refreshLook();
}

void ZQCheckHoverButton::setState(int state) {
    state_ = state != 0 ? 1 : 0;
    refreshLook();
}

QPixmap ZQCheckHoverButton::currentImage() const {
    if (state_ == 1 && !checkOnImage_.isNull()) return checkOnImage_;
    return ZQHoverButton::currentImage();
}
