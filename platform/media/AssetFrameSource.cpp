/*
 * Serves one media file as a source of pictures and samples. The constructor settles which tracks
 * are used and the methods answer from that choice: without a video track a picture request is an
 * error, without an audio track a sample request gives silence. A decoder is checked out at the
 * first request that needs it and kept in its lease, so later requests continue on the same one.
 * Pictures are decoded, then turned upright, then fitted, in that order, because the fit depends
 * on the turned shape.
 */
#include "platform/media/AssetFrameSource.h"

#include "platform/media/AssetError.h"

#include <QPainter>

#include <cstring>

namespace media {

AssetFrameSource::AssetFrameSource(std::shared_ptr<const Asset> asset) : asset_(std::move(asset)) {
    if (!asset_) return;
    const QList<AssetTrack> video = asset_->tracksWithMediaType(MediaType::Video);
    const QList<AssetTrack> audio = asset_->tracksWithMediaType(MediaType::Audio);
    if (!video.isEmpty()) video_ = video.first();
    if (!audio.isEmpty()) audio_ = audio.first();
}

bool AssetFrameSource::hasVideo() const { return video_.has_value(); }
bool AssetFrameSource::hasAudio() const { return audio_.has_value(); }
Time AssetFrameSource::duration() const { return asset_ ? asset_->duration() : Time::zero(); }

Time AssetFrameSource::frameDuration() const {
    if (!video_ || video_->nominalFrameRate() <= 0) return Time::invalid();
    // Whole frame rates stay exact (1/30); others are rounded to the system timescale.
    const double rate = video_->nominalFrameRate();
    if (std::abs(rate - std::round(rate)) < 1e-6) return Time::make(1, int32_t(std::lround(rate)));
    return Time::makeWithSeconds(1.0 / rate, kDefaultTimescale);
}

QSize AssetFrameSource::renderSize() const {
    if (!video_) return QSize();
    // A quarter turn swaps the sides: a natural size of 1920x1080 becomes 1080x1920 here, the
    // shape videoFrameAt has after its own turn.
    return video_->preferredTransform().mapRect(QRect(QPoint(0, 0), video_->naturalSize())).size();
}

ColorTags AssetFrameSource::colorTags() const { return video_ ? video_->colorTags() : ColorTags{}; }

FrameSource::Picture AssetFrameSource::videoFrameAt(const Time& time, const QSize& size) {
    if (!video_) return {{}, makeAssetError(AssetError::NoTrack, QStringLiteral("The file has no video."))};
    if (!videoDecoder_) {
        auto checkout = DecoderPool::shared().checkOutVideo(*video_, time);
        if (!checkout.decoder) return {{}, checkout.error};
        videoDecoder_ = std::move(checkout.decoder);
    }
    VideoDecoder::Result frame = videoDecoder_->frameAt(time);
    // Past the last frame that decodes (the last packets are damaged, or the pictures stop short of the
    // file's length) the picture holds that frame, as a composition's does; decoding that gave up fails.
    if (frame.frame.isNull() && VideoDecoder::endsTheFrames(frame.error)) {
        // When no last frame can be had either, the first error stays in place and is returned
        // below.
        VideoDecoder::Result last = videoDecoder_->lastFrame();
        if (!last.frame.isNull()) frame = std::move(last);
    }
    if (!frame.error.isNull()) return {{}, frame.error};
    QImage upright = frame.frame.image;
    if (!video_->preferredTransform().isIdentity()) upright = upright.transformed(video_->preferredTransform());
    if (upright.size() == size) return {upright, {}};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Keeps the aspect ratio and centres the picture: 640x480 into 1920x1080 becomes 1440x1080,
    // with 240 black columns on each side.
    const QSize fitted = upright.size().scaled(size, Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted),
                      upright);
    return {out, {}};
}

core::Error AssetFrameSource::audioSamples(const Time& start, int frameCount, const AudioFormat& format, float* out) {
    if (!audio_) {
        std::memset(out, 0, size_t(std::max(0, frameCount)) * format.bytesPerFrame());
        return {};
    }
    if (!audioDecoder_) {
        auto checkout = DecoderPool::shared().checkOutAudio(*audio_, format, start);
        if (!checkout.decoder) return checkout.error;
        audioDecoder_ = std::move(checkout.decoder);
    }
    // Done only on a real change, since setOutputFormat throws away the buffered samples and makes
    // the next read seek.
    if (audioDecoder_->outputFormat() != format) audioDecoder_->setOutputFormat(format);
    return audioDecoder_->read(start, frameCount, out);
}

}  // namespace media
