#include "platform/media/AnimatedPictureTiming.h"

#include "platform/media/FFmpegTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media::AnimatedPictureTiming {

double shownDelay(double fileDelay) {
    const float delay = float(fileDelay);
    if (!(delay >= float(kShortestShown) && delay <= float(kLongestShown))) return kShownOtherwise;
    return double(delay);
}

int64_t ticksOf(double seconds, AVRational timeBase) {
    if (timeBase.num <= 0 || timeBase.den <= 0 || !std::isfinite(seconds)) return 0;
    return std::llround(seconds * timeBase.den / timeBase.num);
}

int frameIndexAt(const std::vector<int64_t>& durations, AVRational timeBase, const Time& time) {
    if (durations.empty()) return -1;
    int64_t total = 0;
    for (const int64_t duration : durations) total += std::max<int64_t>(0, duration);
    if (total <= 0 || !time.isNumeric() || timeBase.num <= 0 || timeBase.den <= 0) return 0;
    const int64_t ts = ff::toStreamTs(time, timeBase);
    if (ts <= 0) return 0;
    const int64_t inLoop = ts % total;
    int64_t nextStart = 0;
    for (size_t i = 0; i + 1 < durations.size(); ++i) {
        nextStart += std::max<int64_t>(0, durations[i]);
        if (!ff::startsBy(nextStart, inLoop)) return int(i);
    }
    return int(durations.size()) - 1;
}

bool isAnimatedPictureFormat(const char* demuxerName) {
    return demuxerName && (std::strcmp(demuxerName, "gif") == 0 || std::strcmp(demuxerName, "apng") == 0);
}

void setDemuxerOptions(const char* demuxerName, AVDictionary** options) {
    if (!demuxerName) return;
    if (std::strcmp(demuxerName, "gif") == 0) {
        // In hundredths: 0 is shown for a tenth, 1 and more stand (the upper bound comes from FrameClock).
        av_dict_set_int(options, "min_delay", 1, 0);
        av_dict_set_int(options, "default_delay", 10, 0);
    } else if (std::strcmp(demuxerName, "apng") == 0) {
        // Frames per second: delays shorter than a hundredth (and a zero numerator) are shown for a tenth.
        av_dict_set_int(options, "max_fps", 100, 0);
        av_dict_set_int(options, "default_fps", 10, 0);
    }
}

void FrameClock::reset(const AVFormatContext* context) {
    active_ = context && context->iformat && isAnimatedPictureFormat(context->iformat->name);
    next_.assign(context ? context->nb_streams : 0, 0);
}

void FrameClock::apply(const AVFormatContext* context, AVPacket* packet) {
    if (!active_ || packet->stream_index < 0 || size_t(packet->stream_index) >= next_.size()) return;
    const AVRational tb = context->streams[packet->stream_index]->time_base;
    if (tb.num <= 0 || tb.den <= 0) return;
    const double asked = packet->duration > 0 ? double(packet->duration) * tb.num / tb.den : 0.0;
    const int64_t shown = std::max<int64_t>(1, ticksOf(shownDelay(asked), tb));
    int64_t& next = next_[size_t(packet->stream_index)];
    packet->pts = packet->dts = next;
    packet->duration = shown;
    next += shown;
}

}  // namespace media::AnimatedPictureTiming
