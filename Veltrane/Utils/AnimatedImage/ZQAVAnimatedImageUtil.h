// ZQAVAnimatedImageUtil — animated pictures (GIF, APNG) for the photo items and the previews: decoding a
// file into frames with their delays, a looping "contents" animation of those frames for a layer, the
// frame shown at a time, and writing frames back out as a GIF. Class methods only, no shared state; any
// thread (decoding runs on the caller's thread).
//
// Delays: a frame is shown for its file's delay by the program's one rule (graphics::FrameDelays): a delay
// of 0.01 s or less, which many files carry where they mean "as fast as you like", for 0.1 s, as browsers
// show it; every longer delay as written, with no upper bound.
#pragma once

#include "Veltrane/Utils/AnimatedImage/ZQAnimatedImageFrame.h"
#include "platform/core/Error.h"
#include "platform/media/Time.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace graphics {
class KeyframeAnimation;
}

class ZQAVAnimatedImageUtil {
  public:
    // Replaces `imageFrames` with one frame per picture of `data` and writes the sum of the delays to
    // `totalTime` when at least one frame was made. Data that holds no picture leaves both untouched; a
    // picture that is neither a GIF nor a PNG (a JPEG, say) empties the list and leaves the total alone.
    static void decodeWithImageData(const QByteArray& data, ZQAnimatedImageFrameList& imageFrames,
                                    double* totalTime);

    // A "contents" keyframe animation that plays the frames of `data` in a loop, each for its delay;
    // nullptr when no frame could be decoded.
    static std::shared_ptr<graphics::KeyframeAnimation> frameAnimationWidthImageData(const QByteArray& data);
    static std::shared_ptr<graphics::KeyframeAnimation> frameAnimationFromFilePath(const QString& path);

    // Writes the frames as a GIF, each with its delay. A failure is also written to the system log.
    static core::Error exportGifImage(const ZQAnimatedImageFrameList& frames, const QString& filePath);

    // The index of the frame shown `time` into a picture that loops its frames, each for its own delay
    // (the same timing as the contents animation): each frame shows from its own start, by the rule video
    // frames are picked by (media::AnimatedPictureTiming::frameIndexAt); 0 for times at or before the start
    // and when the delays add up to nothing, -1 without frames. Seconds are taken to the nearest 10 µs.
    static int frameIndexAtTime(const QList<double>& delays, const media::Time& time);
    static int frameIndexAtTime(const QList<double>& delays, double seconds);
    static int frameIndexAtTime(const ZQAnimatedImageFrameList& frames, const media::Time& time);
    static int frameIndexAtTime(const ZQAnimatedImageFrameList& frames, double seconds);
    // The frame shown at `time` (see frameIndexAtTime); nullptr without frames.
    static std::shared_ptr<ZQAnimatedImageFrame> frameAtTime(const ZQAnimatedImageFrameList& frames,
                                                             const media::Time& time);
    static std::shared_ptr<ZQAnimatedImageFrame> frameAtTime(const ZQAnimatedImageFrameList& frames,
                                                             double seconds);

    // The delay a frame is shown for, from the delay its file gives (none reads as 0).
    static double normalizedDelay(double fileDelay);
};
