// The compositor's conversions, at the size of its render context.
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositor.h"

// Takes the frame lock, unlike the const conversions below, and reads renderSize() at the call, so
// a newly set render context takes effect with the next picture.
QImage ZQAVVideoCompositor::pixelBufferrRefFixedWithpixelBufferRef(const QImage& pixelBuffer) {
    std::lock_guard lock(frameMutex_);
    return ZQAVFrameConversions::pixelBufferrRefFixedWithpixelBufferRef(pixelBuffer, renderSize());
}

// Works from the size handed in, not from the render context, so it can answer before a context is
// set and takes no lock.
QSize ZQAVVideoCompositor::sourceSizeForRenderSize(const QSize& pictureSize, const QSize& renderSize) const {
    return ZQAVFrameConversions::fixedPixelSize(pictureSize, renderSize);
}

ZQAVPlacedImage ZQAVVideoCompositor::imageFixedWithImage(const QImage& image) const {
    return ZQAVFrameConversions::imageFixedWithImage(image, renderSize());
}

ZQAVPlacedImage ZQAVVideoCompositor::imageAppendBgWithImage(const ZQAVPlacedImage& image) const {
    return ZQAVFrameConversions::imageAppendBgWithImage(image, renderSize());
}

// No render size is passed on: the buffer itself tells how large the frame is.
void ZQAVVideoCompositor::renderImageRefToBuffer(const QImage& image, QImage& buffer) const {
    ZQAVFrameConversions::renderImageRefToBuffer(image, buffer);
}

std::vector<uint8_t> ZQAVVideoCompositor::imageFixedAndAppendBgWithImage(const QImage& image) const {
    return ZQAVFrameConversions::imageFixedAndAppendBgWithImage(image, renderSize());
}
