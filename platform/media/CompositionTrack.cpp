/*
 * Edits and looks up a track's list of segments. Each edit works on a copy of the list: it cuts
 * segments at the edit's ends so that only whole segments are affected, moves what follows, and
 * hands the result to commit(), which checks it and only then replaces the track's own list.
 * Lookups rely on what that check guarantees: segments sorted and end to end from time 0.
 */
#include "platform/media/CompositionTrack.h"

#include "platform/media/Asset.h"

namespace media {

namespace {

// kNoSourceTrack also covers a null asset and a track of the other media type; kInconsistent comes
// only from commit().
enum ErrorCode { kInvalidArgument = 1, kNoSourceTrack = 2, kInconsistent = 3 };

core::Error refuse(int code, const QString& message) {
    return core::Error(QString::fromLatin1(compositionErrorDomain()), code, message);
}

bool isFiniteNonNegative(const Time& t) {
    return t.isNumeric() && t >= Time::zero();
}
bool isFinitePositive(const Time& t) {
    return t.isNumeric() && t > Time::zero();
}

using Segments = std::vector<CompositionTrackSegment>;

// Segments lie end to end from 0, so the last one's end is the length of the whole list.
Time segmentsEnd(const Segments& segments) {
    return segments.empty() ? Time::zero() : segments.back().target.end();
}

// The two halves of `s` cut at target time `t` (strictly inside its target range).
std::pair<CompositionTrackSegment, CompositionTrackSegment> split(const CompositionTrackSegment& s,
                                                                  const Time& t) {
    // Both halves start as full copies, so each keeps the asset and source track; only the ranges
    // are narrowed.
    CompositionTrackSegment first = s, second = s;
    first.target = TimeRange::fromTimeToTime(s.target.start, t);
    second.target = TimeRange::fromTimeToTime(t, s.target.end());
    if (!s.isEmpty()) {
        // The cut is mapped once and used for both halves, so their sources meet exactly. With
        // source 0-10 s shown over target 0-5 s, a cut at 2 s falls at source 4 s: 0-4 s over 0-2
        // s, then 4-10 s over 2-5 s, both still at double speed.
        const Time cut = s.sourceTimeForTargetTime(t);
        first.source = TimeRange::fromTimeToTime(s.source.start, cut);
        second.source = TimeRange::fromTimeToTime(cut, s.source.end());
    }
    return {first, second};
}

// Cuts the segment that runs across `t`, if any; answers the index of the first segment starting at or
// after `t` (segments.size() when none does).
size_t splitAt(Segments& segments, const Time& t) {
    for (size_t i = 0; i < segments.size(); ++i) {
        const TimeRange& r = segments[i].target;
        // A time on a boundary cuts nothing, so no segment of zero length arises, which
        // checkSegments() would refuse.
        if (r.start >= t) return i;
        if (t < r.end()) {
            auto [first, second] = split(segments[i], t);
            segments[i] = first;
            // Inserting may move the vector's storage, so `r` must not be used after this.
            segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
            return i + 1;
        }
    }
    return segments.size();
}

// Only target starts move; durations and source ranges stay, so playing speed does not change. A
// negative `delta` moves segments earlier.
void shift(Segments& segments, size_t from, const Time& delta) {
    for (size_t i = from; i < segments.size(); ++i)
        segments[i].target.start = segments[i].target.start + delta;
}

// Neighbouring empty segments become one.
void mergeEmpty(Segments& segments) {
    // After a merge `i` stays put, so a longer run of empty segments collapses into one.
    for (size_t i = 1; i < segments.size();) {
        if (segments[i].isEmpty() && segments[i - 1].isEmpty()) {
            segments[i - 1].target =
                TimeRange::fromTimeToTime(segments[i - 1].target.start, segments[i].target.end());
            segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

CompositionTrackSegment emptySegment(const Time& start, const Time& end) {
    CompositionTrackSegment s;
    // Set explicitly because checkSegments() refuses an empty segment that has a valid source
    // range.
    s.source = TimeRange::invalid();
    s.target = TimeRange::fromTimeToTime(start, end);
    return s;
}

// Puts `segment` at its target start, after filling any gap to it, and moves later segments on.
Segments withInserted(Segments segments, const CompositionTrackSegment& segment) {
    // The list was taken by value, so the caller's segments are untouched if commit() later
    // refuses the result.
    const Time at = segment.target.start;
    const Time end = segmentsEnd(segments);
    // With a track ending at 5 s and an insertion at 8 s, an empty segment fills 5-8 s; splitAt()
    // then finds nothing to cut and the new segment goes last.
    if (at > end) segments.push_back(emptySegment(end, at));
    const size_t index = splitAt(segments, at);
    // Makes room before inserting: 3 s put at 4 s into a single segment 0-10 s gives 0-4, the new
    // 4-7, and 7-13 s.
    shift(segments, index, segment.target.duration);
    segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(index), segment);
    mergeEmpty(segments);
    return segments;
}

}  // namespace

Time CompositionTrackSegment::sourceTimeForTargetTime(const Time& targetTime) const {
    if (isEmpty()) return Time::invalid();
    return TimeRange::mapTimeFromRangeToRange(targetTime, target, source);
}

CompositionTrack::CompositionTrack(int trackID, MediaType mediaType)
    : trackID_(trackID), mediaType_(mediaType) {}

TimeRange CompositionTrack::timeRange() const {
    return TimeRange::fromTimeToTime(Time::zero(), end());
}

Time CompositionTrack::end() const {
    return segmentsEnd(segments_);
}

std::optional<core::Error> CompositionTrack::insertTimeRange(const TimeRange& sourceRange,
                                                             const std::shared_ptr<const Asset>& asset,
                                                             int sourceTrackID, const Time& startTime) {
    if (!asset) return refuse(kNoSourceTrack, "No source asset to insert from.");
    const std::optional<AssetTrack> sourceTrack = asset->trackWithTrackID(sourceTrackID);
    if (!sourceTrack || sourceTrack->mediaType() != mediaType_)
        return refuse(kNoSourceTrack,
                      QString("%1 has no %2 track %3.")
                          .arg(asset->path(), mediaType_ == MediaType::Video ? "video" : "audio")
                          .arg(sourceTrackID));
    if (!sourceRange.isValid() || !isFiniteNonNegative(sourceRange.start) ||
        !isFinitePositive(sourceRange.duration))
        return refuse(kInvalidArgument, "The source range must be finite, not negative and not empty.");
    if (!isFiniteNonNegative(startTime))
        return refuse(kInvalidArgument, "The insertion time must be finite and not negative.");

    CompositionTrackSegment segment;
    segment.asset = asset;
    segment.sourceTrackID = sourceTrackID;
    segment.source = sourceRange;
    // The target lasts as long as the source, so inserted media plays at normal speed until
    // scaleTimeRange() changes it.
    segment.target = TimeRange::make(startTime, sourceRange.duration);
    return commit(withInserted(segments_, segment));
}

std::optional<core::Error> CompositionTrack::insertTimeRange(const TimeRange& sourceRange,
                                                             const AssetTrack& track, const Time& startTime) {
    // A null asset is refused by the overload called here.
    return insertTimeRange(sourceRange, Asset::forUrl(track.assetPath()), track.trackID(), startTime);
}

std::optional<core::Error> CompositionTrack::insertEmptyTimeRange(const TimeRange& range) {
    if (!range.isValid() || !isFiniteNonNegative(range.start) || !isFinitePositive(range.duration))
        return refuse(kInvalidArgument, "The empty range must be finite, not negative and not empty.");
    return commit(withInserted(segments_, emptySegment(range.start, range.end())));
}

std::optional<core::Error> CompositionTrack::removeTimeRange(const TimeRange& range) {
    if (!range.isValid() || !isFiniteNonNegative(range.start) || !range.duration.isNumeric())
        return refuse(kInvalidArgument, "The range to remove must be finite and not negative.");
    const Time end = this->end();
    // Nothing to remove counts as success, not as an error.
    if (range.isEmpty() || range.start >= end) return std::nullopt;

    Segments segments = segments_;
    const Time removeEnd = Time::minimum(range.end(), end);
    // The start is cut first: the later cut only adds a segment at or after `first`, so that index
    // stays right. The other way round, `last` could be off by one.
    const size_t first = splitAt(segments, range.start);
    const size_t last = splitAt(segments, removeEnd);
    segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(first),
                   segments.begin() + static_cast<std::ptrdiff_t>(last));
    // After the erase, `first` is the segment that followed the hole. Removing 2-5 s of 0-10 s
    // leaves 0-2 s, and the rest moves by -3 s to 2-7 s.
    shift(segments, first, Time::zero() - (removeEnd - range.start));
    // Taking out what lay between two empty segments makes them neighbours.
    mergeEmpty(segments);
    return commit(std::move(segments));
}

std::optional<core::Error> CompositionTrack::scaleTimeRange(const TimeRange& range, const Time& duration) {
    if (!range.isValid() || !isFiniteNonNegative(range.start) || !isFinitePositive(range.duration))
        return refuse(kInvalidArgument, "The range to scale must be finite, not negative and not empty.");
    if (!isFinitePositive(duration))
        return refuse(kInvalidArgument, "The new duration must be finite and positive.");
    if (range.start >= end() || range.duration == duration) return std::nullopt;

    Segments segments = segments_;
    const size_t first = splitAt(segments, range.start);
    const size_t last = splitAt(segments, Time::minimum(range.end(), end()));
    // The ratio comes from the whole `range`, even where it runs past the track's end: scaling
    // 0-10 s to 5 s on a track of 6 s leaves 3 s.
    const TimeRange scaled = TimeRange::make(range.start, duration);
    // Both ends of every scaled segment go through the same mapping, so neighbours stay end to end.
    for (size_t i = first; i < last; ++i) {
        const Time s = TimeRange::mapTimeFromRangeToRange(segments[i].target.start, range, scaled);
        const Time e = TimeRange::mapTimeFromRangeToRange(segments[i].target.end(), range, scaled);
        segments[i].target = TimeRange::fromTimeToTime(s, e);
    }
    // The next segment started at the range's end, so this puts it at the scaled end. Scaling 2-6
    // s to 2 s moves it from 6 s to 4 s. When the range reaches the track's end, nothing is left
    // to move.
    shift(segments, last, duration - range.duration);
    return commit(std::move(segments));
}

std::optional<CompositionTrackSegment> CompositionTrack::segmentForTrackTime(const Time& trackTime) const {
    const int index = segmentIndexForTrackTime(trackTime);
    if (index < 0) return std::nullopt;
    return segments_[static_cast<size_t>(index)];
}

int CompositionTrack::segmentIndexForTrackTime(const Time& trackTime) const {
    if (!trackTime.isNumeric()) return -1;
    // Segments are sorted and end to end: binary search on their starts.
    size_t lo = 0, hi = segments_.size();
    // Ends with `lo` as the count of segments that start at or before `trackTime`, so the
    // candidate is the one before it. For segments 0-4 and 4-10 s, time 4 s gives `lo` 2 and index
    // 1.
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (segments_[mid].target.start <= trackTime)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The track has no segments, or the time is negative.
    if (lo == 0) return -1;
    const size_t index = lo - 1;
    // The last segment is also the candidate for times past the track's end; this check turns
    // those into -1.
    return segments_[index].target.containsTime(trackTime) ? static_cast<int>(index) : -1;
}

std::shared_ptr<CompositionTrack> CompositionTrack::copy() const {
    return std::make_shared<CompositionTrack>(*this);
}

std::optional<QString> CompositionTrack::checkSegments(const std::vector<CompositionTrackSegment>& segments) {
    Time expectedStart = Time::zero();
    for (size_t i = 0; i < segments.size(); ++i) {
        const CompositionTrackSegment& s = segments[i];
        const QString where = QString("segment %1: ").arg(i);
        if (!s.target.isValid() || !s.target.start.isNumeric() || !isFinitePositive(s.target.duration))
            return where + "target range is not finite and positive";
        // Exact equality rules out gaps and overlaps alike. Together with positive durations it
        // makes the starts strictly increase, as the binary search in segmentIndexForTrackTime()
        // needs.
        if (s.target.start != expectedStart) return where + "does not start where the previous one ends";
        if (s.isEmpty()) {
            if (s.source.isValid()) return where + "empty segment with a source range";
        } else {
            if (!s.source.isValid() || !isFiniteNonNegative(s.source.start) ||
                !isFinitePositive(s.source.duration))
                return where + "source range is not finite and positive";
        }
        expectedStart = s.target.end();
    }
    return std::nullopt;
}

std::optional<core::Error> CompositionTrack::commit(std::vector<CompositionTrackSegment> segments) {
    // The check runs before the assignment, so a refused edit leaves segments_ as it was.
    if (std::optional<QString> fault = checkSegments(segments))
        return refuse(kInconsistent, "The edit would leave the track inconsistent (" + *fault + ").");
    segments_ = std::move(segments);
    return std::nullopt;
}

}  // namespace media
