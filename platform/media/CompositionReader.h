// media::CompositionReader — the one path by which the player, the export and the thumbnails get what a
// composition shows and sounds like: the output frame at any time and the mixed audio of any span.
//
// For a frame it finds, on every video track the instruction needs, the segment at that time, maps the
// time into the segment's source (speed-scaled segments included), decodes that source frame exactly
// (BGRA, unrotated, at its natural size or at the smaller size the compositor draws it at in the frame:
// sourceSizeForRenderSize; none for an empty segment) and hands them all to the video
// composition's compositor in one request, then waits for the composed frame. When the calls step
// through time evenly (the player playing, an export), the sources of the next step are decoded while the
// compositor draws, and that call starts with them. A track keeps decoders, checked out of the
// DecoderPool, for the source it reads, so frames read in order never re-seek and a jump lands on the
// exact frame. For small pictures it keeps a few (within kJumpDecoderBytes): a jump goes on with the one
// that reaches the time by decoding on from where it stopped, and when none does, one more is taken (up
// to kMaxDecodersPerTrack) or the one used longest ago seeks — the others stay where they are, so a later
// jump into their stretch between key frames decodes only from there. Where a segment reaches past the
// last frame its source decodes (rounded times, a file cut short, damaged packets, decoding that gave up),
// it shows that last frame. The audio is AudioMixer's. Without a video composition (or compositor), the
// frame is the lowest-numbered track's source frame fitted over black.
//
// It works on its own copies of the composition, video composition and audio mix, taken when it is made,
// so the main thread may go on editing. Video calls come from one thread at a time and audio calls from
// one thread at a time; a video and an audio call may run at once.
//
//   auto reader = media::CompositionReader::create(composition, videoComposition, audioMix);
//   auto picture = reader->frameAtTime(media::Time::make(90, 600));
#pragma once

#include "platform/media/AudioMix.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/Composition.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/FrameSource.h"
#include "platform/media/VideoComposition.h"

#include <QHash>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

class CompositionReader : public FrameSource {
  public:
    // `composition` is required; the other two may be null.
    static std::shared_ptr<CompositionReader> create(
        const std::shared_ptr<const Composition>& composition,
        const std::shared_ptr<const VideoComposition>& videoComposition = nullptr,
        const std::shared_ptr<const AudioMix>& audioMix = nullptr);
    ~CompositionReader() override;
    CompositionReader(const CompositionReader&) = delete;
    CompositionReader& operator=(const CompositionReader&) = delete;

    // The composed frame at `time` at the render size, as the compositor made it (no animation-tool layers).
    Picture frameAtTime(const Time& time);
    // The source frames a request at `time` carries, by composition track ID.
    QHash<int, VideoFrame> sourceFramesAtTime(const Time& time);
    // Mixed audio from output sample `startFrame` (composition time startFrame / format.sampleRate) on,
    // interleaved 32-bit float in `format`.
    core::Error readAudio(int64_t startFrame, int frameCount, const AudioFormat& format, float* out);

    // FrameSource, as an export reads it: frames of `size` with the animation tool's layers laid over them.
    bool hasVideo() const override;
    bool hasAudio() const override;
    Time duration() const override;
    Time frameDuration() const override;
    QSize renderSize() const override;
    ColorTags colorTags() const override;
    Picture videoFrameAt(const Time& time, const QSize& size) override;
    core::Error audioSamples(const Time& start, int frameCount, const AudioFormat& format,
                             float* out) override;

    static constexpr int kMaxDecodersPerTrack = 3;
    static constexpr qsizetype kJumpDecoderBytes = 48 * 1024 * 1024;
    // How many decoders a track keeps for pictures of `size`: what their reference frames take, within the
    // budget, at least one.
    static int decodersForPictureSize(const QSize& size);

  private:
    CompositionReader() = default;
    struct VideoTrackState {
        const Asset* asset = nullptr;
        int sourceTrackID = 0;
        std::optional<AssetTrack> assetTrack;
        std::vector<VideoDecoderLease> decoders;  // the one used last first
    };
    Picture compose(const Time& time, const QSize& size);
    // The instruction that covers `time` (the reader's own empty one when the video composition has
    // none); null when instructions exist and none covers it.
    std::shared_ptr<VideoCompositionInstruction> instructionAt(const Time& time);
    // After starting the request for `time`: when the calls step through time evenly, decodes the sources
    // of the next step while the compositor draws this one.
    void decodeAhead(const Time& time, const QSize& renderSize);
    // The source frames at `time`, each at the size the compositor draws it at in a frame of `renderSize`
    // (as decoded when `renderSize` is empty).
    QHash<int, VideoFrame> sourceFrames(const Time& time,
                                        const std::shared_ptr<VideoCompositionInstruction>& instruction,
                                        const QSize& renderSize = QSize());
    VideoDecoder* decoderFor(VideoTrackState& state, const CompositionTrackSegment& segment, const Time& near,
                             core::Error& error);
    void useRenderSize(const QSize& size);

    std::shared_ptr<const Composition> composition_;
    std::shared_ptr<const VideoComposition> videoComposition_;
    std::shared_ptr<const AudioMix> audioMix_;
    QSize defaultRenderSize_;

    std::mutex videoMutex_;
    std::shared_ptr<VideoCompositor> compositor_;
    std::shared_ptr<VideoCompositionRenderContext> renderContext_;
    std::map<int, VideoTrackState> videoTracks_;
    std::shared_ptr<VideoCompositionInstruction> emptyInstruction_;
    struct Lookahead {
        Time time = Time::invalid();
        QSize renderSize;
        std::shared_ptr<VideoCompositionInstruction> instruction;
        QHash<int, VideoFrame> frames;
    };
    Lookahead ahead_;
    Time lastComposedTime_ = Time::invalid();

    std::mutex audioMutex_;
    std::unique_ptr<AudioMixer> mixer_;
};

}  // namespace media
