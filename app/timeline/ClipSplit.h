// ClipSplit — cutting a clip in two at the playhead. The first part keeps the clip's item, its start and
// the source up to the cut; the second part is a copy of the shortened item that starts at the cut and
// plays the rest of the source. The first part's length is truncated to whole 1/600 s, so the cut falls
// on a 1/600 s boundary and both parts together cover exactly what the clip covered. A main clip's
// transition blends the clip's end into the next clip, so it stays with the second part, which ends where
// the clip ended; the first part, which now ends at the cut, has none (the cut plays straight on). Each
// part keeps the clip's sound fades as far as they fit its own length.
//
// plan() is pure; apply() edits the item, hands the second part to the builder and inserts it into the
// track right after the first. Main thread only.
#pragma once

#include "app/project/ZQTrackModel.h"
#include "platform/media/TimeRange.h"

#include <memory>
#include <optional>

class ZQAVBaseItem;

namespace ClipSplit {

struct Plan {
    media::TimeRange firstRange;   // the first part's source range
    media::Time secondStart;       // where the second part starts on the timeline
    media::TimeRange secondRange;  // the second part's source range
};

// The two parts of a clip starting at `start`, playing `timeRange`, cut at `seconds`; nothing when the
// cut does not fall strictly inside the clip.
std::optional<Plan> plan(const media::Time& start, const media::TimeRange& timeRange, double seconds);

// Splits `item` of `track` at `seconds`. Returns the second part, or nullptr when the cut is outside the
// clip, on its edges, or the item is not on the track or cannot be copied (then nothing changed).
std::shared_ptr<ZQAVBaseItem> apply(ZQTrackModel& track, const std::shared_ptr<ZQAVBaseItem>& item,
                                    double seconds);

}  // namespace ClipSplit
