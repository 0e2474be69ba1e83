#include "platform/media/FFmpegInput.h"

#include "platform/media/AnimatedPictureTiming.h"
#include "platform/media/AssetError.h"
#include "platform/media/MovieTrackLengths.h"
#include "platform/media/TimescaleRepair.h"

#include <QFileInfo>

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
// With `direct` it reads just what it is asked, not a buffer's worth (32 KB) at each place it is sent to:
// for the walks from box header to box header, which read a page at each (see MovieTrackLengths).
int openFileReader(const QByteArray& url, AVIOContext** io, bool direct = false) {
    AVDictionary* options = inputOptions();
    const int rc =
        avio_open2(io, url.constData(), AVIO_FLAG_READ | (direct ? AVIO_FLAG_DIRECT : 0), nullptr, &options);
    av_dict_free(&options);
    return rc;
}

QByteArray fileUrl(const QString& path) {
    // The explicit protocol keeps a colon in a file name from being read as a protocol prefix.
    return "file:" + QFileInfo(path).absoluteFilePath().toUtf8();
}

}  // namespace

MovieTrackLengths readMovieIndex(const QString& path) {
    AVIOContext* io = nullptr;
    if (openFileReader(fileUrl(path), &io, true) < 0) return {};
    MovieTrackLengths lengths = readMovieTrackLengths(io);
    avio_closep(&io);
    return lengths;
}

MovieStructure readMovieStructure(const QString& path) {
    AVIOContext* io = nullptr;
    if (openFileReader(fileUrl(path), &io, true) < 0) return {};
    MovieStructure structure = readMovieStructure(io);
    avio_closep(&io);
    return structure;
}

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
        // media as it lies, each such track in the time scale its contents and a length the file vouches
        // for give.
        opened = open(true);
        if (!opened.error.isNull()) return opened;
        if (!repairTimescales(opened.context.get(), readMovieIndex(path)))
            return {nullptr, makeAssetError(AssetError::Damaged,
                                            QStringLiteral("Cannot read the timing of \"%1\": a track gives "
                                                           "no time scale, and no length in the file plays it at "
                                                           "a speed a movie has.")
                                                .arg(info.fileName()))};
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
