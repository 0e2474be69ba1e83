// ZQAVCompositorFrame — what one frame of ZQAVVideoCompositor carries between its steps: the request, the
// output buffer being drawn, the render size and time, the filter items at that time (track order) and the
// clip whose transition window the frame draws, if any, and the clip whose still that window blends into.
// Made and used by one frame on one thread.
//
// The output buffer is taken from the render context when a step first draws into it (opaque black), or
// taken unfilled by a step that covers it whole with an opaque picture: most frames of a film are one
// video frame at the render size, and painting them black first would only be overwritten.
#pragma once

#include "platform/core/Error.h"
#include "platform/media/Time.h"
#include "platform/media/VideoCompositionRenderContext.h"
#include "platform/media/VideoCompositionRequest.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <memory>

class ZQAVBaseItem;
class ZQAVFilterItem;

struct ZQAVCompositorFrame {
    // The output to draw into: opaque black where nothing has been drawn yet.
    QImage& canvas() {
        if (buffer.isNull() && context) buffer = context->newPixelBuffer();
        return buffer;
    }
    // Makes the output a copy of `picture` when the output is still untouched and `picture` is an opaque
    // picture of the render size in the output's pixel format; false (nothing done) otherwise.
    bool coverWith(const QImage& picture);

    std::shared_ptr<media::VideoCompositionRequest> request;
    std::shared_ptr<media::VideoCompositionRenderContext> context;  // where canvas() takes its buffer
    QImage buffer;  // null until drawn into (through canvas() or coverWith())
    QSize renderSize;
    media::Time time;
    QList<std::shared_ptr<ZQAVFilterItem>> filters;
    const ZQAVBaseItem* windowClip = nullptr;
    const ZQAVBaseItem* stillClip = nullptr;
    bool windowPrepared = false;  // the frame lies in a window or its lead: its preparation is kept
    core::Error failure;          // set by a step that could not draw what the frame shows: the frame fails
};
