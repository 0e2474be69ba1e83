/*
 * Turns animated picture data into a list of timed frames, and such lists into a layer animation,
 * a frame lookup or a GIF file. Decoding normalizes each delay once; the animation and the lookups
 * then work from the delays stored in the frames. The lookup overloads funnel into the one taking
 * delays and a media::Time, so seconds and frame lists follow the same rule. No state is kept
 * between calls.
 */
#include "Veltrane/Utils/AnimatedImage/ZQAVAnimatedImageUtil.h"

#include "platform/core/SystemLog.h"
#include "platform/graphics/AnimatedImageDecode.h"
#include "platform/graphics/FrameDelays.h"
#include "platform/graphics/ImageDecode.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PictureFileWriter.h"
#include "platform/media/AnimatedPictureTiming.h"

#include <cmath>

double ZQAVAnimatedImageUtil::normalizedDelay(double fileDelay) {
    // The rule that the media framework also times these pictures' frames by.
    return graphics::FrameDelays::shownDelay(fileDelay);
}

void ZQAVAnimatedImageUtil::decodeWithImageData(const QByteArray& data, ZQAnimatedImageFrameList& imageFrames,
                                                double* totalTime) {
    // This return and the one for a decode without frames come before the list is cleared, which
    // is what leaves the caller's list and total untouched. It also guards the read of the first
    // byte below.
    if (data.isEmpty()) return;
    // A GIF signature starts with the letter G; any other first byte is treated as announcing a
    // PNG.
    const bool gif = data.at(0) == 'G';
    const graphics::AnimatedImage decoded = graphics::AnimatedImageDecode::decode(data);
    if (decoded.frames.isEmpty()) return;

    imageFrames.clear();
    // Only the kind the first byte announces carries frame delays: a JPEG or HEIC behind a non-"G" byte,
    // read as a PNG, gives no frame at all.
    const graphics::PictureFormat expected =
        gif ? graphics::PictureFormat::Gif : graphics::PictureFormat::Png;
    // The list is already empty here and the total not yet written, so a format mismatch yields no
    // frames.
    if (decoded.format != expected) return;

    double total = 0.0;
    for (qsizetype i = 0; i < decoded.frames.size(); ++i) {
        const graphics::AnimatedImageFrame& decodedFrame = decoded.frames[i];
        // A frame without a picture is dropped along with its delay, so the total stays the sum of
        // the delays in the list.
        if (decodedFrame.image.isNull()) continue;
        // The delay as written in the file, shown by the program's one rule.
        const double delay = normalizedDelay(decodedFrame.delay.value_or(0.0));
        // For file delays of 0 and 0.05 s, the frames get 0.1 and 0.05 s and the total is 0.15 s.
        total += delay;
        imageFrames.append(ZQAnimatedImageFrame::create(delay, decodedFrame.image));
    }
    if (!imageFrames.isEmpty() && totalTime) *totalTime = total;
}

std::shared_ptr<graphics::KeyframeAnimation> ZQAVAnimatedImageUtil::frameAnimationWidthImageData(
    const QByteArray& data) {
    ZQAnimatedImageFrameList frames;
    double total = 0.0;
    decodeWithImageData(data, frames, &total);
    if (frames.isEmpty()) return nullptr;

    QList<double> keyTimes;
    QList<QVariant> values;
    double running = 0.0;
    for (const auto& frame : frames) {
        // Each key time is the frame's start as a fraction of the whole, so it is taken before the
        // frame's own delay is added. Delays of 0.1 and 0.3 s give a total of 0.4 s and key times
        // 0 and 0.25. The value is rounded to single precision on the way.
        keyTimes.append(double(float(running / total)));
        values.append(QVariant::fromValue(frame->sourceImage()));
        running += frame->delayTime();
    }
    auto animation = graphics::KeyframeAnimation::create(QStringLiteral("contents"));
    animation->setKeyTimes(keyTimes);
    animation->setValues(values);
    animation->setCalculationMode(graphics::KeyframeAnimation::CalculationMode::Linear);
    animation->setDuration(total);
    animation->setRepeatCount(graphics::kRepeatForever);
    // Keeps the animation attached to its layer rather than having it removed on completion.
    animation->setRemovedOnCompletion(false);
    return animation;
}

// A read error is not passed on: if the read gives no bytes, decoding returns at once and the
// caller gets nullptr, just as for a file without frames. Files are read under the default size
// limit of PictureDecodeLimits.
std::shared_ptr<graphics::KeyframeAnimation> ZQAVAnimatedImageUtil::frameAnimationFromFilePath(
    const QString& path) {
    core::Error error;
    const QByteArray data =
        graphics::ImageDecode::readFileBytes(path, graphics::PictureDecodeLimits{}.maxFileBytes, &error);
    return frameAnimationWidthImageData(data);
}

core::Error ZQAVAnimatedImageUtil::exportGifImage(const ZQAnimatedImageFrameList& frames,
                                                  const QString& filePath) {
    QList<graphics::GifFrame> gifFrames;
    gifFrames.reserve(frames.size());
    for (const auto& frame : frames) {
        // Null entries are left out, so the GIF can have fewer images than the list.
        if (frame) gifFrames.append({frame->sourceImage(), frame->delayTime()});
    }
    const core::Error error = graphics::PictureFileWriter::writeGif(gifFrames, filePath, 1);
    if (!error.isNull()) core::SystemLog::error(QStringLiteral("failed to finalize image destination"));
    return error;
}

namespace {

// Uses the denominator of the frame time base as the timescale, so a time given in seconds lies on
// the same grid as the frame durations it is compared with.
media::Time timeOfSeconds(double seconds) {
    return media::Time::makeWithSeconds(seconds, media::AnimatedPictureTiming::kFrameTimeBase.den);
}

}  // namespace

// Delays are turned into whole ticks first, so frame boundaries add up without floating-point
// drift. With delays of 0.1 and 0.3 s, a time of 0.25 s gives index 1, and 0.45 s wraps to 0.05 s
// and gives index 0.
int ZQAVAnimatedImageUtil::frameIndexAtTime(const QList<double>& delays, const media::Time& time) {
    std::vector<int64_t> durations;
    durations.reserve(size_t(delays.size()));
    for (const double delay : delays)
        durations.push_back(
            media::AnimatedPictureTiming::ticksOf(delay, media::AnimatedPictureTiming::kFrameTimeBase));
    return media::AnimatedPictureTiming::frameIndexAt(durations, media::AnimatedPictureTiming::kFrameTimeBase,
                                                      time);
}

int ZQAVAnimatedImageUtil::frameIndexAtTime(const QList<double>& delays, double seconds) {
    return frameIndexAtTime(delays, timeOfSeconds(seconds));
}

int ZQAVAnimatedImageUtil::frameIndexAtTime(const ZQAnimatedImageFrameList& frames, const media::Time& time) {
    QList<double> delays;
    delays.reserve(frames.size());
    // A null entry counts as a zero delay instead of being skipped, so the resulting index still
    // fits the caller's list.
    for (const auto& frame : frames) delays.append(frame ? frame->delayTime() : 0.0);
    return frameIndexAtTime(delays, time);
}

int ZQAVAnimatedImageUtil::frameIndexAtTime(const ZQAnimatedImageFrameList& frames, double seconds) {
    return frameIndexAtTime(frames, timeOfSeconds(seconds));
}

std::shared_ptr<ZQAnimatedImageFrame> ZQAVAnimatedImageUtil::frameAtTime(
    const ZQAnimatedImageFrameList& frames, const media::Time& time) {
    const int index = frameIndexAtTime(frames, time);
    // A negative index means there are no frames; it must be caught before indexing the list.
    return index < 0 ? nullptr : frames[index];
}

std::shared_ptr<ZQAnimatedImageFrame> ZQAVAnimatedImageUtil::frameAtTime(
    const ZQAnimatedImageFrameList& frames, double seconds) {
    return frameAtTime(frames, timeOfSeconds(seconds));
}
