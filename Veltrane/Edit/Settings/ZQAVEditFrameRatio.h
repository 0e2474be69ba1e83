// ZQAVEditFrameRatio — the project's aspect-ratio code. Any value outside 0...5 renders at 640x360.
#pragma once

#include <cstdint>

enum ZQAVEditFrameRatio : int64_t {
    ZQAVEditFrameRatio16_9 = 0,
    ZQAVEditFrameRatio9_16 = 1,
    ZQAVEditFrameRatio4_3 = 2,
    ZQAVEditFrameRatio3_4 = 3,
    ZQAVEditFrameRatio1_1 = 4,
    ZQAVEditFrameRatioCustom = 5,
};
