#include "platform/media/FFmpegInput.h"

#include "platform/media/AnimatedPictureTiming.h"
#include "platform/media/AssetError.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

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

// The lengths an MPEG-4 file's index gives each track, in the movie header's time scale: FFmpeg keeps
// neither the track header's duration nor the edits' once it has applied them.
struct TrackLengths {
    int64_t movieTimescale = 0;
    std::map<int, int64_t> presented;  // track ID -> what its edits present, else its track header's length
};

uint64_t bigEndian(const QByteArray& bytes, qsizetype at, int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// The boxes inside bytes [from, to) of `box`, each as (type, first byte of its contents, end).
template <typename F>
void forEachBox(const QByteArray& box, qsizetype from, qsizetype to, F&& f) {
    while (from + 8 <= to) {
        uint64_t size = bigEndian(box, from, 4);
        qsizetype header = 8;
        if (size == 1) {
            if (from + 16 > to) return;
            size = bigEndian(box, from + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = uint64_t(to - from);
        }
        if (size < uint64_t(header) || size > uint64_t(to - from)) return;
        f(box.mid(from + 4, 4), from + header, from + qsizetype(size));
        from += qsizetype(size);
    }
}

// A track's presented length: the sum of its edits that show media (an empty edit only delays it), or,
// without an edit list, its track header's duration. -1 when the boxes hold neither.
std::pair<int, int64_t> presentedLength(const QByteArray& moov, qsizetype from, qsizetype to) {
    int id = -1;
    int64_t header = -1, edits = -1;
    forEachBox(moov, from, to, [&](const QByteArray& type, qsizetype at, qsizetype end) {
        if (type == "tkhd" && end - at >= 24) {
            const bool wide = moov[at] == 1;
            if (wide && end - at < 36) return;
            id = int(bigEndian(moov, at + (wide ? 20 : 12), 4));
            header = int64_t(bigEndian(moov, at + (wide ? 28 : 20), wide ? 8 : 4));
        } else if (type == "edts") {
            forEachBox(moov, at, end, [&](const QByteArray& inner, qsizetype listAt, qsizetype listEnd) {
                if (inner != "elst" || listEnd - listAt < 8) return;
                const bool wide = moov[listAt] == 1;
                const qsizetype entry = wide ? 20 : 12;
                const uint64_t count = bigEndian(moov, listAt + 4, 4);
                if (count > uint64_t((listEnd - listAt - 8) / entry)) return;
                edits = 0;
                for (qsizetype i = 0; i < qsizetype(count); ++i) {
                    const qsizetype e = listAt + 8 + i * entry;
                    const int64_t start = wide ? int64_t(bigEndian(moov, e + 8, 8))
                                               : int64_t(int32_t(bigEndian(moov, e + 4, 4)));
                    if (start != -1) edits += int64_t(bigEndian(moov, e, wide ? 8 : 4));
                }
            });
        }
    });
    return {id, edits > 0 ? edits : header};
}

// Reads the movie box of the file at `url` (top-level boxes only; none larger than 64 MB) for its tracks'
// lengths. Empty when the file has no such box.
TrackLengths readTrackLengths(const QByteArray& url) {
    TrackLengths lengths;
    AVDictionary* options = inputOptions();
    AVIOContext* io = nullptr;
    const int rc = avio_open2(&io, url.constData(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) return lengths;
    const int64_t fileSize = avio_size(io);
    QByteArray moov;
    for (int64_t at = 0; fileSize > 0 && at + 8 <= fileSize;) {
        if (avio_seek(io, at, SEEK_SET) < 0) break;
        uint64_t size = avio_rb32(io);
        const uint32_t type = avio_rb32(io);
        int64_t header = 8;
        if (size == 1) {
            size = avio_rb64(io);
            header = 16;
        } else if (size == 0) {
            size = uint64_t(fileSize - at);
        }
        if (size < uint64_t(header)) break;
        if (type == MKBETAG('m', 'o', 'o', 'v')) {
            const int64_t contents = std::min<int64_t>(int64_t(size) - header, fileSize - at - header);
            if (contents <= 0 || contents > (int64_t(64) << 20)) break;
            moov.resize(qsizetype(contents));
            moov.resize(
                std::max(0, avio_read(io, reinterpret_cast<unsigned char*>(moov.data()), int(contents))));
            break;
        }
        at += int64_t(size);
    }
    avio_closep(&io);
    forEachBox(moov, 0, moov.size(), [&](const QByteArray& type, qsizetype at, qsizetype end) {
        if (type == "mvhd" && end - at >= 20) {
            const bool wide = moov[at] == 1;
            if (end - at >= (wide ? 24 : 16))
                lengths.movieTimescale = int64_t(bigEndian(moov, at + (wide ? 20 : 12), 4));
        } else if (type == "trak") {
            const auto [id, length] = presentedLength(moov, at, end);
            if (id >= 0 && length > 0) lengths.presented[id] = length;
        }
    });
    return lengths;
}

// The time scale that makes `ticks` last `length` units of `lengthScale` a second; 0 when either is unknown.
int64_t scaleForLength(int64_t ticks, int64_t length, int64_t lengthScale) {
    if (ticks <= 0 || length <= 0 || lengthScale <= 0) return 0;
    return av_rescale(ticks, lengthScale, length);
}

// Gives each track without a time scale the one that its contents and its own length imply. Sound takes
// its sample rate, the time scale sound is written in (exact, where a length would count the encoder's
// priming too). Pictures, and sound of no known rate, take the time scale that makes them last as long as
// their track header (or its edits) says, in `lengths`, or failing that as long as the movie
// (`movieDuration`, AV_TIME_BASE units).
void repairTimescales(AVFormatContext* context, const TrackLengths& lengths, int64_t movieDuration) {
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        if (!lacksTimescale(stream)) continue;
        int64_t ticks = stream->duration;
        const int entries = avformat_index_get_entries_count(stream);
        if (entries >= 2) {
            const AVIndexEntry* first = avformat_index_get_entry(stream, 0);
            const AVIndexEntry* last = avformat_index_get_entry(stream, entries - 1);
            // The last sample lasts as long as the samples do on average.
            ticks = std::max(ticks, last->timestamp + (last->timestamp - first->timestamp) / (entries - 1) -
                                        first->timestamp);
        }
        const auto own = lengths.presented.find(stream->id);
        int64_t scale =
            own != lengths.presented.end() ? scaleForLength(ticks, own->second, lengths.movieTimescale) : 0;
        const int rate = stream->codecpar->sample_rate;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && rate > 0) scale = rate;
        if (scale <= 0) scale = scaleForLength(ticks, movieDuration, AV_TIME_BASE);
        if (scale > 0 && scale <= INT32_MAX) stream->time_base = AVRational{1, int(scale)};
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
        AVDictionary* options = inputOptions();
        AVIOContext* io = nullptr;
        const int rc = avio_open2(&io, url.constData(), AVIO_FLAG_READ, nullptr, &options);
        av_dict_free(&options);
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
                        rc == AVERROR_INVALIDDATA ? AssetError::Damaged : AssetError::Unsupported,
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
