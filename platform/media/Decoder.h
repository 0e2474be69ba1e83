// media::Decoder — the demuxer and codec of one track of one file, the common part of VideoDecoder and
// AudioDecoder. Each decoder opens the file for itself, so its reading position belongs to it alone; it
// is used by one thread at a time (whoever checked it out of the DecoderPool).
#pragma once

#include "platform/core/Error.h"
#include "platform/media/AnimatedPictureTiming.h"
#include "platform/media/Asset.h"
#include "platform/media/FFmpegPtr.h"
#include "platform/media/FFmpegTime.h"
#include "platform/media/Time.h"

#include <QString>

namespace media {

class Decoder {
public:
    enum class Kind { Video, Audio };

    virtual ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    Kind kind() const { return kind_; }
    const QString& path() const { return path_; }
    int streamIndex() const { return streamIndex_; }
    // The file as it was when the decoder opened it.
    const FileStamp& fileStamp() const { return stamp_; }
    // Where the next sequential read would start (used by the pool to hand a reader the decoder
    // nearest to where it wants to read); invalid before the first read.
    virtual Time position() const = 0;

    // Test hook: the threads each video decoder opened from now on decodes with (0: as many as the machine
    // suits, up to 4). FFmpeg tells of a damaged packet from a different call with one thread than with
    // several.
    static void setVideoThreadCountForTesting(int count);

protected:
    explicit Decoder(Kind kind) : kind_(kind) {}

    // Opens `path` and the decoder of stream `streamIndex`, which must be of this decoder's kind. Times in
    // and out are the asset's: time 0 is the stream time `origin` (AssetTrack::timeOrigin).
    core::Error openStream(const QString& path, int streamIndex, const Time& origin = Time::zero());

    // The asset's time 0 in the stream's time; the stream time stamp at or before the asset time `t`; the
    // asset time of a stream time stamp.
    const Time& timeOrigin() const { return origin_; }
    int64_t streamTsOf(const Time& t) const {
        return ff::toStreamTs(originIsZero_ || !t.isNumeric() ? t : t + origin_, stream_->time_base);
    }
    Time assetTimeOf(int64_t ts) const {
        const Time t = ff::fromStreamTs(ts, stream_->time_base);
        return originIsZero_ || !t.isNumeric() ? t : t - origin_;
    }

    enum class Received { Frame, End, Failed };
    // The next decoded frame of the stream into `frame`; End after the last one. A corrupt packet loses
    // its own frame only: decoding goes on. In a video the first such failure comes back as Failed (with
    // a FramesLost `error`) in place of End, after every frame that could be decoded, whichever FFmpeg
    // call reported it; a sound goes on without it. Failed at once, with DecodeStopped, when decoding keeps
    // failing.
    Received receiveFrame(AVFrame* frame, core::Error& error);
    // Seeks to the key frame at or before `ts` (stream time base) and flushes the codec. A format that
    // cannot seek is read again from its start instead (reading forward then reaches `ts`); before anything
    // was read, a time at or before the first packet needs no seek at all.
    bool seekStream(int64_t ts);
    // The earliest time stamp of the stream's packets. It can lie before the stream's start time: the
    // priming packet of an AAC track has a negative time, and a seek to the start must include it so the
    // decoder trims the priming as the edit list says.
    int64_t firstTimestamp() const;

    // While set (stream time base), packets whose frame ends at or before `ts` go to the codec with
    // non-reference frames discarded: such frames are neither shown nor needed to decode others. Only
    // codecs known to drop those frames whole take it (H.264, HEVC). AV_NOPTS_VALUE decodes every frame.
    void setSkipNonReferenceBefore(int64_t ts);
    // The latest presentation time of a packet sent while skipping could apply (AV_NOPTS_VALUE when none
    // since the last setSkipNonReferenceBefore): a frame shown at or before it may have been discarded.
    int64_t latestSkippablePts() const { return latestSkippablePts_; }

    AVStream* stream() const { return stream_; }
    AVCodecContext* codec() const { return codec_.get(); }
    // Whether the frames' times are the program's own (an animated picture's, laid end to end as read).
    bool keepsOwnClock() const { return clock_.isActive(); }

private:
    // Opens the file and finds our stream, reading from its start; the codec is left as it is.
    core::Error openInput();
    // Opens the file again so that reading starts over; false when it cannot be opened any more.
    bool rewind();
    // Counts a packet that failed to decode with `rc` among `failures` in a row, and keeps a video's first
    // for the end; true (with a DecodeStopped `error`) when there have been too many to go on.
    bool packetFailed(int rc, int& failures, core::Error& error);

    Kind kind_;
    QString path_;
    int streamIndex_ = -1;
    Time origin_ = Time::zero();
    bool originIsZero_ = true;
    FileStamp stamp_;
    ff::InputContextPtr input_;
    ff::CodecContextPtr codec_;
    ff::PacketPtr packet_;
    AnimatedPictureTiming::FrameClock clock_;  // re-times an animated picture's frames as they are read
    AVStream* stream_ = nullptr;
    bool inputEnded_ = false;
    bool atStart_ = true;  // no packet read since the file was opened
    int64_t skipNonReferenceBefore_ = AV_NOPTS_VALUE;
    int64_t latestSkippablePts_ = AV_NOPTS_VALUE;
    core::Error deferredError_;  // a packet that failed to decode, reported at the end of the stream
};

}  // namespace media
