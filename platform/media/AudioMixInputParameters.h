// media::AudioMixInputParameters — how loud one composition audio track plays over time: volumes set at
// times and linear ramps over time ranges, all in composition time. Before the first setting the volume
// is 1.0; a set volume holds until the next setting; after a ramp its end volume holds until the next
// setting. Where a new ramp overlaps ramps set before, the new one wins over its own range and the earlier
// ones keep their parts outside it; a volume set inside an earlier ramp ends that ramp there. The time-pitch
// algorithm says whether speed changes of the track keep their pitch.
//
// Made and filled on the main thread; an AudioMix shares it with readers, so every accessor takes a short
// lock and readers can evaluate it from any thread.
#pragma once

#include "platform/media/TimeRange.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace media {

// How a track played faster or slower is stretched; both keep the pitch (the reader stretches with
// SoundTouch either way).
enum class AudioTimePitchAlgorithm {
    Spectral,  // the default
    TimeDomain,
};

// One stretch of the volume curve: from `start`, a ramp from `startVolume` to `endVolume` that ends at
// `rampEnd` (equal to `start` for a plain volume), then `endVolume` until the next piece.
struct VolumeCurvePiece {
    Time start;
    Time rampEnd;
    float startVolume = 1.0f;
    float endVolume = 1.0f;
};

struct VolumeRamp {
    float startVolume = 1.0f;
    float endVolume = 1.0f;
    TimeRange timeRange;
};

class AudioMixInputParameters {
  public:
    static std::shared_ptr<AudioMixInputParameters> create(int trackID = 0);

    int trackID() const;
    void setTrackID(int trackID);
    AudioTimePitchAlgorithm audioTimePitchAlgorithm() const;
    void setAudioTimePitchAlgorithm(AudioTimePitchAlgorithm algorithm);

    // `volume` from `time` on. Non-finite times and volumes are ignored.
    void setVolume(float volume, const Time& time);
    // A linear ramp over `timeRange`; an invalid, non-finite or empty range is ignored.
    void setVolumeRampFromStartVolume(float startVolume, float endVolume, const TimeRange& timeRange);

    // The volume at `time`.
    float volumeAtTime(const Time& time) const;
    // The ramp in effect at `time`, or none outside ramps.
    std::optional<VolumeRamp> volumeRampForTime(const Time& time) const;
    // The whole curve, sorted by start, for mixing blocks of samples.
    std::vector<VolumeCurvePiece> volumeCurve() const;

    // A separate copy with the same settings.
    std::shared_ptr<AudioMixInputParameters> copy() const;

    // Evaluates a curve as returned by volumeCurve().
    static float volumeOfCurveAt(const std::vector<VolumeCurvePiece>& curve, double seconds);

  private:
    void insertPiece(const VolumeCurvePiece& piece, const Time& coveredEnd);

    mutable std::mutex mutex_;
    int trackID_ = 0;
    AudioTimePitchAlgorithm algorithm_ = AudioTimePitchAlgorithm::Spectral;
    std::vector<VolumeCurvePiece> pieces_;  // sorted by start, starts distinct
};

}  // namespace media
