// media::VideoDecoder — decodes one video track of a file to BGRA pictures (see VideoFrame.h) at the
// track's natural size, unrotated, with YUV to RGB following the stream's colour tags; frames the stream
// flags interlaced are deinterlaced first (Deinterlacer.h). Reading forward
// frame after frame never re-seeks; `frameAt` after a jump seeks to the key frame before the time and
// decodes forward to the frame shown at it, leaving out on the way the H.264 and HEVC frames that end
// before it and that no other frame refers to. Where the first frame decoded after the seek lies after the
// time (frames before a key frame that need the GOP before it, a format that seeks by bytes), it seeks
// further back, a few times at most, so that a seek gives the frame a straight read gives. The frames it
// hands on always move forward in time: a frame whose time would go back (an edit list that jumps back into
// the media) is left out. Checked out of the DecoderPool by one reader at a time and used on one thread at a
// time.
#pragma once

#include "platform/media/ColorConvert.h"
#include "platform/media/Decoder.h"
#include "platform/media/Deinterlacer.h"
#include "platform/media/FrameStarts.h"
#include "platform/media/VideoFrame.h"

#include <memory>
#include <optional>

namespace media {

class VideoDecoder : public Decoder {
public:
    struct Opened {
        std::unique_ptr<VideoDecoder> decoder;  // null when `error` is set
        core::Error error;
    };
    // `origin`: where the asset's time 0 lies in the stream (AssetTrack::timeOrigin).
    static Opened open(const QString& path, int streamIndex, const Time& origin = Time::zero());

    struct Result {
        VideoFrame frame;  // null when `error` is set
        core::Error error;
    };
    // The frame shown at `time`: the last frame that has started by then (FrameStarts.h: as stored, or from
    // its frame grid's point where the container's clock rounded its start or the stamps wander). A time
    // before the first frame gives the first frame; a time past the last frame's end is NoSuchTime (or
    // FramesLost, when packets on the way failed to decode). A `size` smaller than the picture's gives it
    // scaled down to that size in the conversion from YUV.
    // A frame that decodes but cannot be converted to a picture answers DecodeFailed for that frame alone:
    // the decoder stays on it, so that `nextFrame` goes on with the frame after it. That is no end of the
    // frames (endsTheFrames says no): a reader fails with it, or passes over that one frame.
    Result frameAt(const Time& time, const QSize& size = QSize());
    // The frame after the one last returned (the first frame when none was); EndOfMedia-like NoSuchTime
    // after the last, or FramesLost when packets on the way failed to decode (after every frame before
    // it). A frame that cannot be converted answers DecodeFailed, as for frameAt.
    Result nextFrame();
    // The stream's last frame, once `frameAt` or `nextFrame` has answered that the frames end before the
    // time asked for (endsTheFrames); NoSuchTime otherwise.
    Result lastFrame(const QSize& size = QSize());
    // Whether an error that `frameAt` or `nextFrame` answered says only that the frames end before the
    // time asked for: there are no more (NoSuchTime), or a damaged packet on the way lost its own frame and
    // is told of after the last frame (FramesLost). A reader then has every frame there is to have, and
    // `lastFrame` gives the last. Nothing else is such an end: not decoding that gave up (DecodeStopped: the
    // file holds frames that could not be read), nor a frame that could not be converted (DecodeFailed:
    // the frames after it are still there).
    static bool endsTheFrames(const core::Error& error);

    // Test hook: in every video decoder from now on, the frame that starts at `frameStart` (asset time)
    // fails to convert; Time::invalid() for none.
    static void setFailingConversionForTesting(const Time& frameStart);

    Time position() const override;
    // Whether `frameAt(time)` would get there by decoding on from the frame last returned, without a seek
    // (the time lies at or after it, and no key frame to start from lies between).
    bool readsOnTo(const Time& time) const;
    // The size of the pictures handed out, as the stream describes them: the stored size widened by the
    // pixel aspect ratio (the track's natural size).
    QSize pictureSize() const;
    ColorTags colorTags() const { return tags_; }

private:
    VideoDecoder() : Decoder(Kind::Video) {}

    struct Held {
        ff::FramePtr frame;
        int64_t pts = 0;
        bool valid = false;
        QImage image;  // converted on first use, at the size last asked for
    };
    // The next decoded picture, deinterlaced when its stream flags it interlaced (as receiveFrame).
    Received receivePicture(AVFrame* frame, core::Error& error);
    // Seeks the stream and forgets the frames the deinterlacer held.
    void seekTo(int64_t ts);
    // Decodes the next frame into `into`; false at the end (with `error` set when decoding failed).
    bool decodeInto(Held& into, core::Error& error);
    // Makes sure `next_` holds the frame after `current_` unless the stream has ended (`endError_` tells
    // whether it ended on a decoding failure).
    bool fillNext();
    // What a caller asking past the last frame gets: the failure that ended the stream, else NoSuchTime.
    core::Error afterTheEnd(const QString& noFrame) const;
    void advance();
    bool seekNeededFor(int64_t ts) const;
    // Makes `current_` the frame shown at `ts` (seeking first when needed, or always with `reseek`);
    // false with `error` set when decoding failed or the track has no frames.
    bool landOn(int64_t ts, bool reseek, core::Error& error);
    // Seeks to the key frame at or before `ts` and decodes the first frame from there into `current_`
    // (from the start when `ts` lies past the last frame); false with `error` set when none decodes.
    bool seekAndDecode(int64_t ts, core::Error& error);
    Result deliver(const QSize& size = QSize());
    int64_t frameDurationTs(const Held& held) const;

    Held current_, next_;
    bool ended_ = false;        // no frame after `next_`
    core::Error endError_;      // why no frame follows `next_`, when decoding failed
    int64_t lastPts_ = AV_NOPTS_VALUE;
    Deinterlacer deinterlacer_;
    bool deinterlaces_ = true;        // the codec's interlaced flag means fields
    bool interlacedSeen_ = false;     // a frame of the stream was flagged interlaced
    std::optional<Received> ending_;  // the stream's end, held until the deinterlacer is empty
    core::Error endingError_;
    FrameToBgra converter_;
    ColorTags tags_;
    ff::FrameStarts starts_;
};

}  // namespace media
