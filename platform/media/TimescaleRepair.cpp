#include "platform/media/TimescaleRepair.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace media::ff {

namespace {

bool isMovFamily(const AVFormatContext* context) {
    return context->iformat && std::strstr(context->iformat->name, "mov") != nullptr;
}

bool lacksTimescale(const AVStream* stream) {
    const AVMediaType type = stream->codecpar->codec_type;
    return (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) && stream->time_base.num == 1 &&
           stream->time_base.den == 1;
}

// The time scale that makes `ticks` last `length` units of `lengthScale` a second; 0 when either is unknown
// or the scale is not one a stream can take.
int scaleForLength(int64_t ticks, int64_t length, int64_t lengthScale) {
    if (ticks <= 0 || length <= 0 || lengthScale <= 0) return 0;
    const int64_t scale = av_rescale(ticks, lengthScale, length);  // INT64_MIN when it does not fit
    return scale > 0 && scale <= INT32_MAX ? int(scale) : 0;
}

// The ticks a stream's samples span, the last lasting as long as the samples do on average; its own
// duration when that is longer.
int64_t spannedTicks(AVStream* stream) {
    int64_t ticks = stream->duration;
    const int entries = avformat_index_get_entries_count(stream);
    if (entries < 2) return ticks;
    const int64_t first = avformat_index_get_entry(stream, 0)->timestamp;
    const int64_t last = avformat_index_get_entry(stream, entries - 1)->timestamp;
    int64_t span = 0, spanned = 0;
    if (__builtin_sub_overflow(last, first, &span) ||
        __builtin_add_overflow(span, span / (entries - 1), &spanned))
        return ticks;
    return std::max(ticks, spanned);
}

// The bytes of all a stream's samples, as its index gives them; 0 when they do not add up.
int64_t dataBytes(AVStream* stream) {
    int64_t bytes = 0;
    const int entries = avformat_index_get_entries_count(stream);
    for (int i = 0; i < entries; ++i) {
        const int size = avformat_index_get_entry(stream, i)->size;
        if (size < 0 || __builtin_add_overflow(bytes, int64_t(size), &bytes)) return 0;
    }
    return bytes;
}

// The longest of the streams that have a time scale, in AV_TIME_BASE units; 0 when none says. A stream of
// any kind in whole seconds is taken to have none: FFmpeg gives a track the movie's time scale when its
// media header has none, and 1 when the movie has none either.
int64_t longestTimedStream(const AVFormatContext* context) {
    int64_t longest = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const bool inSeconds = stream->time_base.num == 1 && stream->time_base.den == 1;
        if (inSeconds || stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) continue;
        longest = std::max(longest, av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q));
    }
    return longest;
}

// Whether `scale` ticks a second show a picture track spanning `ticks` at a rate a movie can have, both as
// its frame rate (what the asset shows) and as its index's pictures over their span say: a damaged table
// may count pictures the index does not hold. A track of one picture may last as long as it likes, and
// is held to the fastest rate only; a track of other media has no frame rate to judge.
bool isPlausible(const AVStream* stream, int64_t ticks, int scale) {
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return true;
    const AVRational perTick = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0
                                   ? stream->avg_frame_rate
                                   : stream->r_frame_rate;
    const int frames = avformat_index_get_entries_count(stream);
    double rates[2] = {0, 0};  // 0 where unknown
    if (perTick.num > 0 && perTick.den > 0) rates[0] = av_q2d(perTick) * scale;
    if (frames >= 2) rates[1] = double(frames) * scale / double(ticks);
    for (const double rate : rates) {
        if (rate > kFastestRepairedFrameRate) return false;
        if (rate > 0 && frames >= 2 && rate < kSlowestRepairedFrameRate) return false;
    }
    return true;
}

void setTimescale(AVStream* stream, int scale, int64_t ticks) {
    stream->time_base = AVRational{1, scale};
    // FFmpeg worked the frame rates and the bit rate out per tick while a tick was a second.
    const AVRational ticksPerSecond{scale, 1};
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        stream->avg_frame_rate = av_mul_q(stream->avg_frame_rate, ticksPerSecond);
    if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0)
        stream->r_frame_rate = av_mul_q(stream->r_frame_rate, ticksPerSecond);
    const int64_t bytes = dataBytes(stream);
    stream->codecpar->bit_rate =
        bytes > 0 && ticks > 0 ? std::max<int64_t>(0, av_rescale(bytes, int64_t(scale) * 8, ticks)) : 0;
}

// A length a file gives for a track: `length` units of which `scale` make a second; -1 when it gives none.
struct VouchedLength {
    int64_t length = -1;
    int64_t scale = 0;
};

}  // namespace

bool hasTracksWithoutTimescale(const AVFormatContext* context) {
    if (!isMovFamily(context)) return false;
    for (unsigned i = 0; i < context->nb_streams; ++i)
        if (lacksTimescale(context->streams[i])) return true;
    return false;
}

bool repairTimescales(AVFormatContext* context, const MovieTrackLengths& lengths) {
    // Sound of a known rate first: exact (where a length would count the encoder's priming too, or an
    // edit list may present only part of it), and once timed it vouches for the other tracks like any.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        const int rate = stream->codecpar->sample_rate;
        if (lacksTimescale(stream) && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && rate > 0)
            setTimescale(stream, rate, spannedTicks(stream));
    }
    // FFmpeg's own movie duration is not asked: without a movie header it is worked out from these very
    // tracks in seconds, and with a header it may have read the header's time scale from other bytes, or
    // from a header after the movie box, which times no track. Each track's lengths are in the movie header
    // it was read under; one without a time scale FFmpeg takes has 0, which gives no scale.
    const int64_t otherTracks = longestTimedStream(context);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        if (!lacksTimescale(stream)) continue;
        const int64_t ticks = spannedTicks(stream);
        const MovieTrackLengths::MovieHeader movie = lengths.movieHeaderAt(i);
        const VouchedLength vouched[] = {
            {lengths.presentedLength(i, stream->id), movie.timescale},
            {movie.duration, movie.timescale},
            {otherTracks, AV_TIME_BASE},
        };
        int scale = 0;
        for (const VouchedLength& v : vouched) {
            scale = scaleForLength(ticks, v.length, v.scale);
            if (scale > 0 && isPlausible(stream, ticks, scale)) break;
            scale = 0;
        }
        if (scale == 0) return false;
        setTimescale(stream, scale, ticks);
    }
    return true;
}

}  // namespace media::ff
