// media::TimeRange — a span of media time: a start and a non-negative duration. The start is inside the
// range, the end (start + duration) is not. A range is valid when both times are valid and the duration is
// numeric-or-infinite and not negative; `invalid()` marks "no range" (for example an instruction that
// covers everything). A plain value type: copy it freely, use it from any thread.
#pragma once

#include "platform/media/Time.h"

#include <iosfwd>
#include <string>

namespace media {

struct TimeRange {
    Time start = Time::invalid();
    Time duration = Time::invalid();

    static TimeRange make(const Time& start, const Time& duration) { return TimeRange{start, duration}; }
    // [start, end); invalid when either is invalid.
    static TimeRange fromTimeToTime(const Time& start, const Time& end);
    static TimeRange zero() { return TimeRange{Time::zero(), Time::zero()}; }
    static TimeRange invalid() { return TimeRange{}; }

    bool isValid() const;
    bool isInvalid() const { return !isValid(); }
    // Valid with a zero duration.
    bool isEmpty() const;
    bool isIndefinite() const;

    Time end() const;
    // start <= time < end.
    bool containsTime(const Time& time) const;
    // `other` lies within this range (other.start >= start and other.end <= end).
    bool containsRange(const TimeRange& other) const;
    // The overlap; an empty range at the later start when the ranges only touch, zero() when they are
    // apart, invalid when either is invalid.
    TimeRange intersection(const TimeRange& other) const;
    // From the earlier start to the later end (a gap between them is included).
    TimeRange unionWith(const TimeRange& other) const;

    // `time` clamped into [start, end]; invalid when the range or time is invalid.
    Time clampTime(const Time& time) const;
    // Maps `time` from `from` to `to` linearly (start to start, end to end).
    static Time mapTimeFromRangeToRange(const Time& time, const TimeRange& from, const TimeRange& to);
    // Scales a duration by to.duration / from.duration.
    static Time mapDurationFromRangeToRange(const Time& duration, const TimeRange& from, const TimeRange& to);

    std::string toString() const;

    // Start and duration compare equal.
    bool operator==(const TimeRange& o) const { return start == o.start && duration == o.duration; }
};

std::ostream& operator<<(std::ostream& os, const TimeRange& r);

}  // namespace media
