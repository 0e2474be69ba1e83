// media::VideoCompositionRenderContext — what a compositor renders into: the render size and a pool of
// output buffers of that size. Buffers are QImage::Format_ARGB32_Premultiplied, which is BGRA in memory on
// this platform, handed out opaque black; a buffer's memory goes back to the pool when the last copy of its
// image is gone, so a steady stream of frames reuses a few allocations.
//
// Made by a reader for its compositor; any thread may ask it for buffers.
#pragma once

#include "platform/media/PicturePool.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace media {

class VideoCompositionRenderContext {
  public:
    static std::shared_ptr<VideoCompositionRenderContext> create(const QSize& size);
    ~VideoCompositionRenderContext();

    QSize size() const { return size_; }
    // A fresh opaque-black buffer of size(); a null image for an empty size.
    QImage newPixelBuffer() const;
    // A buffer of size() whose pixels are undefined, for a caller that writes every one of them.
    QImage newUnfilledPixelBuffer() const { return pool_.take(); }
    // Buffers waiting in the pool for reuse.
    int idleBufferCount() const;

  private:
    // An export keeps a few frames in flight between the compositor, the frames waiting for conversion
    // and the encoder; returned buffers up to that many are kept.
    static constexpr std::size_t kIdleBuffers = 8;

    explicit VideoCompositionRenderContext(const QSize& size);
    QSize size_;
    PicturePool pool_;
};

}  // namespace media
