#include "platform/media/Asset.h"

#include "platform/media/AssetError.h"
#include "platform/media/AssetPool.h"
#include "platform/media/FFmpegInput.h"
#include "platform/media/FFmpegTime.h"

extern "C" {
#include <libavutil/display.h>
}

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cmath>

namespace media {

namespace {

int clockwiseRotation(const AVStream* stream) {
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix) return 0;
    // FFmpeg answers the counter-clockwise angle; the display turns the picture the other way round.
    const double ccw = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(ccw)) return 0;
    const int quarter = int(std::lround(-ccw / 90.0));
    return ((quarter % 4) + 4) % 4 * 90;
}

QTransform transformForRotation(int rotation, QSize size) {
    const qreal w = size.width(), h = size.height();
    switch (rotation) {
    case 90: return QTransform(0, 1, -1, 0, h, 0);
    case 180: return QTransform(-1, 0, 0, -1, w, h);
    case 270: return QTransform(0, -1, 1, 0, 0, w);
    default: return QTransform();
    }
}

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

    Time longestEnd = Time::zero();
    bool anyPlayable = false;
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
        Time duration = st->duration != AV_NOPTS_VALUE && st->duration > 0 ? ff::fromStreamTs(st->duration, st->time_base)
                                                                            : Time::invalid();
        if (!duration.isNumeric() && ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
            duration = ff::fromAvTime(ctx->duration) - Time::maximum(start, Time::zero());
        if (!duration.isNumeric()) duration = Time::zero();
        track.timeRange_ = TimeRange::make(start, duration);

        track.dataRate_ = par->bit_rate > 0 ? double(par->bit_rate) : 0.0;
        if (track.mediaType_ == MediaType::Video) {
            track.naturalSize_ = QSize(par->width, par->height);
            track.rotation_ = clockwiseRotation(st);
            track.preferredTransform_ = transformForRotation(track.rotation_, track.naturalSize_);
            track.frameRate_ = rateOf(st->avg_frame_rate) > 0 ? rateOf(st->avg_frame_rate) : rateOf(st->r_frame_rate);
            if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0)
                track.minFrameDuration_ = Time::make(st->r_frame_rate.den, st->r_frame_rate.num);
            track.colorTags_ = ColorTags{int(par->color_space), int(par->color_range), int(par->color_primaries),
                                         int(par->color_trc)};
        } else {
            track.sampleRate_ = par->sample_rate;
            track.channels_ = par->ch_layout.nb_channels;
        }
        anyPlayable = anyPlayable || track.playable_;
        longestEnd = Time::maximum(longestEnd, track.timeRange_.end());
        tracks_.append(track);
    }
    // A lone stream without its own bit rate has the container's.
    if (tracks_.size() == 1 && tracks_[0].dataRate_ == 0 && ctx->bit_rate > 0) tracks_[0].dataRate_ = double(ctx->bit_rate);

    if (tracks_.isEmpty()) {
        error_ = makeAssetError(AssetError::NotMedia, QStringLiteral("\"%1\" holds no audio or video.").arg(info.fileName()));
        return;
    }
    if (!anyPlayable) {
        error_ = makeAssetError(AssetError::Unsupported,
                                QStringLiteral("The %1 data of \"%2\" cannot be decoded on this system.")
                                    .arg(tracks_[0].codecName_, info.fileName()));
        tracks_.clear();
        return;
    }
    duration_ = longestEnd > Time::zero() ? longestEnd
                                          : (ctx->duration > 0 ? ff::fromAvTime(ctx->duration) : Time::zero());
}

}  // namespace media
