// A decoded source picture with its presentation time, as decoders and the image generator hand it out.
// Pixels are QImage::Format_ARGB32_Premultiplied, which on this little-endian platform is BGRA in memory
// (B, G, R, A bytes); video is opaque, so alpha is 255. The picture is at the track's natural size and
// unrotated. A value type (QImage shares its pixels implicitly): copy freely, any thread.
#pragma once

#include "platform/media/Time.h"

#include <QImage>

namespace media {

// How a stream's YUV samples relate to RGB, as ITU-T H.273 codes (the same numbers as FFmpeg's
// AVColorSpace, AVColorRange, AVColorPrimaries and AVColorTransferCharacteristic).
struct ColorTags {
    int matrix = 2;     // 1 BT.709, 5/6 BT.601, 9 BT.2020; 2 unspecified
    int range = 0;      // 1 limited (video), 2 full; 0 unspecified (read as limited)
    int primaries = 2;  // 2 unspecified
    int transfer = 2;   // 2 unspecified
    bool operator==(const ColorTags&) const = default;
};

struct VideoFrame {
    QImage image;    // BGRA (Format_ARGB32_Premultiplied), natural size, unrotated
    Time time;       // presentation time of the frame in its track
    Time duration;   // until the next frame (or the frame's nominal duration for the last one)
    bool isNull() const { return image.isNull(); }
};

}  // namespace media
