// A time of the media time tests: value over timescale.
#pragma once

#include "platform/media/Time.h"

#include <cstdint>

namespace timetest {

inline media::Time T(int64_t value, int32_t timescale) {
    return media::Time::make(value, timescale);
}

}  // namespace timetest
