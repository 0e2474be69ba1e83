// Conversions between media::Time and FFmpeg time stamps in a stream's time base. Internal to
// platform/media; pure functions, any thread.
#pragma once

#include "platform/media/Time.h"

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
}

namespace media::ff {

// The stream time stamp at or before `t` (rounded toward negative infinity), so that a frame whose
// time stamp equals the result starts no later than `t` (FrameStarts.h says when a frame has started).
inline int64_t toStreamTs(const Time& t, AVRational tb) {
    if (t.isPositiveInfinity()) return INT64_MAX;
    if (!t.isNumeric()) return INT64_MIN;
    return av_rescale_rnd(t.value, tb.den, int64_t(t.timescale) * tb.num,
                          AVRounding(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
}

// The exact time of a stream time stamp (the stream's time base as the timescale when it fits).
inline Time fromStreamTs(int64_t ts, AVRational tb) {
    if (ts == AV_NOPTS_VALUE) return Time::invalid();
    if (tb.num == 1 && tb.den > 0) return Time::make(ts, tb.den);
    return Time::make(av_rescale_q(ts, tb, AVRational{1, 90000}), 90000);
}

inline Time fromAvTime(int64_t us) {
    if (us == AV_NOPTS_VALUE) return Time::invalid();
    return Time::make(us, AV_TIME_BASE);
}

}  // namespace media::ff
