/*
 * Stores a stroke width, a stroke colour and a text colour beside the text layer, guarding every
 * read and write with one mutex.
 */
#include "Veltrane/Utils/Custom/LayerView/ZQStrokeColorTextLayer.h"

std::shared_ptr<ZQStrokeColorTextLayer> ZQStrokeColorTextLayer::create() {
    return std::shared_ptr<ZQStrokeColorTextLayer>(new ZQStrokeColorTextLayer());
}

double ZQStrokeColorTextLayer::strokeWidth() const {
    std::lock_guard lock(mutex_);
    return strokeWidth_;
}
// The lock covers one value at a time, so a reader on another thread may see a new width with an
// old colour.
void ZQStrokeColorTextLayer::setStrokeWidth(double width) {
    std::lock_guard lock(mutex_);
    strokeWidth_ = width;
}
QColor ZQStrokeColorTextLayer::strokeColor() const {
    std::lock_guard lock(mutex_);
    return strokeColor_;
}
void ZQStrokeColorTextLayer::setStrokeColor(const QColor& color) {
    std::lock_guard lock(mutex_);
    strokeColor_ = color;
}
QColor ZQStrokeColorTextLayer::textColor() const {
    std::lock_guard lock(mutex_);
    return textColor_;
}
void ZQStrokeColorTextLayer::setTextColor(const QColor& color) {
    std::lock_guard lock(mutex_);
    textColor_ = color;
}
