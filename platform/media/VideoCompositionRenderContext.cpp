/*
 * Hands out buffers of one fixed size from a pool set up at construction.
 */
#include "platform/media/VideoCompositionRenderContext.h"

namespace media {

VideoCompositionRenderContext::VideoCompositionRenderContext(const QSize& size)
    : size_(size), pool_(size, kIdleBuffers) {}

VideoCompositionRenderContext::~VideoCompositionRenderContext() = default;

std::shared_ptr<VideoCompositionRenderContext> VideoCompositionRenderContext::create(const QSize& size) {
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<VideoCompositionRenderContext>(new VideoCompositionRenderContext(size));
}

QImage VideoCompositionRenderContext::newPixelBuffer() const {
    QImage buffer = pool_.take();
    // A reused buffer may still hold an earlier frame; alpha 0xff with zero colour makes it opaque
    // black.
    if (!buffer.isNull()) buffer.fill(0xff000000u);
    return buffer;
}

int VideoCompositionRenderContext::idleBufferCount() const {
    return pool_.idleCount();
}

}  // namespace media
