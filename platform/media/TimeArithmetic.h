// Exact integer helpers behind media::Time: 128-bit multiply-divide with the rounding methods, and a double
// split into an exact dyadic fraction. Internal to the media library; pure functions, any thread.
#pragma once

#include "platform/media/Time.h"

namespace media::timearith {

using Int128 = __int128;

struct ScaledValue {
    Int128 value = 0;
    bool rounded = false;
    bool ok = false;  // false when the computation would leave 128 bits
};

// num * factor / den rounded by `method` (QuickTime is resolved by the caller). den > 0, factor > 0.
ScaledValue mulDivRound(Int128 num, int64_t factor, Int128 den, RoundingMethod method);

// A finite double as num / den exactly, den a power of two up to 2^64. ok is false for magnitudes whose
// exact form does not fit (above about 2^70 or below 2^-64 with a full mantissa).
struct Dyadic {
    Int128 num = 0;
    Int128 den = 1;
    bool ok = false;
};
Dyadic decompose(double x);

}  // namespace media::timearith
