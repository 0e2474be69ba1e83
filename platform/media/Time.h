// media::Time — a rational media time: `value` / `timescale` seconds plus flags that mark it valid, one of
// the two infinities or indefinite. Arithmetic is exact where the result fits (sums use the least common
// multiple of the timescales) and rounds, setting kHasBeenRounded, where it does not. Non-numeric operands
// follow fixed rules (invalid in, invalid out; infinities absorb finite values; indefinite absorbs finite
// values). Comparison gives every time a place in one total order:
//   negative infinity < finite times < indefinite < positive infinity < invalid.
// A plain value type: copy it freely, use it from any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace media {

// Times the system makes itself (durations, frame times) use this timescale: 1/600 s.
inline constexpr int32_t kDefaultTimescale = 600;
inline constexpr int32_t kMaxTimescale = 0x7fffffff;

enum class RoundingMethod : uint32_t {
    RoundHalfAwayFromZero = 1,
    RoundTowardZero = 2,
    RoundAwayFromZero = 3,
    // Toward zero when losing precision, away from zero when gaining it; a negative time never rounds to 0.
    QuickTime = 4,
    RoundTowardPositiveInfinity = 5,
    RoundTowardNegativeInfinity = 6,
    Default = RoundHalfAwayFromZero,
};

struct Time {
    enum Flags : uint32_t {
        kValid = 1u << 0,
        kHasBeenRounded = 1u << 1,
        kPositiveInfinity = 1u << 2,
        kNegativeInfinity = 1u << 3,
        kIndefinite = 1u << 4,
        kImpliedValueFlagsMask = kPositiveInfinity | kNegativeInfinity | kIndefinite,
    };

    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;  // a default-made Time is invalid

    // value / timescale seconds; a timescale <= 0 gives an invalid time.
    static Time make(int64_t value, int32_t timescale);
    // The nearest time at `timescale` (half away from zero). NaN gives invalid, +/-inf the infinities.
    // Should the value not fit, the timescale is halved until it does.
    static Time makeWithSeconds(double seconds, int32_t timescale = kDefaultTimescale);

    static Time zero() { return Time{0, 1, kValid}; }
    static Time invalid() { return Time{}; }
    static Time positiveInfinity() { return Time{0, 0, kValid | kPositiveInfinity}; }
    static Time negativeInfinity() { return Time{0, 0, kValid | kNegativeInfinity}; }
    static Time indefinite() { return Time{0, 0, kValid | kIndefinite}; }

    bool isValid() const { return (flags & kValid) != 0; }
    bool isInvalid() const { return !isValid(); }
    bool isPositiveInfinity() const { return isValid() && (flags & kPositiveInfinity); }
    bool isNegativeInfinity() const { return isValid() && (flags & kNegativeInfinity); }
    bool isInfinite() const { return isPositiveInfinity() || isNegativeInfinity(); }
    bool isIndefinite() const { return isValid() && (flags & kIndefinite); }
    // Valid and finite: value/timescale means something.
    bool isNumeric() const { return isValid() && !(flags & kImpliedValueFlagsMask); }
    bool hasBeenRounded() const { return isNumeric() && (flags & kHasBeenRounded); }

    // Seconds as a double: NaN for invalid and indefinite, +/-infinity for the infinities.
    double seconds() const;

    // The same time at `newTimescale`, rounded by `method`. Non-numeric times come back unchanged; a
    // timescale <= 0 gives invalid; a value that no longer fits gives the infinity of its sign.
    Time convertScale(int32_t newTimescale, RoundingMethod method = RoundingMethod::Default) const;

    Time add(const Time& other) const;
    Time subtract(const Time& other) const;
    // Keeps the timescale (halved on overflow); rounds half away from zero.
    Time multiplyByFloat64(double multiplier) const;
    Time multiply(int32_t multiplier) const;
    Time absoluteValue() const;

    // -1, 0 or 1 in the total order described above. 1/2 and 300/600 compare equal.
    static int compare(const Time& a, const Time& b);
    static Time minimum(const Time& a, const Time& b);
    static Time maximum(const Time& a, const Time& b);

    std::string toString() const;

    Time operator+(const Time& o) const { return add(o); }
    Time operator-(const Time& o) const { return subtract(o); }
    Time& operator+=(const Time& o) { return *this = add(o); }
    Time& operator-=(const Time& o) { return *this = subtract(o); }
    bool operator==(const Time& o) const { return compare(*this, o) == 0; }
    std::strong_ordering operator<=>(const Time& o) const { return compare(*this, o) <=> 0; }
};

std::ostream& operator<<(std::ostream& os, const Time& t);

}  // namespace media
