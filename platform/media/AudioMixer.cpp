/*
 * Mixes a composition's audio tracks into interleaved float frames for a requested span. read()
 * clears the buffer, lets mixTrack add each track's segments and clips the sum at the end.
 * mixTrack has readSegment fill a scratch buffer, straight from the decoder or, for segments with
 * a changed speed, through readStretched, and then applies the volume curve. Each track keeps its
 * decoder and stretch between calls, so reads that follow one another continue where the last one
 * stopped, while a jump makes the stretch start over.
 */
#include "platform/media/AudioMixer.h"

#include "platform/media/Asset.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>

namespace media {

namespace {
constexpr int kStretchChunk = 4096;  // source frames fed to SoundTouch at a time
}

// What one track carries from read to read; nextOutput is the only composition frame from which
// the stretch can go on, and sourceEnd is the exclusive limit of the source frames fed to it.
struct AudioMixer::TrackState {
    std::shared_ptr<const CompositionTrack> track;
    std::vector<VolumeCurvePiece> curve;  // empty: full volume

    // The decoder of the source last read.
    const Asset* decoderAsset = nullptr;
    int decoderTrackID = 0;
    AudioDecoderLease decoder;

    // The stretch of the scaled segment last read, continued while reads follow one another.
    std::unique_ptr<soundtouch::SoundTouch> stretch;
    TimeRange stretchTarget = TimeRange::invalid();
    int64_t nextOutput = -1;
    int64_t nextSource = 0;
    int64_t sourceEnd = 0;
    bool flushed = false;
};

AudioMixer::AudioMixer(std::shared_ptr<const Composition> composition,
                       std::shared_ptr<const AudioMix> audioMix, const AudioFormat& format)
    : composition_(std::move(composition)), audioMix_(std::move(audioMix)), format_(format) {
    format_.sampleType = AudioFormat::SampleType::Float32;
    if (format_.sampleRate <= 0) format_.sampleRate = 44100;
    if (format_.channels <= 0) format_.channels = 2;
    if (!composition_) return;
    for (const auto& track : composition_->tracksWithMediaType(MediaType::Audio)) {
        auto state = std::make_unique<TrackState>();
        state->track = track;
        if (audioMix_) {
            if (auto input = audioMix_->inputParametersForTrackID(track->trackID()))
                state->curve = input->volumeCurve();
        }
        tracks_.push_back(std::move(state));
    }
}

AudioMixer::~AudioMixer() = default;

int64_t AudioMixer::toFrames(const Time& t) const {
    // Rounding up gives the first frame at or after t, so adjoining segments share a boundary
    // without a doubled or missing frame: a cut at 1/24 s is 1837.5 at 44100 Hz, so one ends with
    // frame 1837 and the next begins with 1838.
    return t.convertScale(format_.sampleRate, RoundingMethod::RoundTowardPositiveInfinity).value;
}

core::Error AudioMixer::read(int64_t startFrame, int frameCount, float* out) {
    if (frameCount <= 0) return {};
    const size_t samples = size_t(frameCount) * size_t(format_.channels);
    std::fill(out, out + samples, 0.0f);
    core::Error firstError;
    for (auto& state : tracks_) {
        core::Error error = mixTrack(*state, startFrame, frameCount, out);
        if (firstError.isNull()) firstError = error;
    }
    // Clipping waits until the tracks are summed: 0.8 + 0.6 - 0.5 gives 0.9, whereas clipping
    // after the second track would give 0.5.
    for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    return firstError;
}

core::Error AudioMixer::mixTrack(TrackState& state, int64_t startFrame, int frameCount, float* out) {
    const int channels = format_.channels;
    const int64_t endFrame = startFrame + frameCount;
    core::Error firstError;
    for (const CompositionTrackSegment& segment : state.track->segments()) {
        if (segment.isEmpty()) continue;
        const int64_t first = toFrames(segment.target.start);
        const int64_t last = toFrames(segment.target.end());
        // Only the overlap is read: for 512 frames from 1000 and a segment covering 1200 to 5000,
        // count is 312 and the result lands 200 frames into out.
        const int64_t from = std::max(startFrame, first);
        const int64_t to = std::min(endFrame, last);
        if (from >= to) continue;
        const int count = int(to - from);
        // Zeroed for each segment, so a source that fails before writing adds silence, not samples
        // of the one before.
        scratch_.assign(size_t(count) * size_t(channels), 0.0f);
        core::Error error = readSegment(state, segment, first, from, count, scratch_.data());
        if (!error.isNull() && firstError.isNull()) firstError = error;
        float* dst = out + (from - startFrame) * channels;
        const double rate = format_.sampleRate;
        for (int i = 0; i < count; ++i) {
            const float gain = state.curve.empty() ? 1.0f
                                                   : AudioMixInputParameters::volumeOfCurveAt(
                                                         state.curve, double(from + i) / rate);
            for (int c = 0; c < channels; ++c)
                dst[i * channels + c] += scratch_[size_t(i * channels + c)] * gain;
        }
    }
    return firstError;
}

AudioDecoder* AudioMixer::decoderFor(TrackState& state, const CompositionTrackSegment& segment,
                                     int64_t nearFrame, core::Error& error) {
    // Only asset and track have to match: callers pass readFrames an absolute frame, and nearFrame
    // matters just for a new checkout.
    if (state.decoder && state.decoderAsset == segment.asset.get() &&
        state.decoderTrackID == segment.sourceTrackID)
        return state.decoder.get();
    state.decoder.reset();  // back to the pool, at its position
    state.decoderAsset = nullptr;
    const std::optional<AssetTrack> track = segment.asset->trackWithTrackID(segment.sourceTrackID);
    if (!track) {
        error =
            core::Error("media.reader", 1,
                        QString("%1 has no track %2.").arg(segment.asset->path()).arg(segment.sourceTrackID));
        return nullptr;
    }
    DecoderPool::AudioCheckout checkout =
        DecoderPool::shared().checkOutAudio(*track, format_, Time::make(nearFrame, format_.sampleRate));
    if (!checkout.decoder) {
        error = checkout.error;
        return nullptr;
    }
    state.decoder = std::move(checkout.decoder);
    state.decoderAsset = segment.asset.get();
    state.decoderTrackID = segment.sourceTrackID;
    return state.decoder.get();
}

core::Error AudioMixer::readSegment(TrackState& state, const CompositionTrackSegment& segment,
                                    int64_t segmentFirstFrame, int64_t from, int count, float* out) {
    if (segment.source.duration != segment.target.duration)
        return readStretched(state, segment, segmentFirstFrame, from, count, out);
    const int64_t sourceFirst =
        segment.source.start.convertScale(format_.sampleRate, RoundingMethod::RoundHalfAwayFromZero).value;
    // Source frames advance one for one with output frames from a single rounded start, so
    // consecutive reads join without a gap.
    const int64_t sourceFrame = sourceFirst + (from - segmentFirstFrame);
    core::Error error;
    AudioDecoder* decoder = decoderFor(state, segment, sourceFrame, error);
    if (!decoder) return error;
    return decoder->readFrames(sourceFrame, count, out);
}

core::Error AudioMixer::readStretched(TrackState& state, const CompositionTrackSegment& segment,
                                      int64_t segmentFirstFrame, int64_t from, int count, float* out) {
    const int channels = format_.channels;
    // mixTrack gets here only with at least one frame to fill, so the target duration is not zero;
    // 4 s of source in a 2 s target gives 2.
    const double speed = segment.source.duration.seconds() / segment.target.duration.seconds();
    const int64_t sourceFirst =
        segment.source.start.convertScale(format_.sampleRate, RoundingMethod::RoundHalfAwayFromZero).value;
    // The stretch holds buffered sound, so it can continue only in the same segment and exactly at
    // nextOutput. Otherwise it is emptied and the source position computed anew: 1000 frames into
    // the segment at speed 2 starts 2000 source frames in.
    if (!(state.stretchTarget == segment.target) || state.nextOutput != from || !state.stretch) {
        if (!state.stretch) {
            state.stretch = std::make_unique<soundtouch::SoundTouch>();
            state.stretch->setSampleRate(uint(format_.sampleRate));
            state.stretch->setChannels(uint(channels));
        }
        state.stretch->clear();
        state.stretch->setTempo(speed);
        state.stretchTarget = segment.target;
        state.nextSource = sourceFirst + std::llround(double(from - segmentFirstFrame) * speed);
        state.sourceEnd =
            sourceFirst +
            segment.source.duration.convertScale(format_.sampleRate, RoundingMethod::RoundHalfAwayFromZero)
                .value;
        state.flushed = false;
    }
    core::Error error;
    AudioDecoder* decoder = decoderFor(state, segment, state.nextSource, error);
    if (!decoder) {
        state.nextOutput = -1;
        return error;
    }
    std::vector<float> input;
    int produced = 0;
    while (produced < count) {
        // Ready output is drained before more is fed, and what a chunk yields beyond count stays
        // in the stretch for the next read. SoundTouch counts samples per channel, so these are
        // frames.
        if (state.stretch->numSamples() > 0) {
            produced += int(state.stretch->receiveSamples(out + size_t(produced) * size_t(channels),
                                                          uint(count - produced)));
            continue;
        }
        if (state.flushed) break;
        const int chunk = int(std::min<int64_t>(kStretchChunk, state.sourceEnd - state.nextSource));
        if (chunk <= 0) {
            state.stretch->flush();  // push out what the stretch still holds
            state.flushed = true;
            continue;
        }
        input.resize(size_t(chunk) * size_t(channels));
        // A failed read is remembered but does not end the loop: nextSource moves on regardless,
        // so sourceEnd is still reached.
        core::Error readError = decoder->readFrames(state.nextSource, chunk, input.data());
        if (!readError.isNull() && error.isNull()) error = readError;
        state.stretch->putSamples(input.data(), uint(chunk));
        state.nextSource += chunk;
    }
    std::fill(out + size_t(produced) * size_t(channels), out + size_t(count) * size_t(channels), 0.0f);
    // Counts the padded frames too, so following reads stay silent once the source has run out
    // instead of restarting the stretch.
    state.nextOutput = from + count;
    return error;
}

}  // namespace media
