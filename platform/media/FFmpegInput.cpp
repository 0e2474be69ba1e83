#include "platform/media/FFmpegInput.h"

#include "platform/media/AnimatedPictureTiming.h"
#include "platform/media/AssetError.h"
#include "platform/media/MovieTrackLengths.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace media::ff {

namespace {

// Options every open carries: local files only, no data references to other files, image paths taken
// literally (no sequence patterns).
AVDictionary* inputOptions() {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "enable_drefs", "0", 0);
    av_dict_set(&options, "pattern_type", "none", 0);
    return options;
}

// A plain reader of the file at `url`, with the options of every open; FFmpeg's error code when it fails.
int openFileReader(const QByteArray& url, AVIOContext** io) {
    AVDictionary* options = inputOptions();
    const int rc = avio_open2(io, url.constData(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    return rc;
}

// The track lengths of the movie box of the file at `url`; none when the file cannot be read.
MovieTrackLengths readTrackLengths(const QByteArray& url) {
    AVIOContext* io = nullptr;
    if (openFileReader(url, &io) < 0) return {};
    MovieTrackLengths lengths = readMovieTrackLengths(io);
    avio_closep(&io);
    return lengths;
}

// An MPEG-4 track whose media header gives no time scale (0) is read by FFmpeg in whole seconds (it warns
// and takes 1): every frame then lasts hundreds of seconds, or an edit list keeps one frame of the track.
bool isMovFamily(const AVFormatContext* context) {
    return context->iformat && std::strstr(context->iformat->name, "mov") != nullptr;
}

bool lacksTimescale(const AVStream* stream) {
    const AVMediaType type = stream->codecpar->codec_type;
    return (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) && stream->time_base.num == 1 &&
           stream->time_base.den == 1;
}

bool hasTracksWithoutTimescale(const AVFormatContext* context) {
    if (!isMovFamily(context)) return false;
    for (unsigned i = 0; i < context->nb_streams; ++i)
        if (lacksTimescale(context->streams[i])) return true;
    return false;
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

// The longest of the streams that have a time scale of their own, in AV_TIME_BASE units; 0 when none says.
int64_t longestTimedStream(const AVFormatContext* context) {
    int64_t longest = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (lacksTimescale(stream) || stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) continue;
        longest = std::max(longest, av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q));
    }
    return longest;
}

// Gives each track without a time scale the one that its contents and its own length imply. Sound takes
// its sample rate, the time scale sound is written in (exact, where a length would count the encoder's
// priming too, or an edit list may present only part of it). Pictures, and sound of no known rate, take
// the time scale that makes them last as long as their track header (or its edits) says, in `lengths`,
// or failing that as long as the movie (`movieDuration`, AV_TIME_BASE units). A movie header whose time
// scale FFmpeg refuses makes that duration meaningless; the movie then lasts as its other tracks do.
void repairTimescales(AVFormatContext* context, const MovieTrackLengths& lengths, int64_t movieDuration) {
    const int64_t movieLength = lengths.movieHeaderUnusable() ? longestTimedStream(context) : movieDuration;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        if (!lacksTimescale(stream)) continue;
        const int64_t ticks = spannedTicks(stream);
        const int rate = stream->codecpar->sample_rate;
        int scale =
            stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && rate > 0
                ? rate
                : scaleForLength(ticks, lengths.presentedLength(i, stream->id), lengths.movieTimescale);
        if (scale <= 0) scale = scaleForLength(ticks, movieLength, AV_TIME_BASE);
        if (scale <= 0) continue;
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
}

QByteArray fileUrl(const QString& path) {
    // The explicit protocol keeps a colon in a file name from being read as a protocol prefix.
    return "file:" + QFileInfo(path).absoluteFilePath().toUtf8();
}

}  // namespace

bool isRefusedDemuxer(const char* name) {
    static const char* const refused[] = {"hls", "applehttp", "dash", "concat", "imf", "sdp", "rtsp",
                                          "rtp", "avisynth", "vapoursynth", "ffmetadata"};
    if (!name) return true;
    // A demuxer name may list several names ("mov,mp4,m4a"); refuse when any of them is refused.
    const QList<QByteArray> names = QByteArray(name).split(',');
    for (const QByteArray& n : names)
        for (const char* r : refused)
            if (n == r) return true;
    return false;
}

OpenedInput openInput(const QString& path, bool readStreamInfo) {
    quietLogging();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return {nullptr, makeAssetError(AssetError::FileNotFound, QStringLiteral("No media file at \"%1\".").arg(path))};
    if (info.size() == 0)
        return {nullptr, makeAssetError(AssetError::EmptyFile, QStringLiteral("The file \"%1\" is empty.").arg(path))};

    const QByteArray url = fileUrl(path);

    // Probe first with a plain file reader, so a refused container never gets to read its header.
    const AVInputFormat* format = nullptr;
    {
        AVIOContext* io = nullptr;
        const int rc = openFileReader(url, &io);
        if (rc < 0)
            return {nullptr, makeAssetError(AssetError::FileNotFound,
                                            QStringLiteral("Cannot read \"%1\": %2.").arg(path, errorText(rc)))};
        const int score = av_probe_input_buffer2(io, &format, url.constData(), nullptr, 0, 0);
        avio_closep(&io);
        // A match on the file name alone (the content gave no sign) is no match.
        if (score < AVPROBE_SCORE_RETRY || !format)
            return {nullptr, makeAssetError(AssetError::NotMedia,
                                            QStringLiteral("\"%1\" is not a media file.").arg(info.fileName()))};
    }
    if (isRefusedDemuxer(format->name))
        return {nullptr, makeAssetError(AssetError::Refused,
                                        QStringLiteral("\"%1\" is a %2 file, which refers to other files; only "
                                                       "self-contained media files can be opened.")
                                            .arg(info.fileName(), QString::fromUtf8(format->name)))};

    auto open = [&](bool withoutEditLists) -> OpenedInput {
        AVFormatContext* raw = avformat_alloc_context();
        if (!raw) return {nullptr, makeAssetError(AssetError::Unsupported, QStringLiteral("Out of memory."))};
        AVDictionary* options = inputOptions();
        // Animated pictures: their frames last as the picture readers show them (see AnimatedPictureTiming).
        AnimatedPictureTiming::setDemuxerOptions(format->name, &options);
        if (withoutEditLists) av_dict_set(&options, "ignore_editlist", "1", 0);
        const int rc = avformat_open_input(&raw, url.constData(), format, &options);  // frees raw on failure
        av_dict_free(&options);
        if (rc < 0)
            return {nullptr,
                    makeAssetError(
                        // A header that ends before its boxes do is a file cut short, not a format.
                        rc == AVERROR_INVALIDDATA || rc == AVERROR_EOF ? AssetError::Damaged
                                                                       : AssetError::Unsupported,
                        QStringLiteral("Cannot open \"%1\": %2.").arg(info.fileName(), errorText(rc)))};
        return {InputContextPtr(raw), {}};
    };
    OpenedInput opened = open(false);
    if (!opened.error.isNull()) return opened;
    if (hasTracksWithoutTimescale(opened.context.get())) {
        // Such a track's edit list was laid out in ticks of a second each, which ruins its index: read the
        // media as it lies, each such track in the time scale its contents and its own length give.
        const int64_t movieDuration = opened.context->duration;
        opened = open(true);
        if (!opened.error.isNull()) return opened;
        repairTimescales(opened.context.get(), readTrackLengths(url), movieDuration);
    }
    InputContextPtr context = std::move(opened.context);
    if (readStreamInfo) {
        const int found = avformat_find_stream_info(context.get(), nullptr);
        if (found < 0)
            return {nullptr, makeAssetError(AssetError::Damaged, QStringLiteral("Cannot read the streams of \"%1\": %2.")
                                                                     .arg(info.fileName(), errorText(found)))};
    }
    return {std::move(context), {}};
}

}  // namespace media::ff
