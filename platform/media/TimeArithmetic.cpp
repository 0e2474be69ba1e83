/*
 * Scales 128-bit fractions with a chosen rounding and splits doubles into exact fractions. Both
 * functions report through `ok` when their bounds are exceeded, and the caller then has to pick a
 * fallback; decompose() keeps its denominators small enough for mulDivRound() even after
 * multiplication by a timescale.
 */
#include "platform/media/TimeArithmetic.h"

#include <cmath>
#include <cstdint>

namespace media::timearith {

namespace {

constexpr Int128 kLimit = Int128(1) << 94;  // keeps every intermediate product inside 127 bits

Int128 abs128(Int128 v) {
    return v < 0 ? -v : v;
}

}  // namespace

ScaledValue mulDivRound(Int128 num, int64_t factor, Int128 den, RoundingMethod method) {
    ScaledValue out;
    // These bounds keep r * factor under 2^126.
    if (den <= 0 || factor <= 0 || factor > (int64_t(1) << 31) || den > (Int128(1) << 95)) return out;
    // num * factor / den = q * factor + (r * factor) / den, without forming num * factor.
    const Int128 q = num / den;
    const Int128 r = num % den;
    if (abs128(q) > kLimit) return out;
    const Int128 t = r * factor;
    // Division truncates, so v is cut toward zero: 10 * 600 / 7 has q = 1, r = 3, t = 1800 and
    // gives 600 + 257 = 857, rem 1. Rounding moves it by one at most.
    Int128 v = q * factor + t / den;
    const Int128 rem = t % den;
    if (rem != 0) {
        out.rounded = true;
        const bool negative = num < 0;
        const int away = negative ? -1 : 1;
        switch (method) {
            case RoundingMethod::RoundTowardZero:
            case RoundingMethod::QuickTime:
                break;
            case RoundingMethod::RoundAwayFromZero:
                v += away;
                break;
            case RoundingMethod::RoundHalfAwayFromZero:
                if (2 * abs128(rem) >= den) v += away;
                break;
            case RoundingMethod::RoundTowardPositiveInfinity:
                if (!negative) v += 1;
                break;
            case RoundingMethod::RoundTowardNegativeInfinity:
                if (negative) v -= 1;
                break;
        }
    }
    out.value = v;
    out.ok = true;
    return out;
}

Dyadic decompose(double x) {
    Dyadic d;
    if (!std::isfinite(x)) return d;
    // Zero must leave here, or the loop that strips factors of two would never end.
    if (x == 0) {
        d.ok = true;
        return d;
    }
    int exp = 0;
    const double m = std::frexp(x, &exp);  // x = m * 2^exp, 0.5 <= |m| < 1
    // 53 bits hold the whole mantissa, so the cast is exact. 0.75 becomes 3 * 2^51 and is stripped
    // to 3 with exp -2, that is 3/4.
    int64_t mant = static_cast<int64_t>(std::ldexp(m, 53));
    exp -= 53;
    while ((mant & 1) == 0) {
        mant /= 2;
        ++exp;
    }
    if (exp >= 0) {
        if (exp > 70) return d;
        d.num = Int128(mant) << exp;
    } else {
        if (-exp > 64) return d;
        d.num = mant;
        d.den = Int128(1) << -exp;
    }
    d.ok = true;
    return d;
}

}  // namespace media::timearith
