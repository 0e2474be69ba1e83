#include "platform/media/VideoDecoder.h"

#include "platform/media/AssetError.h"
#include "platform/media/FFmpegTime.h"
#include "platform/media/PixelAspect.h"

#include <atomic>
#include <cmath>
#include <utility>

namespace media {

namespace {
// Without an index to find key frames, decoding forward up to this far is taken to be cheaper than a seek.
constexpr double kForwardDecodeSeconds = 2.0;
// Seeks further back, after one that landed later than the time asked, before the frame it landed on is
// taken as the nearest there is. Each goes back twice as far as the one before: 255 frames in all. A seek
// costs one frame's decoding; only the last one is decoded on to the time.
constexpr int kSeeksBack = 8;
// The start (in microseconds of asset time) of the frame whose conversion fails, for tests; none when
// INT64_MIN.
std::atomic<int64_t> failingConversionForTesting{INT64_MIN};
}  // namespace

void VideoDecoder::setFailingConversionForTesting(const Time& frameStart) {
    failingConversionForTesting.store(frameStart.isNumeric() ? std::llround(frameStart.seconds() * 1e6)
                                                             : INT64_MIN);
}

VideoDecoder::Opened VideoDecoder::open(const QString& path, int streamIndex, const Time& origin) {
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder);
    core::Error error = decoder->openStream(path, streamIndex, origin);
    if (!error.isNull()) return {nullptr, error};
    const AVCodecParameters* par = decoder->stream()->codecpar;
    decoder->tags_ = ColorTags{int(par->color_space), int(par->color_range), int(par->color_primaries),
                               int(par->color_trc)};
    // A picture format's interlacing (a PNG's Adam7) is an order of storing rows, not fields in time.
    decoder->deinterlaces_ = par->codec_id != AV_CODEC_ID_PNG && par->codec_id != AV_CODEC_ID_APNG;
    decoder->deinterlacer_ = Deinterlacer(decoder->stream()->time_base);
    // The frames' grid starts where the asset's time does, as the times asked for do: the stream's own
    // first stamp may be rounded itself.
    const AVStream* stream = decoder->stream();
    const AVRational rate = stream->r_frame_rate.num > 0 ? stream->r_frame_rate : stream->avg_frame_rate;
    decoder->starts_ = decoder->keepsOwnClock() ? ff::FrameStarts::exact()
                                                : ff::FrameStarts::onGrid(stream->time_base, rate,
                                                                          decoder->streamTsOf(Time::zero()));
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
        if (receivePicture(into.frame.get(), error) != Received::Frame) return false;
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

Decoder::Received VideoDecoder::receivePicture(AVFrame* frame, core::Error& error) {
    for (;;) {
        if (deinterlacer_.pull(frame)) return Received::Frame;
        if (ending_) {
            // The stream's end (or its failure) comes after the frames the filter held.
            const Received ending = *ending_;
            error = std::exchange(endingError_, core::Error());
            ending_.reset();
            return ending;
        }
        const Received got = receiveFrame(frame, error);
        if (got == Received::Frame) {
            if (!deinterlacer_.engaged() && !(deinterlaces_ && Deinterlacer::isInterlaced(frame))) return got;
            interlacedSeen_ = true;
            if (frame->best_effort_timestamp != AV_NOPTS_VALUE) frame->pts = frame->best_effort_timestamp;
            deinterlacer_.push(frame);
            continue;
        }
        if (!deinterlacer_.engaged() || deinterlacer_.finished()) return got;
        deinterlacer_.finish();
        ending_ = got;
        endingError_ = std::exchange(error, core::Error());
    }
}

void VideoDecoder::seekTo(int64_t ts) {
    seekStream(ts);
    deinterlacer_.reset();
    ending_.reset();
    endingError_ = core::Error();
}

bool VideoDecoder::fillNext() {
    if (next_.valid || ended_) return next_.valid;
    if (!decodeInto(next_, endError_)) ended_ = true;
    return next_.valid;
}

core::Error VideoDecoder::afterTheEnd(const QString& noFrame) const {
    return endError_.isNull() ? makeAssetError(AssetError::NoSuchTime, noFrame) : endError_;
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
    if (const int64_t failing = failingConversionForTesting.load();
        failing != INT64_MIN && std::llround(assetTimeOf(current_.pts).seconds() * 1e6) == failing)
        current_.image = QImage();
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
    // A deinterlaced frame is made with the frames either side of it, so those are decoded as well.
    setSkipNonReferenceBefore(interlacedSeen_ ? ts - 2 * frameDurationTs(current_) : ts);
    bool landed = landOn(ts, false, error);
    if (landed && latestSkippablePts() != AV_NOPTS_VALUE && latestSkippablePts() > current_.pts) {
        setSkipNonReferenceBefore(AV_NOPTS_VALUE);
        landed = landOn(ts, true, error);
    }
    setSkipNonReferenceBefore(AV_NOPTS_VALUE);
    if (!landed) return {{}, error};
    if (!next_.valid && ts >= current_.pts + frameDurationTs(current_))
        return {
            {},
            afterTheEnd(QStringLiteral("No frame at %1 s: the video ends before it.").arg(time.seconds()))};
    return deliver(size);
}

bool VideoDecoder::landOn(int64_t ts, bool reseek, core::Error& error) {
    if (reseek || seekNeededFor(ts)) {
        int64_t target = ts;
        for (int seeksBack = 0;; ++seeksBack) {
            if (!seekAndDecode(target, error)) return false;
            // A seek finds the key frame at or before the time, but the frames shown before that key frame
            // (the leading B-frames of an open GOP) need the GOP before it and cannot be decoded from there,
            // and a format that seeks by bytes (MPEG-TS) can land past the time: the first frame then lies
            // after the time asked. From further back the frames up to it decode.
            const bool late = !starts_.startedBy(current_.pts, ts) && current_.pts > stream()->start_time;
            if (!late || target <= firstTimestamp() || seeksBack == kSeeksBack) break;
            const int64_t dts = current_.frame->pkt_dts;
            const int64_t landed = dts != AV_NOPTS_VALUE ? std::min(dts, current_.pts) : current_.pts;
            target = std::min(target, landed) - (frameDurationTs(current_) << seeksBack);
        }
    }
    // Where the frames end (a decoding failure among them) is told only to a caller asking past them.
    while (fillNext() && starts_.startedBy(next_.pts, ts)) advance();
    return true;
}

bool VideoDecoder::seekAndDecode(int64_t ts, core::Error& error) {
    seekTo(ts);
    current_.valid = next_.valid = false;
    current_.image = next_.image = QImage();
    ended_ = false;
    endError_ = core::Error();
    lastPts_ = AV_NOPTS_VALUE;
    if (decodeInto(current_, error)) return true;
    if (!error.isNull()) return false;
    // Seeking landed past the last frame (a time beyond the end): try once from the start.
    seekTo(firstTimestamp());
    if (decodeInto(current_, error)) return true;
    if (error.isNull())
        error = makeAssetError(AssetError::DecodeFailed, QStringLiteral("The video track has no frames."));
    return false;
}

VideoDecoder::Result VideoDecoder::lastFrame(const QSize& size) {
    if (!current_.valid || next_.valid || !ended_)
        return {{},
                makeAssetError(AssetError::NoSuchTime,
                               QStringLiteral("The video has not been read to its end."))};
    return deliver(size);
}

bool VideoDecoder::endsTheFrames(const core::Error& error) {
    return error.domain == QLatin1String(assetErrorDomain()) &&
           (error.code == int(AssetError::NoSuchTime) || error.code == int(AssetError::FramesLost));
}

VideoDecoder::Result VideoDecoder::nextFrame() {
    core::Error error;
    if (!current_.valid) {
        seekTo(firstTimestamp());
        ended_ = false;
        endError_ = core::Error();
        lastPts_ = AV_NOPTS_VALUE;
        if (!decodeInto(current_, error))
            return {{}, error.isNull() ? makeAssetError(AssetError::NoSuchTime, QStringLiteral("The video track has no frames."))
                                       : error};
        return deliver();
    }
    if (!fillNext()) return {{}, afterTheEnd(QStringLiteral("No frame after the last one."))};
    advance();
    return deliver();
}

}  // namespace media
