/*
 * Turns the delays stored in GIF and APNG files into one continuous run of frame times, and finds
 * the frame due at a given time in a looping list of durations. The demuxer options make FFmpeg's
 * own replacement of short delays agree with the shared rule. While packets are read, a clock
 * reset for the context gives each one its shown delay and a start at its stream's running sum, so
 * packets must arrive in order.
 */
#include "platform/media/AnimatedPictureTiming.h"

#include "platform/graphics/FrameDelays.h"
#include "platform/media/FFmpegTime.h"
#include "platform/media/FrameStarts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media::AnimatedPictureTiming {

int64_t ticksOf(double seconds, AVRational timeBase) {
    if (timeBase.num <= 0 || timeBase.den <= 0 || !std::isfinite(seconds)) return 0;
    return std::llround(seconds * timeBase.den / timeBase.num);
}

int frameIndexAt(const std::vector<int64_t>& durations, AVRational timeBase, const Time& time) {
    if (durations.empty()) return -1;
    int64_t total = 0;
    for (const int64_t duration : durations) total += std::max<int64_t>(0, duration);
    // Negative durations count as zero here and in the loop below, and a total above zero keeps
    // the modulo from dividing by zero.
    if (total <= 0 || !time.isNumeric() || timeBase.num <= 0 || timeBase.den <= 0) return 0;
    const int64_t ts = ff::toStreamTs(time, timeBase);
    if (ts <= 0) return 0;
    const int64_t inLoop = ts % total;
    int64_t nextStart = 0;
    // With durations 10, 20, 30 and tick 75, the loop position is 15: the second frame starts at
    // 10 and the third at 30, so index 1 is returned.
    for (size_t i = 0; i + 1 < durations.size(); ++i) {
        nextStart += std::max<int64_t>(0, durations[i]);
        if (!ff::FrameStarts::exact().startedBy(nextStart, inLoop)) return int(i);
    }
    return int(durations.size()) - 1;
}

bool isAnimatedPictureFormat(const char* demuxerName) {
    return demuxerName && (std::strcmp(demuxerName, "gif") == 0 || std::strcmp(demuxerName, "apng") == 0);
}

void setDemuxerOptions(const char* demuxerName, AVDictionary** options) {
    using graphics::FrameDelays::kShortDelayLimit;
    using graphics::FrameDelays::kShortDelayShownFor;
    if (!demuxerName) return;
    if (std::strcmp(demuxerName, "gif") == 0) {
        // In hundredths: a delay below min_delay becomes default_delay; none is shortened from above.
        av_dict_set_int(options, "min_delay", std::lround(kShortDelayLimit * 100) + 1, 0);
        av_dict_set_int(options, "default_delay", std::lround(kShortDelayShownFor * 100), 0);
        av_dict_set_int(options, "max_gif_delay", 65535, 0);
    } else if (std::strcmp(demuxerName, "apng") == 0) {
        // A delay of n/d seconds becomes 1/default_fps when n is 0 or the whole-number quotient d / n is
        // above max_fps: d / n is 100 or more exactly when n/d is a hundredth or less.
        av_dict_set_int(options, "max_fps", std::lround(1 / kShortDelayLimit) - 1, 0);
        // With a limit of a hundredth and a tenth shown, max_fps is 99 and default_fps 10: 1/100
        // gives quotient 100 and is replaced, 2/199 gives 99 and stays.
        av_dict_set_int(options, "default_fps", std::lround(1 / kShortDelayShownFor), 0);
    }
}

void FrameClock::reset(const AVFormatContext* context) {
    active_ = context && context->iformat && isAnimatedPictureFormat(context->iformat->name);
    apng_ = active_ && std::strcmp(context->iformat->name, "apng") == 0;
    next_.assign(context ? context->nb_streams : 0, 0);
}

void FrameClock::apply(const AVFormatContext* context, AVPacket* packet) {
    if (!active_ || packet->stream_index < 0 || size_t(packet->stream_index) >= next_.size()) return;
    const AVRational tb = context->streams[packet->stream_index]->time_base;
    if (tb.num <= 0 || tb.den <= 0) return;
    double asked = packet->duration > 0 ? double(packet->duration) * tb.num / tb.den : 0.0;
    if (apng_) asked = graphics::FrameDelays::apngDelay(packet->data, packet->size).value_or(asked);
    // At least one tick, so that a coarse time base cannot give two packets of a stream the same
    // time.
    const int64_t shown = std::max<int64_t>(1, ticksOf(graphics::FrameDelays::shownDelay(asked), tb));
    int64_t& next = next_[size_t(packet->stream_index)];
    packet->pts = packet->dts = next;
    packet->duration = shown;
    next += shown;
}

}  // namespace media::AnimatedPictureTiming
