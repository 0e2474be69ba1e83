// media::AudioDecoder — decodes one audio track of a file and resamples it (swresample) to interleaved
// samples in a requested format. Reads are addressed by time, sample-accurately: consecutive reads
// continue without re-seeking; a jump seeks a little before the time and decodes forward. Encoder
// priming (the silent lead-in that AAC encoders add) is trimmed through the container's edit list, so
// sample 0 is the first sample of the content. Checked out of the DecoderPool by one reader at a time
// and used on one thread at a time.
#pragma once

#include "platform/media/AudioDecoderFormat.h"
#include "platform/media/Decoder.h"

#include <memory>
#include <vector>

namespace media {

class AudioDecoder : public Decoder {
public:
    struct Opened {
        std::unique_ptr<AudioDecoder> decoder;  // null when `error` is set
        core::Error error;
    };
    // `origin`: where the asset's time 0 lies in the stream (AssetTrack::timeOrigin).
    static Opened open(const QString& path, int streamIndex, const AudioFormat& format = {},
                       const Time& origin = Time::zero());

    const AudioFormat& outputFormat() const { return format_; }
    // Changes the output format; the next read positions itself anew.
    void setOutputFormat(const AudioFormat& format);

    // Fills `frameCount` sample frames starting at `start` (track time) into `out`, interleaved in the
    // output format. Parts before the first or after the last sample are silence. Answers an error only
    // when the data cannot be decoded; `out` is then silence.
    core::Error read(const Time& start, int frameCount, void* out);
    // The same, starting at output sample index `startFrame` (start = startFrame / sampleRate).
    core::Error readFrames(int64_t startFrame, int frameCount, void* out);

    // Output sample index the next sequential read starts at, as a time.
    Time position() const override;

private:
    AudioDecoder() : Decoder(Kind::Audio) {}

    void seekTo(int64_t frame);
    // Decodes one more packet's worth of samples into the buffer; false at the end.
    bool decodeMore(core::Error& error);
    bool appendConverted(const AVFrame* frame);
    void drop(int64_t frames);
    int64_t bufferedFrames() const { return int64_t(buffer_.size() - bufferHead_) / format_.bytesPerFrame(); }

    AudioFormat format_;
    ff::SwrPtr resampler_;
    AVChannelLayout inLayout_{};
    int inRate_ = 0, inFormat_ = -1;
    ff::FramePtr frame_;
    std::vector<uint8_t> buffer_;  // resampled samples from bufferStart_ on, starting at bufferHead_
    size_t bufferHead_ = 0;
    int64_t bufferStart_ = -1;     // output sample index of the first buffered sample; -1 = not positioned
    int64_t nextRead_ = -1;
    int64_t originFrames_ = 0;     // timeOrigin() in output samples
    bool ended_ = false;
};

}  // namespace media
