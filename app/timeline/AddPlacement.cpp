/*
 * Works out a new clip's list index and start time from its neighbours' ranges; gapThreshold
 * supplies the limit that byGap compares each gap with.
 */
#include "app/timeline/AddPlacement.h"

namespace AddPlacement {

namespace {

media::Time afterNeighbour(ZQTrackType type, const media::Time& end) {
    if (type != ZQTrackTypeText) return end;
    return end + media::Time::makeWithSeconds(kTextOffsetSeconds, media::kDefaultTimescale);
}
}  // namespace

Placement onMainTrack(qsizetype count, const media::Time& lastStart, const media::Time& lastDuration) {
    if (count == 0) return {0, media::Time::make(0, media::kDefaultTimescale)};
    return {count, lastStart + lastDuration};
}

Placement byGap(ZQTrackType type, const QList<media::TimeRange>& insertRanges, double gapThreshold) {
    if (insertRanges.isEmpty()) return {0, media::Time::make(0, media::kDefaultTimescale)};
    // Pass i measures the gap in front of clip i. With ranges 0–2 s and 7–9 s and a threshold of
    // 4, the gap is 5, giving index 1 and a start of 2 s, or 2.01 s for text.
    for (qsizetype i = 1; i < insertRanges.size(); ++i) {
        const media::Time previousEnd = insertRanges[i - 1].end();
        const double gap = insertRanges[i].start.seconds() - previousEnd.seconds();
        if (gap > gapThreshold) return {i, afterNeighbour(type, previousEnd)};
    }
    return {insertRanges.size(), afterNeighbour(type, insertRanges.last().end())};
}

double gapThreshold(ZQTrackType type, bool isPicture, double fileSeconds) {
    switch (type) {
        case ZQTrackTypePictureInPicture:
            return isPicture ? kTemplateGapSeconds : fileSeconds;
        case ZQTrackTypeAudio:
            return fileSeconds;
        default:
            return kTemplateGapSeconds;
    }
}

}  // namespace AddPlacement
