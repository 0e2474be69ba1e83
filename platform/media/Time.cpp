/*
 * Does the arithmetic, ordering and printing of rational times. Sums, products and conversions
 * from seconds are formed as a 128-bit fraction and brought back to a 64-bit value by
 * fitAtTimescale(), which gives up resolution before range; convertScale() keeps to the timescale
 * asked for instead. Each operation sorts out invalid, infinite and indefinite operands first,
 * because their timescale is 0 and must not reach a division. Once an operand of a sum, product or
 * conversion is marked as rounded, a numeric result is marked too.
 */
#include "platform/media/Time.h"

#include "platform/media/TimeArithmetic.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <ostream>

namespace media {

using timearith::Int128;
using timearith::ScaledValue;

namespace {

bool fitsInt64(Int128 v) {
    return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max();
}

// The time num/den seconds at `timescale`, halving the timescale until the value fits an int64 and
// answering the infinity of its sign when it fits at no timescale.
Time fitAtTimescale(Int128 num, Int128 den, int32_t timescale, bool alreadyRounded) {
    // For example, 2^62/600 times 4 is 2^64/600: at 300 the value would be 2^63, one too many for
    // int64, so the loop settles on 2^62/150.
    for (int32_t ts = timescale; ts > 0; ts /= 2) {
        ScaledValue s = timearith::mulDivRound(num, ts, den, RoundingMethod::RoundHalfAwayFromZero);
        if (s.ok && fitsInt64(s.value)) {
            // A coarser timescale counts as rounding even when the division came out even, so
            // callers can tell that the timescale is not the one they asked for.
            const bool rounded = alreadyRounded || s.rounded || ts != timescale;
            return Time{static_cast<int64_t>(s.value), ts,
                        Time::kValid | (rounded ? Time::kHasBeenRounded : 0u)};
        }
    }
    return num < 0 ? Time::negativeInfinity() : Time::positiveInfinity();
}

// a + sign * b for two numeric times, exact at the least common multiple of the timescales.
Time addNumeric(const Time& a, const Time& b, int sign) {
    const int64_t lcm = std::lcm(static_cast<int64_t>(a.timescale), static_cast<int64_t>(b.timescale));
    // Each product stays below 2^94 (a 63-bit value times a factor under 2^31), so the sum cannot
    // overflow. 1/600 + 1/44100 has the common multiple 88200 and gives 147 + 2 = 149/88200.
    const Int128 num = Int128(a.value) * (lcm / a.timescale) + sign * Int128(b.value) * (lcm / b.timescale);
    // A common multiple beyond 32 bits cannot be stored as a timescale; the exact sum is then
    // rounded at the largest one.
    const int32_t ts = lcm <= kMaxTimescale ? static_cast<int32_t>(lcm) : kMaxTimescale;
    return fitAtTimescale(num, lcm, ts, (a.flags | b.flags) & Time::kHasBeenRounded);
}

Time infinityOfSign(bool negative) {
    return negative ? Time::negativeInfinity() : Time::positiveInfinity();
}

// Place in the total order of compare().
int rank(const Time& t) {
    if (!t.isValid()) return 4;
    if (t.isPositiveInfinity()) return 3;
    if (t.isIndefinite()) return 2;
    if (t.isNegativeInfinity()) return 0;
    return 1;
}

}  // namespace

Time Time::make(int64_t value, int32_t timescale) {
    if (timescale <= 0) return invalid();
    return Time{value, timescale, kValid};
}

Time Time::makeWithSeconds(double seconds, int32_t timescale) {
    if (std::isnan(seconds) || timescale <= 0) return invalid();
    if (std::isinf(seconds)) return infinityOfSign(seconds < 0);
    const timearith::Dyadic d = timearith::decompose(seconds);
    // The double is taken at its exact binary value: 0.5 at 600 gives an exact 300, while 0.1,
    // which binary cannot hold exactly, gives 60 marked as rounded.
    if (d.ok) return fitAtTimescale(d.num, d.den, timescale, false);
    // Out of exact range: either far beyond any int64 value or well below one unit.
    const long double product = static_cast<long double>(seconds) * timescale;
    // The limit lies just under 2^63 (about 9.223e18), which keeps the cast below within int64.
    if (std::fabs(product) >= 9.2e18L) return infinityOfSign(seconds < 0);
    return Time{static_cast<int64_t>(std::round(product)), timescale, kValid | kHasBeenRounded};
}

double Time::seconds() const {
    if (isPositiveInfinity()) return std::numeric_limits<double>::infinity();
    if (isNegativeInfinity()) return -std::numeric_limits<double>::infinity();
    if (!isNumeric()) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(value) / timescale;
}

Time Time::convertScale(int32_t newTimescale, RoundingMethod method) const {
    if (!isNumeric()) return *this;
    if (newTimescale <= 0) return invalid();
    if (newTimescale == timescale) return *this;
    RoundingMethod m = method;
    // Going to 1/100 s, 1/3 s is 33.3 units and becomes 34, as the timescale grows; going from 600
    // to 1, 599/600 becomes 0.
    if (method == RoundingMethod::QuickTime)
        m = newTimescale < timescale ? RoundingMethod::RoundTowardZero : RoundingMethod::RoundAwayFromZero;
    ScaledValue s = timearith::mulDivRound(value, newTimescale, timescale, m);
    // No halving here: a value that does not fit at the requested timescale becomes an infinity.
    if (!s.ok || !fitsInt64(s.value)) return infinityOfSign(value < 0);
    // -1/600 at timescale 1 is cut to 0 and put back to -1, so that a negative time stays
    // negative.
    if (method == RoundingMethod::QuickTime && s.value == 0 && value < 0) s.value = -1;
    const bool rounded = s.rounded || (flags & kHasBeenRounded);
    return Time{static_cast<int64_t>(s.value), newTimescale, kValid | (rounded ? kHasBeenRounded : 0u)};
}

Time Time::add(const Time& o) const {
    if (!isValid() || !o.isValid()) return invalid();
    // Opposite infinities have no sum. Infinities are handled before indefinite, so infinite plus
    // indefinite is infinite.
    if (isInfinite() && o.isInfinite())
        return isPositiveInfinity() == o.isPositiveInfinity() ? *this : invalid();
    if (isInfinite()) return *this;
    if (o.isInfinite()) return o;
    if (isIndefinite() || o.isIndefinite()) return indefinite();
    return addNumeric(*this, o, +1);
}

Time Time::subtract(const Time& o) const {
    if (!isValid() || !o.isValid()) return invalid();
    if (isInfinite() && o.isInfinite())
        return isPositiveInfinity() != o.isPositiveInfinity() ? *this : invalid();
    if (isInfinite()) return *this;
    // Taking away an infinity gives the opposite one.
    if (o.isInfinite()) return infinityOfSign(o.isPositiveInfinity());
    if (isIndefinite() || o.isIndefinite()) return indefinite();
    return addNumeric(*this, o, -1);
}

Time Time::multiplyByFloat64(double multiplier) const {
    if (!isValid() || std::isnan(multiplier)) return invalid();
    if (isIndefinite()) return *this;
    if (isInfinite()) {
        if (multiplier == 0) return invalid();  // 0 * infinity has no meaning
        // The result is negative when exactly one of the two factors is.
        return infinityOfSign(isNegativeInfinity() != (multiplier < 0));
    }
    if (std::isinf(multiplier)) {
        if (value == 0) return invalid();
        return infinityOfSign((value < 0) != (multiplier < 0));
    }
    const timearith::Dyadic d = timearith::decompose(multiplier);
    // With the numerator under 2^62, its product with a 64-bit value stays under 2^125. 1/600
    // times 0.5 is half a unit and rounds away from zero to 1/600.
    if (d.ok && d.num < (Int128(1) << 62) && d.num > -(Int128(1) << 62)) {
        // value * num / den is exact in 128 bits for every multiplier but the very large and very small.
        return fitAtTimescale(Int128(value) * d.num, d.den * timescale, timescale, flags & kHasBeenRounded);
    }
    // Out of exact range: the result is at least 2^63 units or well below one unit either way.
    const long double product = static_cast<long double>(value) * multiplier;
    if (std::fabs(product) >= 9.2e18L) return infinityOfSign(product < 0);
    const long double r = std::round(product);
    return Time{static_cast<int64_t>(r), timescale, kValid | kHasBeenRounded};
}

Time Time::multiply(int32_t multiplier) const {
    if (!isValid()) return invalid();
    if (isIndefinite()) return *this;
    if (isInfinite()) {
        if (multiplier == 0) return invalid();
        return infinityOfSign(isNegativeInfinity() != (multiplier < 0));
    }
    return fitAtTimescale(Int128(value) * multiplier, timescale, timescale, flags & kHasBeenRounded);
}

Time Time::absoluteValue() const {
    if (isNegativeInfinity()) return positiveInfinity();
    if (!isNumeric() || value >= 0) return *this;
    // The lowest int64 has no positive counterpart; negating it would overflow.
    if (value == std::numeric_limits<int64_t>::min()) return positiveInfinity();
    return Time{-value, timescale, flags};
}

int Time::compare(const Time& a, const Time& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    // Times of equal rank that are not finite count as equal, so two invalid times are equal,
    // unlike two NaNs.
    if (ra != 1) return 0;
    // Cross-multiplying compares without rounding: 1/2 and 300/600 both give 600. The order holds
    // only for positive timescales.
    const Int128 l = Int128(a.value) * b.timescale;
    const Int128 r = Int128(b.value) * a.timescale;
    return l < r ? -1 : (l > r ? 1 : 0);
}

Time Time::minimum(const Time& a, const Time& b) {
    // On a tie `a` is returned with its own timescale. An invalid time ranks highest, so maximum()
    // passes it on and minimum() prefers the valid one.
    return compare(b, a) < 0 ? b : a;
}
Time Time::maximum(const Time& a, const Time& b) {
    return compare(b, a) > 0 ? b : a;
}

std::string Time::toString() const {
    if (!isValid()) return "{INVALID}";
    if (isPositiveInfinity()) return "{+INFINITY}";
    if (isNegativeInfinity()) return "{-INFINITY}";
    if (isIndefinite()) return "{INDEFINITE}";
    char buf[96];
    std::snprintf(buf, sizeof buf, "{%lld/%d = %.3f%s}", static_cast<long long>(value), timescale, seconds(),
                  hasBeenRounded() ? ", rounded" : "");
    return buf;
}

std::ostream& operator<<(std::ostream& os, const Time& t) {
    return os << t.toString();
}

}  // namespace media
