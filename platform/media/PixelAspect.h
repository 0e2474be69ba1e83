// The shape a stream's pictures are shown in when their pixels are not square (SD video from DV, DVD and
// broadcast, HDV): the display size is the stored width times the sample aspect ratio, at the stored
// height, as FFmpeg writes it into a movie's track header. Internal to platform/media; pure functions, any
// thread.
#pragma once

#include "platform/media/FFmpegPtr.h"

#include <QSize>

namespace media::ff {

// The stream's sample aspect ratio as FFmpeg judges it (the container's, else the codec's); 1:1 when
// neither tells, and for a ratio no real video has (beyond 1:4 or 4:1, a damaged header).
AVRational pixelAspectOf(const AVStream* stream);

// `stored` with its width scaled by `aspect`, rounded to the nearest even width when the stored one is
// even (pictures are coded in pairs of columns) and to at least one column.
QSize displaySize(const QSize& stored, AVRational aspect);

// Both at once: how the stream's `stored` pictures are shown.
inline QSize displaySize(const QSize& stored, const AVStream* stream) {
    return displaySize(stored, pixelAspectOf(stream));
}

}  // namespace media::ff
