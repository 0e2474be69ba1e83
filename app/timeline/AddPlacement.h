// AddPlacement — where an added clip goes on its track, without widgets. On the main track a clip always
// follows the last clip in list order. On the other tracks the clips are visited in list order and the new
// clip takes the first gap between two neighbours that is strictly longer than the type's threshold,
// starting at the end of the earlier neighbour (a text template 0.01 s after it); with no such gap it
// follows the last clip; on an empty track it starts at 0. The space before the first clip is never used.
//
// Times are media times at timescale 600. Pure; any thread.
#pragma once

#include "app/project/ZQTrackType.h"
#include "platform/media/TimeRange.h"

#include <QList>

namespace AddPlacement {

// Picture-in-picture pictures, text templates, filters and overlays need a gap longer than this.
constexpr double kTemplateGapSeconds = 4.0;
// A text template starts this long after its neighbour.
constexpr double kTextOffsetSeconds = 0.01;
// Filters and overlays last this long when added: 2400/600 s.
constexpr int64_t kTemplateDurationUnits = 2400;

struct Placement {
    qsizetype index = 0;  // position in the track's list
    media::Time start;
};

// The main track: `lastStart` and `lastDuration` of the last clip in list order, or nothing (an empty
// track) when `count` is 0.
Placement onMainTrack(qsizetype count, const media::Time& lastStart, const media::Time& lastDuration);

// The other tracks: the insert ranges of the clips in list order and the gap the new clip needs.
Placement byGap(ZQTrackType type, const QList<media::TimeRange>& insertRanges, double gapThreshold);

// The gap a clip of the type needs: the file's seconds for a video or an audio file (`fileSeconds`), 4 s
// for a picture, a text template, a filter or an overlay.
double gapThreshold(ZQTrackType type, bool isPicture, double fileSeconds);

}  // namespace AddPlacement
