// graphics::AnimatedImageDecode — every frame of a picture file with the delay its file gives for it:
// GIF and APNG frames through FFmpeg (each frame composed onto the canvas as the file's disposal and
// blending say), any other picture as its one frame without a delay. The delays are the files' own values,
// unclamped (a GIF's 0 stays 0: they are read from the file itself, see FrameDelays); `shownDelay` gives
// how long each is shown, by the rule of FrameDelays that the whole program follows.
// Damaged, foreign and oversized files answer an error; a file damaged after some good frames answers those
// frames together with the error. Stateless; any thread.
#pragma once

#include "platform/core/Error.h"
#include "platform/graphics/PictureFileFormat.h"

#include <QImage>
#include <QList>

#include <optional>

namespace graphics {

struct AnimatedImageFrame {
    QImage image;                 // the whole canvas, Format_ARGB32_Premultiplied
    std::optional<double> delay;  // seconds, as written in the file; none for a still picture

    // Seconds the frame is shown for (FrameDelays::shownDelay); a missing delay counts as 0.
    double shownDelay() const;
};

struct AnimatedImage {
    PictureFormat format = PictureFormat::Unknown;
    bool animated = false;  // a GIF, or a PNG with an animation chunk
    QList<AnimatedImageFrame> frames;
    core::Error error;

    double totalDelay() const;
};

class AnimatedImageDecode {
  public:
    static const QString kErrorDomain;
    enum ErrorCode { CannotOpen = 1, Empty, TooLarge, UnknownFormat, Damaged, TooManyFrames };

    static AnimatedImage readFile(const QString& path, const PictureDecodeLimits& limits = {});
    static AnimatedImage decode(const QByteArray& data, const PictureDecodeLimits& limits = {});
};

}  // namespace graphics
