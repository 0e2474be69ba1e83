// Times of the media model tests, written in seconds at the timescale 600.
#pragma once

#include "platform/media/Time.h"
#include "platform/media/TimeRange.h"

namespace modeltest {

inline media::Time S(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}
inline media::TimeRange R(double start, double duration) {
    return media::TimeRange::make(S(start), S(duration));
}

}  // namespace modeltest
