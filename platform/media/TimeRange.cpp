/*
 * Builds, compares and maps spans of time on top of Time's arithmetic and total order. Ends are
 * not stored but computed as start + duration, and ranges made from two ends go through
 * fromTimeToTime(), so an end before the start shows up as a negative duration, which isValid()
 * refuses. Mapping a time scales its offset from one start and adds the other; the scaling tries
 * an exact fraction first, then rounded integers, then doubles.
 */
#include "platform/media/TimeRange.h"

#include "platform/media/TimeArithmetic.h"

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace media {

using timearith::Int128;

TimeRange TimeRange::fromTimeToTime(const Time& start, const Time& end) {
    if (!start.isValid() || !end.isValid()) return invalid();
    // The order of the two is not checked here: an end before the start yields a range that is not
    // valid.
    return TimeRange{start, end - start};
}

bool TimeRange::isValid() const {
    if (!start.isValid() || !duration.isValid() || duration.isNegativeInfinity()) return false;
    // An infinite or indefinite duration passes; only a numeric one has a sign to check.
    return !duration.isNumeric() || duration.value >= 0;
}

bool TimeRange::isEmpty() const {
    return isValid() && duration == Time::zero();
}

bool TimeRange::isIndefinite() const {
    return isValid() && (start.isIndefinite() || duration.isIndefinite());
}

Time TimeRange::end() const {
    return isValid() ? start + duration : Time::invalid();
}

bool TimeRange::containsTime(const Time& time) const {
    if (!isValid() || !time.isValid()) return false;
    // An empty range contains no time, not even its start. With an infinite duration the end is
    // positive infinity, so every finite time from a finite start on is inside.
    return Time::compare(time, start) >= 0 && Time::compare(time, end()) < 0;
}

bool TimeRange::containsRange(const TimeRange& other) const {
    if (!isValid() || !other.isValid()) return false;
    // Ends may coincide, so an empty range at 10 lies within 0 to 10 although containsTime()
    // refuses 10 itself.
    return Time::compare(other.start, start) >= 0 && Time::compare(other.end(), end()) <= 0;
}

TimeRange TimeRange::intersection(const TimeRange& other) const {
    if (!isValid() || !other.isValid()) return invalid();
    const Time s = Time::maximum(start, other.start);
    const Time e = Time::minimum(end(), other.end());
    // 0 to 5 and 10 to 20 give e = 5 before s = 10, which would make a negative duration. 0 to 10
    // and 10 to 20 give s = e = 10 and pass on as an empty range at 10.
    if (Time::compare(e, s) < 0) return zero();
    return fromTimeToTime(s, e);
}

TimeRange TimeRange::unionWith(const TimeRange& other) const {
    if (!isValid() || !other.isValid()) return invalid();
    return fromTimeToTime(Time::minimum(start, other.start), Time::maximum(end(), other.end()));
}

Time TimeRange::clampTime(const Time& time) const {
    if (!isValid() || isEmpty() || !time.isValid()) return Time::invalid();
    if (Time::compare(time, start) < 0) return start;
    const Time e = end();
    // The end itself can come back, a time that containsTime() does not count as inside.
    if (Time::compare(time, e) > 0) return e;
    return time;
}

Time TimeRange::mapDurationFromRangeToRange(const Time& d, const TimeRange& from, const TimeRange& to) {
    if (!d.isValid() || !from.isValid() || !to.isValid()) return Time::invalid();
    if (!d.isNumeric() || !from.duration.isNumeric() || !to.duration.isNumeric()) {
        // Only finite spans have a ratio; an unchanged span maps onto itself.
        return from.duration == to.duration ? d : Time::invalid();
    }
    if (from.duration.value == 0) return Time::invalid();
    // d * (to / from) at d's timescale; the ratio is num / den.
    Int128 num = Int128(to.duration.value) * from.duration.timescale;
    // For spans of 1200/600 and 132300/44100 (2 s to 3 s) the ratio reduces to 3/2.
    Int128 den = Int128(from.duration.value) * to.duration.timescale;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Reduce the ratio so that typical products (timescales 600, 44100...) stay exact.
    auto gcd128 = [](Int128 a, Int128 b) {
        if (a < 0) a = -a;
        while (b != 0) {
            const Int128 t = a % b;
            a = b;
            b = t;
        }
        return a;
    };
    const Int128 g = gcd128(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    // Below 2^62 the products with d's value and timescale fit in 128 bits; a larger ratio is
    // approximated with doubles.
    if (num >= (Int128(1) << 62) || num <= -(Int128(1) << 62) || den >= (Int128(1) << 62))
        return d.multiplyByFloat64(to.duration.seconds() / from.duration.seconds());
    // Exact when the reduced result has a timescale that fits; d's own timescale is kept where it can be.
    Int128 n = Int128(d.value) * num;
    Int128 dd = Int128(d.timescale) * den;
    const Int128 g2 = gcd128(n, dd);
    if (g2 > 1) {
        n /= g2;
        dd /= g2;
    }
    // 300/600 times 3/2 reduces to 3/4 and is written as 450/600 again. 1/600 times 1/7 has no
    // exact form at 600 and stays 1/4200.
    if (d.timescale % dd == 0) {
        n *= d.timescale / dd;
        dd = d.timescale;
    }
    if (dd <= kMaxTimescale && n >= INT64_MIN && n <= INT64_MAX) {
        return Time{static_cast<int64_t>(n), static_cast<int32_t>(dd),
                    d.flags & (Time::kValid | Time::kHasBeenRounded)};
    }
    // Otherwise round at the finer of the two timescales involved.
    const int32_t ts = std::max(d.timescale, to.duration.timescale);
    // Starts again from the unreduced product, as n and dd may have been rescaled above.
    const timearith::ScaledValue s = timearith::mulDivRound(
        Int128(d.value) * num, ts, Int128(d.timescale) * den, RoundingMethod::RoundHalfAwayFromZero);
    if (s.ok && s.value >= INT64_MIN && s.value <= INT64_MAX)
        return Time{static_cast<int64_t>(s.value), ts, Time::kValid | Time::kHasBeenRounded};
    // The value does not fit at `ts`; multiplyByFloat64() can lower the timescale to make room.
    return d.multiplyByFloat64(to.duration.seconds() / from.duration.seconds());
}

Time TimeRange::mapTimeFromRangeToRange(const Time& t, const TimeRange& from, const TimeRange& to) {
    if (!t.isValid() || !from.isValid() || !to.isValid()) return Time::invalid();
    // Nothing is clamped: from 0-10 to 100-120, 5 maps to 110 and -1, outside the range, to 98. An
    // invalid scaled offset makes the sum invalid.
    return mapDurationFromRangeToRange(t - from.start, from, to) + to.start;
}

std::string TimeRange::toString() const {
    std::string s = "{";
    s += start.toString();
    s += ", ";
    s += duration.toString();
    s += "}";
    return s;
}

std::ostream& operator<<(std::ostream& os, const TimeRange& r) {
    return os << r.toString();
}

}  // namespace media
