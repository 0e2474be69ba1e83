// media::AudioMixer — the mixed sound of a composition's audio tracks for any span of composition time,
// sample-accurately: output sample n is composition time n / sampleRate. Each track's segments are read
// from their sources (one decoder checked out per track and source, read on without re-seeking while the
// reads follow one another), stretched with SoundTouch where a segment plays faster or slower (the pitch
// stays), weighted by the track's volume curve and summed. Empty segments and gaps are silence.
//
// Owned by a CompositionReader, which gives it its own copies of the composition and the audio mix. One
// thread at a time.
#pragma once

#include "platform/core/Error.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioMix.h"
#include "platform/media/Composition.h"
#include "platform/media/DecoderPool.h"

#include <map>
#include <memory>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

namespace media {

class AudioMixer {
  public:
    // `format` must be Float32; channels and rate are free.
    AudioMixer(std::shared_ptr<const Composition> composition, std::shared_ptr<const AudioMix> audioMix,
               const AudioFormat& format);
    ~AudioMixer();

    const AudioFormat& format() const { return format_; }
    // Fills `frameCount` interleaved frames from output sample `startFrame` on. Samples are clipped to
    // [-1, 1]. An error (a source that cannot be opened or decoded) leaves that source silent and is
    // answered after the rest has been mixed.
    core::Error read(int64_t startFrame, int frameCount, float* out);

  private:
    struct TrackState;
    core::Error mixTrack(TrackState& state, int64_t startFrame, int frameCount, float* out);
    core::Error readSegment(TrackState& state, const CompositionTrackSegment& segment,
                            int64_t segmentFirstFrame, int64_t from, int count, float* out);
    core::Error readStretched(TrackState& state, const CompositionTrackSegment& segment,
                              int64_t segmentFirstFrame, int64_t from, int count, float* out);
    AudioDecoder* decoderFor(TrackState& state, const CompositionTrackSegment& segment, int64_t nearFrame,
                             core::Error& error);
    int64_t toFrames(const Time& t) const;

    std::shared_ptr<const Composition> composition_;
    std::shared_ptr<const AudioMix> audioMix_;
    AudioFormat format_;
    std::vector<std::unique_ptr<TrackState>> tracks_;
    std::vector<float> scratch_;
};

}  // namespace media
