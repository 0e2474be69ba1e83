/*
 * Turns the packets of one audio stream into samples at exact output positions. A read becomes a
 * range of output sample indices; readFrames seeks if the range is out of reach, calls decodeMore
 * until the buffer covers it, and copies the overlap out. decodeMore takes one decoded frame and
 * appendConverted resamples it onto the end of the buffer. Positions are counted at the output
 * rate from the asset's time 0, so the stream's own time stamps are shifted by originFrames_ on
 * the way in and out. bufferStart_ and bufferHead_ must move together, as both name the first
 * buffered sample.
 */
#include "platform/media/AudioDecoder.h"

#include "platform/media/AssetError.h"
#include "platform/media/FFmpegTime.h"

#include <cstring>


namespace media {

namespace {
// How far ahead of the buffered position a read may lie and still be reached by decoding forward.
constexpr int64_t kForwardSeconds = 2;
// Decoding restarts this far before a sought time, so codecs with overlapping frames (AAC, MP3) have
// settled by the time the wanted samples come out.
constexpr double kPrerollSeconds = 0.2;
}  // namespace

AudioDecoder::Opened AudioDecoder::open(const QString& path, int streamIndex, const AudioFormat& format,
                                       const Time& origin) {
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder);
    core::Error error = decoder->openStream(path, streamIndex, origin);
    if (!error.isNull()) return {nullptr, error};
    decoder->setOutputFormat(format);
    decoder->frame_ = ff::makeFrame();
    return {std::move(decoder), {}};
}

// Buffered samples, positions and the origin are all counted in the old format, so they are
// discarded or worked out again; nextRead_ at -1 makes the next read seek. Rate and channels are
// held to at least 1 because bufferedFrames divides by the frame size and the rescaling by the
// rate.
void AudioDecoder::setOutputFormat(const AudioFormat& format) {
    format_ = format;
    format_.sampleRate = std::max(1, format_.sampleRate);
    format_.channels = std::max(1, format_.channels);
    originFrames_ = timeOrigin().convertScale(format_.sampleRate, RoundingMethod::RoundHalfAwayFromZero).value;
    resampler_.reset();
    buffer_.clear();
    bufferHead_ = 0;
    bufferStart_ = -1;
    nextRead_ = -1;
    ended_ = false;
}

Time AudioDecoder::position() const {
    if (nextRead_ < 0) return Time::invalid();
    return Time::make(nextRead_, format_.sampleRate);
}

core::Error AudioDecoder::read(const Time& start, int frameCount, void* out) {
    if (!start.isNumeric()) {
        std::memset(out, 0, size_t(std::max(0, frameCount)) * format_.bytesPerFrame());
        return makeAssetError(AssetError::NoSuchTime, QStringLiteral("No samples at a time that is not a number."));
    }
    // Rounds to the nearest sample, halves away from zero: 1/24 s at 44100 Hz is 1837.5 and
    // becomes 1838.
    const int64_t frame = av_rescale_rnd(start.value, format_.sampleRate, start.timescale, AV_ROUND_NEAR_INF);
    return readFrames(frame, frameCount, out);
}

void AudioDecoder::seekTo(int64_t frame) {
    const AVRational tb = stream()->time_base;
    // The origin is added back because the stream is sought in its own time stamps. With a time
    // base of 1/44100, origin 0 and output at 44100 Hz, frame 88200 gives 88200 - 8820 = 79380,
    // which is 0.2 s early.
    int64_t ts = av_rescale_q(frame + originFrames_, AVRational{1, format_.sampleRate}, tb) -
                 av_rescale_q(int64_t(kPrerollSeconds * 1000), AVRational{1, 1000}, tb);
    seekStream(std::max(ts, firstTimestamp()));
    // The resampler still holds samples from before the jump, which would otherwise come out in
    // front of the new ones.
    resampler_.reset();
    buffer_.clear();
    bufferHead_ = 0;
    // Leaves the position open until decodeMore reads it from the first frame that arrives, as a
    // seek may land earlier than asked.
    bufferStart_ = -1;
    ended_ = false;
}

// Forgets samples from the front of the buffer, at most as many as it holds. Zero or a negative
// count does nothing, which readFrames relies on when there is less behind than it wants to keep.
void AudioDecoder::drop(int64_t frames) {
    const int64_t n = std::min(frames, bufferedFrames());
    if (n <= 0) return;
    bufferHead_ += size_t(n) * format_.bytesPerFrame();
    bufferStart_ += n;
    // Compact once the consumed part outweighs what is left.
    if (bufferHead_ > buffer_.size() / 2) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + ptrdiff_t(bufferHead_));
        bufferHead_ = 0;
    }
}

// Resamples a frame onto the end of the buffer; null drains what the resampler holds back. The
// resampler is built at the first frame and again whenever the input's rate, sample format or
// channel layout changes.
bool AudioDecoder::appendConverted(const AVFrame* frame) {
    if (frame && (!resampler_ || frame->sample_rate != inRate_ || frame->format != inFormat_ ||
                  av_channel_layout_compare(&frame->ch_layout, &inLayout_) != 0)) {
        // Zeroed first: av_channel_layout_copy frees what its destination holds.
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, format_.channels);
        AVChannelLayout inLayout{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&inLayout, std::max(1, frame->ch_layout.nb_channels));
        else
            av_channel_layout_copy(&inLayout, &frame->ch_layout);
        SwrContext* raw = nullptr;
        const AVSampleFormat outFormat = format_.sampleType == AudioFormat::SampleType::Float32 ? AV_SAMPLE_FMT_FLT
                                                                                                : AV_SAMPLE_FMT_S16;
        int rc = swr_alloc_set_opts2(&raw, &outLayout, outFormat, format_.sampleRate, &inLayout,
                                     AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        // Mono goes to every output channel at full level (the default would lower it by 3 dB).
        if (rc >= 0 && inLayout.nb_channels == 1) {
            // One row per output channel with a single input column. The matrix has to be set
            // before swr_init, which fixes the mix.
            const std::vector<double> everyChannel(size_t(format_.channels), 1.0);
            swr_set_matrix(raw, everyChannel.data(), 1);
        }
        av_channel_layout_uninit(&outLayout);
        av_channel_layout_uninit(&inLayout);
        resampler_.reset(raw);
        if (rc < 0 || swr_init(raw) < 0) {
            resampler_.reset();
            return false;
        }
        av_channel_layout_uninit(&inLayout_);
        // Remembers the frame's own layout, not the default put in its place above; otherwise a
        // stream with an unspecified layout would differ from it at each frame and rebuild the
        // resampler.
        av_channel_layout_copy(&inLayout_, &frame->ch_layout);
        inRate_ = frame->sample_rate;
        inFormat_ = frame->format;
    }
    if (!resampler_) return frame == nullptr;
    const int inSamples = frame ? frame->nb_samples : 0;
    // This is an upper bound, so the buffer grows by it first and is cut back to what was really
    // produced; a failed conversion leaves the old size.
    const int capacity = swr_get_out_samples(resampler_.get(), inSamples);
    if (capacity <= 0) return true;
    const size_t oldSize = buffer_.size();
    buffer_.resize(oldSize + size_t(capacity) * format_.bytesPerFrame());
    uint8_t* dst[1] = {buffer_.data() + oldSize};
    const int produced = swr_convert(resampler_.get(), dst, capacity,
                                     frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
    buffer_.resize(oldSize + size_t(std::max(0, produced)) * format_.bytesPerFrame());
    return produced >= 0;
}

bool AudioDecoder::decodeMore(core::Error& error) {
    if (ended_) return false;
    av_frame_unref(frame_.get());
    const Received got = receiveFrame(frame_.get(), error);
    if (got != Received::Frame) {
        appendConverted(nullptr);  // what the resampler still holds
        ended_ = true;
        return false;
    }
    // Only the first frame after a seek sets the position; later ones follow by the count of
    // samples produced. A time stamp of 48000 in 1/48000 s, with origin 0 and output at 44100 Hz,
    // starts the buffer at 44100.
    if (bufferStart_ < 0) {
        int64_t pts = frame_->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) pts = frame_->pts;
        if (pts == AV_NOPTS_VALUE) pts = 0;
        bufferStart_ = av_rescale_q_rnd(pts, stream()->time_base, AVRational{1, format_.sampleRate},
                                        AV_ROUND_NEAR_INF) -
                       originFrames_;
    }
    if (!appendConverted(frame_.get())) {
        error = makeAssetError(AssetError::DecodeFailed, QStringLiteral("Cannot resample the audio."));
        ended_ = true;
        return false;
    }
    return true;
}

// The output starts as silence and only the part the buffer covers is written over it, so a range
// before the first or past the last sample needs no case of its own.
core::Error AudioDecoder::readFrames(int64_t startFrame, int frameCount, void* out) {
    const int bpf = format_.bytesPerFrame();
    auto* dst = static_cast<uint8_t*>(out);
    std::memset(dst, 0, size_t(std::max(0, frameCount)) * bpf);
    if (frameCount <= 0) return {};

    // Reads continue where the last one ended. A read that starts a little earlier (spans rounded from
    // another timescale may overlap by a sample or two) is served from the samples kept behind; a jump
    // further back, or far ahead, repositions.
    const int64_t keepBehind = format_.sampleRate / 4;
    const bool behindKept = bufferStart_ >= 0 && startFrame >= bufferStart_;
    // With nextRead_ at 44100 and a rate of 44100, a start of 44098 is served from the kept
    // samples if they reach back that far, 132300 is still reached by decoding forward, and 132301
    // seeks.
    if (nextRead_ < 0 || (startFrame < nextRead_ && !behindKept) ||
        startFrame > nextRead_ + kForwardSeconds * format_.sampleRate)
        seekTo(startFrame);

    core::Error error;
    const int64_t endFrame = startFrame + frameCount;
    while ((bufferStart_ < 0 || bufferStart_ + bufferedFrames() < endFrame) && decodeMore(error)) {
        // Keep only what this and later reads need, so a long forward skip does not pile up.
        if (bufferStart_ >= 0 && bufferStart_ < startFrame - keepBehind) drop(startFrame - keepBehind - bufferStart_);
    }
    if (bufferStart_ >= 0) {
        // Copies the overlap of the request and the buffer: for a request from 0 and a buffer from
        // 100, the first 100 frames stay silent.
        const int64_t from = std::max(startFrame, bufferStart_);
        const int64_t to = std::min(endFrame, bufferStart_ + bufferedFrames());
        if (to > from)
            std::memcpy(dst + (from - startFrame) * bpf, buffer_.data() + bufferHead_ + (from - bufferStart_) * bpf,
                        size_t(to - from) * bpf);
        drop(endFrame - keepBehind - bufferStart_);
    }
    // Advances by the full count even past the end of the track, so further sequential reads give
    // silence without seeking again.
    nextRead_ = endFrame;
    if (!error.isNull()) std::memset(dst, 0, size_t(frameCount) * bpf);
    return error;
}

}  // namespace media
