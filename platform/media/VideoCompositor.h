// media::VideoCompositor — the custom compositor a VideoComposition names: it makes each output frame of
// the composition from the source frames of a VideoCompositionRequest. A reader makes its own compositor
// through the composition's factory, tells it the render context before the first request and then
// starts one request per output frame; the compositor finishes each one (possibly later, on a thread of
// its own) with a frame, an error or as cancelled. Several compositors may run at once (player, export,
// thumbnails), each on its reader's threads.
#pragma once

#include "platform/media/VideoCompositionRenderContext.h"
#include "platform/media/VideoCompositionRequest.h"

#include <QSize>

#include <functional>
#include <memory>

namespace media {

class VideoCompositor {
  public:
    virtual ~VideoCompositor() = default;

    // Source frames and output buffers are BGRA (QImage::Format_ARGB32_Premultiplied); no other
    // format is offered.
    virtual void renderContextChanged(
        const std::shared_ptr<VideoCompositionRenderContext>& newRenderContext) = 0;
    virtual void startVideoCompositionRequest(const std::shared_ptr<VideoCompositionRequest>& request) = 0;
    // Finish queued requests as cancelled soon; the default does nothing.
    virtual void cancelAllPendingVideoCompositionRequests() {}
    // The size this compositor draws a source picture of `pictureSize` at in a frame of `renderSize`,
    // when it always draws it so: a reader then hands it the source frame at that size (scaled once, while
    // converting from YUV), which must give the frame it would make from the full picture. The default,
    // `pictureSize`, asks for the pictures as decoded.
    virtual QSize sourceSizeForRenderSize(const QSize& pictureSize, const QSize& renderSize) const {
        (void)renderSize;
        return pictureSize;
    }
};

// Makes a fresh compositor for one reader.
using VideoCompositorFactory = std::function<std::shared_ptr<VideoCompositor>()>;

}  // namespace media
