// ZQAVDefaultSettings — the edit frame ratio and the render size the whole engine draws at, and the
// default length of new pictures and layer items. Class methods only. The ratio is written on the main
// thread and read from any thread (compositor queues included), so it is held in atomics.
#pragma once

#include "Veltrane/Edit/Settings/ZQAVEditFrameRatio.h"

#include <QSizeF>

class ZQAVDefaultSettings {
public:
    static void SetEditFrameRatio(int64_t ratio);
    // Stores the code and the custom size (used by code 5).
    static void SetEditFrameRatioWithSize(int64_t ratio, QSizeF size);
    static int64_t GetEditFrameRatio();
    // 0 → 640x360, 1 → 360x640, 2 → 640x480, 3 → 480x640, 4 → 480x480, 5 → the custom size,
    // any other value → 640x360.
    static QSizeF playFrameSize();
    static QSizeF renderSizeForRatio(int64_t ratio);

    // Seconds; the shortest entrance or exit animation of a layer.
    static float DefaultMinLayerAnimationDuration() { return 0.5f; }
};
