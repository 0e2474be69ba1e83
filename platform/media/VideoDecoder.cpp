#include "platform/media/VideoDecoder.h"

#include "platform/media/AssetError.h"
#include "platform/media/FFmpegTime.h"
#include "platform/media/PixelAspect.h"

namespace media {

namespace {
// Without an index to find key frames, decoding forward up to this far is taken to be cheaper than a seek.
constexpr double kForwardDecodeSeconds = 2.0;
}  // namespace

VideoDecoder::Opened VideoDecoder::open(const QString& path, int streamIndex, const Time& origin) {
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder);
    core::Error error = decoder->openStream(path, streamIndex, origin);
    if (!error.isNull()) return {nullptr, error};
    const AVCodecParameters* par = decoder->stream()->codecpar;
    decoder->tags_ = ColorTags{int(par->color_space), int(par->color_range), int(par->color_primaries),
                               int(par->color_trc)};
    return {std::move(decoder), {}};
}

Time VideoDecoder::position() const {
    if (!current_.valid) return Time::invalid();
    return assetTimeOf(current_.pts + frameDurationTs(current_));
}

int64_t VideoDecoder::frameDurationTs(const Held& held) const {
    if (next_.valid && &held == &current_ && next_.pts > current_.pts) return next_.pts - current_.pts;
    if (held.frame && held.frame->pkt_duration > 0) return held.frame->pkt_duration;
    AVRational rate = stream()->avg_frame_rate.num > 0 ? stream()->avg_frame_rate : stream()->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = AVRational{30, 1};
    return std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), stream()->time_base));
}

bool VideoDecoder::decodeInto(Held& into, core::Error& error) {
    if (!into.frame) into.frame = ff::makeFrame();
    av_frame_unref(into.frame.get());
    into.image = QImage();
    into.valid = false;
    int64_t pts = AV_NOPTS_VALUE;
    for (;;) {
        if (receiveFrame(into.frame.get(), error) != Received::Frame) return false;
        pts = into.frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) pts = into.frame->pts;
        if (pts == AV_NOPTS_VALUE) pts = lastPts_ == AV_NOPTS_VALUE ? 0 : lastPts_ + frameDurationTs(into);
        // Frames only ever move forward: one that would be shown at or before the frame decoded last (an
        // edit list that jumps back into the media, damaged time stamps) is left out.
        if (lastPts_ == AV_NOPTS_VALUE || pts > lastPts_) break;
        av_frame_unref(into.frame.get());
    }
    into.pts = pts;
    into.valid = true;
    lastPts_ = pts;
    return true;
}

bool VideoDecoder::fillNext(core::Error& error) {
    if (next_.valid || ended_) return next_.valid;
    if (!decodeInto(next_, error)) ended_ = true;
    return next_.valid;
}

void VideoDecoder::advance() {
    std::swap(current_, next_);
    next_.valid = false;
    next_.image = QImage();
    if (next_.frame) av_frame_unref(next_.frame.get());
}

bool VideoDecoder::seekNeededFor(int64_t ts) const {
    if (!current_.valid || ts < current_.pts) return true;
    // A key frame after the current frame and at or before the target: starting there skips decoding.
    if (const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(stream(), ts, AVSEEK_FLAG_BACKWARD))
        return key->timestamp > (next_.valid ? next_.pts : current_.pts);
    return ts - current_.pts > av_rescale_q(int64_t(kForwardDecodeSeconds * 1000), AVRational{1, 1000}, stream()->time_base);
}

bool VideoDecoder::readsOnTo(const Time& time) const {
    return time.isNumeric() && !seekNeededFor(streamTsOf(time));
}

QSize VideoDecoder::pictureSize() const {
    return ff::displaySize(QSize(stream()->codecpar->width, stream()->codecpar->height), stream());
}

VideoDecoder::Result VideoDecoder::deliver(const QSize& size) {
    // Pictures with non-square pixels come out in the shape they are shown in.
    const QSize natural = ff::displaySize(QSize(current_.frame->width, current_.frame->height), stream());
    // Only ever scaled down: a larger picture is no better made here than by whoever draws it.
    const QSize out = size.isEmpty() || size.width() > natural.width() || size.height() > natural.height()
                          ? natural
                          : size;
    if (current_.image.isNull() || current_.image.size() != out)
        current_.image = converter_.convert(current_.frame.get(), tags_, out);
    if (current_.image.isNull())
        return {{}, makeAssetError(AssetError::DecodeFailed, QStringLiteral("Cannot convert the decoded picture."))};
    const AVRational tb = stream()->time_base;
    VideoFrame frame;
    frame.image = current_.image;
    frame.time = assetTimeOf(current_.pts);
    frame.duration = ff::fromStreamTs(frameDurationTs(current_), tb);
    return {frame, {}};
}

VideoDecoder::Result VideoDecoder::frameAt(const Time& time, const QSize& size) {
    if (!time.isNumeric())
        return {{}, makeAssetError(AssetError::NoSuchTime, QStringLiteral("No frame at a time that is not a number."))};
    const int64_t ts = streamTsOf(time);
    core::Error error;
    // Frames that end before the target and that no other frame refers to are not decoded on the way.
    // Timestamps that do not follow the packet durations can make that drop the very frame shown at the
    // target: then the way is decoded again, whole.
    setSkipNonReferenceBefore(ts);
    bool landed = landOn(ts, false, error);
    if (landed && latestSkippablePts() != AV_NOPTS_VALUE && latestSkippablePts() > current_.pts) {
        setSkipNonReferenceBefore(AV_NOPTS_VALUE);
        landed = landOn(ts, true, error);
    }
    setSkipNonReferenceBefore(AV_NOPTS_VALUE);
    if (!landed) return {{}, error};
    if (!next_.valid && ts >= current_.pts + frameDurationTs(current_))
        return {{}, makeAssetError(AssetError::NoSuchTime, QStringLiteral("No frame at %1 s: the video ends before it.")
                                                               .arg(time.seconds()))};
    return deliver(size);
}

bool VideoDecoder::landOn(int64_t ts, bool reseek, core::Error& error) {
    if (reseek || seekNeededFor(ts)) {
        seekStream(ts);
        current_.valid = next_.valid = false;
        current_.image = next_.image = QImage();
        ended_ = false;
        lastPts_ = AV_NOPTS_VALUE;
        if (!decodeInto(current_, error)) {
            if (!error.isNull()) return false;
            // Seeking landed past the last frame (a time beyond the end): try once from the start.
            seekStream(firstTimestamp());
            if (!decodeInto(current_, error)) {
                if (error.isNull())
                    error = makeAssetError(AssetError::DecodeFailed, QStringLiteral("The video track has no frames."));
                return false;
            }
        }
    }
    while (fillNext(error) && next_.pts <= ts) advance();
    return error.isNull();
}

VideoDecoder::Result VideoDecoder::nextFrame() {
    core::Error error;
    if (!current_.valid) {
        seekStream(firstTimestamp());
        ended_ = false;
        lastPts_ = AV_NOPTS_VALUE;
        if (!decodeInto(current_, error))
            return {{}, error.isNull() ? makeAssetError(AssetError::NoSuchTime, QStringLiteral("The video track has no frames."))
                                       : error};
        return deliver();
    }
    if (!fillNext(error))
        return {{}, error.isNull() ? makeAssetError(AssetError::NoSuchTime, QStringLiteral("No frame after the last one."))
                                   : error};
    advance();
    return deliver();
}

}  // namespace media
