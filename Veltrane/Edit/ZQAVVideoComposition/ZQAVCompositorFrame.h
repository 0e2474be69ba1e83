// ZQAVCompositorFrame — what one frame of ZQAVVideoCompositor carries between its steps: the request, the
// output buffer being drawn, the render size and time, the filter items at that time (track order) and the
// clip whose transition window the frame draws, if any, and the clip whose still that window blends into.
// Made and used by one frame on one thread.
#pragma once

#include "platform/media/Time.h"
#include "platform/media/VideoCompositionRequest.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <memory>

class ZQAVBaseItem;
class ZQAVFilterItem;

struct ZQAVCompositorFrame {
    std::shared_ptr<media::VideoCompositionRequest> request;
    QImage buffer;
    QSize renderSize;
    media::Time time;
    QList<std::shared_ptr<ZQAVFilterItem>> filters;
    const ZQAVBaseItem* windowClip = nullptr;
    const ZQAVBaseItem* stillClip = nullptr;
    bool windowPrepared = false;  // the frame lies in a window or its lead: its preparation is kept
};
