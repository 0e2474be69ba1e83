// ZQAVDefaultSettings — the edit frame ratio and the render size the whole engine draws at, and the
// default length of new pictures and layer items. Class methods only. The ratio is written on the main
// thread and read from any thread (compositor queues included), so it is held in atomics. The default
// duration lives in the user defaults under "settings.photo.defaultDuration" (a keyed archive of a value
// object holding the time), one key for pictures and layers alike; core::UserDefaults is thread-safe.
#pragma once

#include "Veltrane/Edit/Settings/ZQAVEditFrameRatio.h"

#include "platform/media/TimeRange.h"

#include <QSizeF>
#include <QString>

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

    static const QString kDefaultDurationKey;  // "settings.photo.defaultDuration"

    // The stored duration; 4 s (2400/600) when nothing decodable is stored.
    static media::Time GetDefaultLayerDuration();
    // The stored duration; the zero time when nothing decodable is stored.
    static media::Time GetDefaultPhotoDuration();
    // Both store `duration` under the one key and write it to disk at once.
    static void SetDefaultLayerDuration(const media::Time& duration);
    static void SetDefaultPhotoDuration(const media::Time& duration);
    // Start 1 s, duration 15 s (600/600 and 9000/600).
    static media::TimeRange GetAvaliablePhotoDurationRange();
    static media::TimeRange GetAvaliableLayerDurationRange();

    // Seconds; the shortest entrance or exit animation of a layer.
    static float DefaultMinLayerAnimationDuration() { return 0.5f; }
};
