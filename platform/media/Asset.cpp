#include "platform/media/Asset.h"

#include "platform/media/AnimatedPictureTiming.h"
#include "platform/media/AssetError.h"
#include "platform/media/AssetPool.h"
#include "platform/media/FFmpegInput.h"
#include "platform/media/FFmpegTime.h"
#include "platform/media/PixelAspect.h"
#include "platform/media/StreamExtent.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace media {

namespace {

// How the stored picture is shown, from the stream's display matrix rounded to quarter turns: the
// transform that maps the natural-size picture onto its upright display at the origin, its clockwise turn
// and whether it is mirrored. A matrix that is no quarter turn (with or without a mirror) is left out.
struct Display {
    QTransform transform;
    int rotation = 0;
    bool mirrored = false;
};

Display displayOf(const AVStream* stream, QSize size) {
    const auto* matrix =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return {};
    // The matrix is (a b u / c d v / x y w) with a, b, c, d in 16.16 fixed point and maps (p, q) to
    // (a p + c q, b p + d q), as QTransform(a, b, c, d) does.
    const auto unit = [](int32_t v) {
        const double x = v / 65536.0;
        return x > 0.5 ? 1 : x < -0.5 ? -1 : 0;
    };
    const int a = unit(matrix[0]), b = unit(matrix[1]), c = unit(matrix[3]), d = unit(matrix[4]);
    const bool straight = a != 0 && d != 0 && b == 0 && c == 0;
    const bool across = b != 0 && c != 0 && a == 0 && d == 0;
    if (!straight && !across) return {};
    Display display;
    const QTransform turn(a, b, c, d, 0, 0);
    const QRectF shown = turn.mapRect(QRectF(QPointF(0, 0), QSizeF(size)));
    display.transform = QTransform(a, b, c, d, -shown.left(), -shown.top());
    // A mirrored matrix is taken as a horizontal flip of the stored picture followed by a turn; the turn
    // is the matrix with the flip taken back out (its first row negated).
    display.mirrored = a * d - b * c < 0;
    const int ta = display.mirrored ? -a : a, tb = display.mirrored ? -b : b;
    if (ta == 1) display.rotation = 0;
    else if (tb == 1) display.rotation = 90;
    else if (ta == -1) display.rotation = 180;
    else display.rotation = 270;
    return display;
}

// How far a header's duration may run past the end of the stream's data and still be believed.
const Time kDurationSlack = Time::make(1, 2);
// Below the leanest speech codecs: a file claiming to play longer than its bytes allow at this rate is
// read through whatever its size.
constexpr double kLeastBitsPerSecond = 2000;

double rateOf(AVRational r) { return r.num > 0 && r.den > 0 ? av_q2d(r) : 0.0; }

}  // namespace

FileStamp FileStamp::of(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return FileStamp{};
    return FileStamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::shared_ptr<const Asset> Asset::forUrl(const QString& path) { return AssetPool::shared().assetForPath(path); }

std::shared_ptr<const Asset> Asset::forUrl(const QUrl& url) {
    return forUrl(url.isLocalFile() ? url.toLocalFile() : url.toString());
}

std::shared_ptr<const Asset> Asset::load(const QString& path) {
    std::shared_ptr<Asset> asset(new Asset);
    asset->path_ = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    asset->read();
    return asset;
}

QList<AssetTrack> Asset::tracksWithMediaType(MediaType type) const {
    QList<AssetTrack> found;
    for (const AssetTrack& track : tracks_)
        if (track.mediaType() == type) found.append(track);
    return found;
}

std::optional<AssetTrack> Asset::trackWithTrackID(int trackID) const {
    for (const AssetTrack& track : tracks_)
        if (track.trackID() == trackID) return track;
    return std::nullopt;
}

void Asset::read() {
    const QFileInfo info(path_);
    fileStamp_ = FileStamp::of(path_);

    ff::OpenedInput opened = ff::openInput(path_, true);
    if (!opened.error.isNull()) {
        error_ = opened.error;
        return;
    }
    AVFormatContext* ctx = opened.context.get();
    formatName_ = QString::fromUtf8(ctx->iformat->name);
    const AVDictionaryEntry* tag = nullptr;
    while ((tag = av_dict_get(ctx->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)))
        metadata_.insert(QString::fromUtf8(tag->key), QString::fromUtf8(tag->value));

    // Durations that FFmpeg guessed from the bit rate are no claim of the file's; a claim that leaves
    // less than kLeastBitsPerSecond of the file's bytes for each second is beyond belief.
    // An animated picture's frames are re-timed as they are read (AnimatedPictureTiming): only reading
    // them tells its length.
    const bool guessed = ctx->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE ||
                         AnimatedPictureTiming::isAnimatedPictureFormat(ctx->iformat->name);
    const bool unbelievable =
        ctx->duration > 0 && double(fileStamp_.size) * 8.0 / (double(ctx->duration) / AV_TIME_BASE) < kLeastBitsPerSecond;
    bool mustRead = guessed || unbelievable;
    const bool isMovie = std::strstr(ctx->iformat->name, "mov");
    const ff::MovieStructure structure = isMovie ? ff::readMovieStructure(path_) : ff::MovieStructure{};
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) {
            if (artwork_.isNull() && st->attached_pic.size > 0)
                artwork_ = QImage::fromData(st->attached_pic.data, st->attached_pic.size)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            continue;
        }
        if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) continue;

        AssetTrack track;
        track.assetPath_ = path_;
        track.streamIndex_ = int(i);
        track.mediaType_ = par->codec_type == AVMEDIA_TYPE_VIDEO ? MediaType::Video : MediaType::Audio;
        track.codecName_ = QString::fromUtf8(avcodec_get_name(par->codec_id));
        track.playable_ = avcodec_find_decoder(par->codec_id) != nullptr;

        const int64_t startTs = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        const Time start = ff::fromStreamTs(startTs, st->time_base);
        // FFmpeg's MP3 reader claims the length of all the frames, the coder's delay (which it trims, starting
        // the stream after it) and its padding at the end included: the data, read through, tells how long
        // the sound lasts.
        const bool claimsWholeFrames = std::strcmp(ctx->iformat->name, "mp3") == 0;
        Time duration = !claimsWholeFrames && st->duration != AV_NOPTS_VALUE && st->duration > 0
                            ? ff::fromStreamTs(st->duration, st->time_base)
                            : Time::invalid();
        if (!claimsWholeFrames && !duration.isNumeric() && ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
            duration = ff::fromAvTime(ctx->duration) - Time::maximum(start, Time::zero());
        // FFmpeg times a track that segment indexes name by the last of them it read, which need not be
        // the track's last (MovieStructure::IndexedTrack): the track lasts at least as long as its last
        // says, as FFmpeg would time it had it read every index.
        if (const auto* indexed = structure.indexedTrack(int64_t(uint32_t(st->id)))) {
            const Time indexedEnd = Time::make(indexed->end, int32_t(indexed->timescale));
            if (!duration.isNumeric() || indexedEnd > duration) duration = indexedEnd;
        }
        mustRead = mustRead || !duration.isNumeric();
        track.timeRange_ = TimeRange::make(start, duration.isNumeric() ? duration : Time::zero());

        track.dataRate_ = par->bit_rate > 0 ? double(par->bit_rate) : 0.0;
        if (track.mediaType_ == MediaType::Video) {
            track.naturalSize_ = ff::displaySize(QSize(par->width, par->height), st);
            const Display display = displayOf(st, track.naturalSize_);
            track.rotation_ = display.rotation;
            track.mirrored_ = display.mirrored;
            track.preferredTransform_ = display.transform;
            track.frameRate_ = rateOf(st->avg_frame_rate) > 0 ? rateOf(st->avg_frame_rate) : rateOf(st->r_frame_rate);
            if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0)
                track.minFrameDuration_ = Time::make(st->r_frame_rate.den, st->r_frame_rate.num);
            track.colorTags_ = ColorTags{int(par->color_space), int(par->color_range), int(par->color_primaries),
                                         int(par->color_trc)};
        } else {
            track.sampleRate_ = par->sample_rate;
            track.channels_ = par->ch_layout.nb_channels;
        }
        tracks_.append(track);
    }
    // A lone stream without its own bit rate has the container's.
    if (tracks_.size() == 1 && tracks_[0].dataRate_ == 0 && ctx->bit_rate > 0) tracks_[0].dataRate_ = double(ctx->bit_rate);

    if (tracks_.isEmpty()) {
        error_ = makeAssetError(AssetError::NotMedia, QStringLiteral("\"%1\" holds no audio or video.").arg(info.fileName()));
        return;
    }
    // A movie lacking something its own index names was cut short, whatever is left of it: the end of a box
    // of its structure, a fragment its segment index places, or a sample its sample tables or fragments
    // place (keepTracksWithData). Bytes after its last sample that hold none of it leave it whole.
    if (structure.endsInsideTheMovie) cutShort_ = true;
    // Last, as it may read the file through.
    const QList<AssetTrack> lost = keepTracksWithData(ctx, mustRead, guessed, isMovie);
    if (!lost.isEmpty()) {
        error_ = makeAssetError(
            AssetError::Damaged,
            QStringLiteral("\"%1\" is cut short or damaged: it holds nothing of its %2 track.")
                .arg(info.fileName(), lost[0].mediaType() == MediaType::Video ? "video" : "audio"));
        tracks_.clear();
        cutShort_ = true;
        return;
    }
    if (tracks_.isEmpty()) {
        error_ = makeAssetError(AssetError::Damaged,
                                QStringLiteral("\"%1\" holds no media data: it is cut short or damaged.").arg(info.fileName()));
        return;
    }
    startAtEarliestTrack();
    Time longestEnd = Time::zero();
    bool anyPlayable = false;
    for (const AssetTrack& track : tracks_) {
        anyPlayable = anyPlayable || track.playable_;
        longestEnd = Time::maximum(longestEnd, track.timeRange_.end());
    }
    if (!anyPlayable) {
        error_ = makeAssetError(AssetError::Unsupported,
                                QStringLiteral("The %1 data of \"%2\" cannot be decoded on this system.")
                                    .arg(tracks_[0].codecName_, info.fileName()));
        tracks_.clear();
        return;
    }
    duration_ = longestEnd;
}

void Asset::startAtEarliestTrack() {
    // A start before the file's zero (a priming packet's negative time stamp) moves nothing: its samples
    // are the ones the decoder trims.
    Time origin = Time::positiveInfinity();
    for (const AssetTrack& track : tracks_) origin = Time::minimum(origin, Time::maximum(track.timeRange_.start, Time::zero()));
    if (!origin.isNumeric() || !(origin > Time::zero())) return;
    for (AssetTrack& track : tracks_) {
        track.timeOrigin_ = origin;
        track.timeRange_ = TimeRange::make(track.timeRange_.start - origin, track.timeRange_.duration);
    }
}

QList<AssetTrack> Asset::keepTracksWithData(AVFormatContext* ctx, bool mustRead, bool guessed, bool isMovie) {
    std::optional<ff::MovieTrackLengths> movieIndex;
    // A movie track whose media header gives its length as unknown (all ones) claims none: its data tells
    // it. The index is read only for a claim past the data, or of all ones in 32 bits as FFmpeg keeps it.
    const auto claimsNoLength = [&](const AssetTrack& track) {
        AVStream* stream = ctx->streams[track.streamIndex_];
        if (!isMovie) return false;
        if (!movieIndex) movieIndex = ff::readMovieIndex(path_);
        const auto* listed = movieIndex->trackOf(unsigned(track.streamIndex_), stream->id);
        return listed && listed->lengthUnknown;
    };
    // Such a track is read through whatever the file's size, as one without a length is.
    const bool unclaimed = std::any_of(tracks_.begin(), tracks_.end(), [&](const AssetTrack& track) {
        return ctx->streams[track.streamIndex_]->duration == int64_t(UINT32_MAX) && claimsNoLength(track);
    });
    const std::vector<ff::StreamExtent> extents =
        ff::measureStreamExtents(ctx, fileStamp_.size, mustRead || unclaimed);
    // A movie's track of which FFmpeg's index, as the file opened, places a sample (partly) past the end of
    // the file. FFmpeg builds it from the sample tables, and from every fragment at the top of the file: it
    // stops walking the top early only where a fragment index (or the last box) ends exactly at the end of
    // the file, which a file cut short does not.
    const auto lacksSamples = [&](const AssetTrack& track) {
        return isMovie && extents.at(size_t(track.streamIndex_)).indexedPacketMissing;
    };
    if (std::any_of(tracks_.begin(), tracks_.end(), lacksSamples)) cutShort_ = true;
    // An MPEG-4 track whose own sample table lists no sample, and that no fragment of the file names, was
    // made empty (the length it is given is then the file's); one whose table FFmpeg could not read, or
    // whose fragments it could not, holds nothing by damage. In a movie of fragments cut short the
    // fragments lost with the end may have named it, so there it counts as lost. The index is read only for
    // a track that holds nothing.
    const bool movieCutShort = cutShort_;
    const auto madeEmpty = [&](const AssetTrack& track) {
        AVStream* stream = ctx->streams[track.streamIndex_];
        if (!isMovie || avformat_index_get_entries_count(stream) > 0) return false;
        if (!movieIndex) movieIndex = ff::readMovieIndex(path_);
        const auto* listed = movieIndex->trackOf(unsigned(track.streamIndex_), stream->id);
        return listed && listed->listsNoSample && !movieIndex->fragmentsMayName(listed->id) &&
               !(movieIndex->inFragments && movieCutShort);
    };
    QList<AssetTrack> kept, lost;
    std::vector<std::optional<Time>> dataEnds;  // of each kept track, from its start; none when unknown
    for (AssetTrack& track : tracks_) {
        const ff::StreamExtent& extent = extents.at(size_t(track.streamIndex_));
        const Time start = track.timeRange_.start;
        const Time claimed = track.timeRange_.duration;
        std::optional<Time> dataEnd;
        if (extent.known) {
            const Time real =
                extent.hasData
                    ? Time::maximum(
                          Time::zero(),
                          ff::fromStreamTs(extent.end, ctx->streams[track.streamIndex_]->time_base) - start)
                    : Time::zero();
            // Nothing of it in the file (or only a coder's priming, which plays for no time): a track the
            // header gives a length was cut off; an empty one, or one made empty, is just left out.
            if (!(real > Time::zero())) {
                if (claimed > Time::zero() && !guessed && !madeEmpty(track)) lost.append(track);
                continue;
            }
            if (!guessed && claimed > real + kDurationSlack && !claimsNoLength(track)) cutShort_ = true;
            dataEnd = real;
        }
        kept.append(track);
        dataEnds.push_back(dataEnd);
    }
    // A claim a little past the data stands (an MP3's encoder delay, rounding), but not in a file cut short:
    // there every track ends where its data does. A missing, guessed or unknown claim, or one well past the
    // data, gives way to the data's end.
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const std::optional<Time>& real = dataEnds[size_t(i)];
        const Time claimed = kept[i].timeRange_.duration;
        if (real && (guessed || (cutShort_ && claimed > *real) ||
                     !(claimed > Time::zero() && claimed <= *real + kDurationSlack)))
            kept[i].timeRange_ = TimeRange::make(kept[i].timeRange_.start, *real);
    }
    tracks_ = kept;
    return lost;
}

}  // namespace media
