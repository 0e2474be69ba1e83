/*
 * While selected, a non-null selected image replaces the image of whichever mouse state applies;
 * otherwise the base button's choice stands, and both setters refresh.
 */
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"

ZQHoverButton2::ZQHoverButton2(QWidget* parent) : ZQHoverButton(parent) {}

void ZQHoverButton2::setSelectedImage(const QPixmap& image) {
    selectedImage_ = image;
    refreshLook();
}

void ZQHoverButton2::setSelected(bool on) {
    selected_ = on;
    refreshLook();
}

QPixmap ZQHoverButton2::currentImage() const {
    if (selected_ && !selectedImage_.isNull()) return selectedImage_;
    return ZQHoverButton::currentImage();
}
