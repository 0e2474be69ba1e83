// media::CompositionTrack — one track of a Composition: a list of segments that lie end to end from time 0,
// each presenting a stretch of a source file's track (or nothing, for an empty segment) over a stretch of
// the track's own time line. A segment whose target is longer or shorter than its source plays slower or
// faster. Edits shift what follows them: inserting pushes later segments later, removing pulls them
// earlier, scaling moves them by the change in length. Every edit either happens fully or, when refused
// with an error, changes nothing.
//
// Owned by its Composition (shared with whoever looked it up). Not thread-safe: edit and read it on one
// thread; readers on other threads work on a Composition::copy().
//
//   auto track = composition->addMutableTrackWithMediaType(media::MediaType::Video, 1);
//   track->insertTimeRange(media::TimeRange::make(media::Time::zero(), media::Time::make(6000, 600)),
//                          asset, videoTrackID, media::Time::zero());
//   track->scaleTimeRange(media::TimeRange::make(media::Time::zero(), media::Time::make(6000, 600)),
//                         media::Time::make(3000, 600));   // plays 10 s of source in 5 s
#pragma once

#include "platform/core/Error.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/TimeRange.h"

#include <memory>
#include <optional>
#include <vector>

namespace media {

class Asset;

struct CompositionTrackSegment {
    std::shared_ptr<const Asset> asset;  // null for an empty segment
    int sourceTrackID = 0;               // the track of `asset` (AssetTrack::trackID)
    TimeRange source;                    // in the source track's time; invalid for an empty segment
    TimeRange target;                    // in the composition track's time

    bool isEmpty() const { return asset == nullptr; }
    // The source time presented at `targetTime` (linear over the segment); invalid for an empty segment.
    Time sourceTimeForTargetTime(const Time& targetTime) const;
};

class CompositionTrack {
  public:
    CompositionTrack(int trackID, MediaType mediaType);

    int trackID() const { return trackID_; }
    MediaType mediaType() const { return mediaType_; }
    const std::vector<CompositionTrackSegment>& segments() const { return segments_; }
    // From 0 to the end of the last segment; zero() for a track without segments.
    TimeRange timeRange() const;
    Time end() const;

    // Inserts `sourceRange` of track `sourceTrackID` of `asset` at `startTime`. A start past the end first
    // fills the gap with an empty segment; a start inside a segment splits it. Refused (nothing changes)
    // for a missing asset, a missing track or one of the other media type, and for ranges or times that are
    // not finite, negative or empty.
    std::optional<core::Error> insertTimeRange(const TimeRange& sourceRange,
                                               const std::shared_ptr<const Asset>& asset, int sourceTrackID,
                                               const Time& startTime);
    // The same, taking the track's asset from the asset pool.
    std::optional<core::Error> insertTimeRange(const TimeRange& sourceRange, const AssetTrack& track,
                                               const Time& startTime);
    // Inserts an empty segment over `range` (later segments move later by its duration).
    std::optional<core::Error> insertEmptyTimeRange(const TimeRange& range);
    // Removes what the track presents over `range`; later segments move earlier. The part of `range` past
    // the track's end removes nothing.
    std::optional<core::Error> removeTimeRange(const TimeRange& range);
    // Stretches or squeezes what the track presents over `range` to last `duration`; later segments move by
    // the change. The part of `range` past the track's end is ignored.
    std::optional<core::Error> scaleTimeRange(const TimeRange& range, const Time& duration);

    // The segment presented at `trackTime` (start included, end excluded), or none.
    std::optional<CompositionTrackSegment> segmentForTrackTime(const Time& trackTime) const;
    // Its index in segments(), or -1.
    int segmentIndexForTrackTime(const Time& trackTime) const;

    // A deep copy with the same ID (the sources are shared: assets are immutable).
    std::shared_ptr<CompositionTrack> copy() const;

    // Empty when the segments lie end to end from 0 with positive durations and every media segment has a
    // finite, non-negative source range; otherwise what is wrong. Every committed edit keeps this true.
    static std::optional<QString> checkSegments(const std::vector<CompositionTrackSegment>& segments);

  private:
    std::optional<core::Error> commit(std::vector<CompositionTrackSegment> segments);

    int trackID_;
    MediaType mediaType_;
    std::vector<CompositionTrackSegment> segments_;
};

// The error domain of refused composition edits.
inline const char* compositionErrorDomain() {
    return "media.composition";
}

}  // namespace media
