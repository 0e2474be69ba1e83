#include "Veltrane/Utils/Helper/ZQGLFillBitmaps.h"

#include <QPainter>

#include <new>

namespace {

// Resizes `bytes` to `count`; false when memory runs out. The capacity a vector once had is kept, so a
// bitmap of a size met before is not allocated again.
bool resized(std::vector<uint8_t>& bytes, size_t count) {
    try {
        bytes.resize(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Draws `from` over the whole of `to` (same size), its pixels replacing those of `to`: the painter converts
// between the two formats as QImage::convertToFormat does, without a picture in between.
void copyPixels(const QImage& from, QImage& to) {
    QPainter painter(&to);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(QPoint(0, 0), to.size()), from, from.rect());
}

}  // namespace

std::span<const uint8_t> ZQGLFillBitmaps::input(const QImage& image) {
    if (image.isNull()) return {};
    const size_t bytesPerRow = size_t(image.width()) * 4;
    if (!resized(input_, bytesPerRow * size_t(image.height()))) return {};
    QImage rgba(input_.data(), image.width(), image.height(), qsizetype(bytesPerRow),
                QImage::Format_RGBA8888_Premultiplied);
    copyPixels(image, rgba);
    return input_;
}

std::span<uint8_t> ZQGLFillBitmaps::output(QSize size) {
    outputSize_ = QSize();
    if (size.isEmpty() || !resized(output_, size_t(size.width()) * 4 * size_t(size.height()))) return {};
    outputSize_ = size;
    return output_;
}

QImage ZQGLFillBitmaps::picture(QSize size) {
    if (size.isEmpty() || size != outputSize_) return {};
    // A picture someone still holds (the frame that drew it, a caller that kept it) stays as it is.
    if (picture_.size() != size || !picture_.isDetached())
        picture_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (picture_.isNull()) return {};
    const QImage rgba(output_.data(), size.width(), size.height(), qsizetype(size.width()) * 4,
                      QImage::Format_RGBA8888_Premultiplied);
    copyPixels(rgba, picture_);
    return picture_;
}
