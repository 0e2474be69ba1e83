/*
 * Keeps a track's volume over time as a sorted list of non-overlapping pieces and evaluates it.
 * Both setters check their input and hand one piece to insertPiece, which rebuilds the list around
 * it; volumeAtTime and volumeOfCurveAt rely on that order for a binary search. Members guard the
 * shared state with one mutex, while volumeOfCurveAt works without it on a snapshot from
 * volumeCurve().
 */
#include "platform/media/AudioMixInputParameters.h"

#include <algorithm>
#include <cmath>

namespace media {

namespace {

float valueAt(const VolumeCurvePiece& p, double seconds) {
    const double start = p.start.seconds(), end = p.rampEnd.seconds();
    // Testing the end first makes a plain volume, whose start and end coincide, answer its end
    // volume and keeps the division below from dividing by zero.
    if (seconds >= end || end <= start) return p.endVolume;
    if (seconds <= start) return p.startVolume;
    const double f = (seconds - start) / (end - start);
    return static_cast<float>(p.startVolume + (p.endVolume - p.startVolume) * f);
}

// The piece of `p` from `from` on (from inside its ramp).
VolumeCurvePiece tailFrom(const VolumeCurvePiece& p, const Time& from) {
    return VolumeCurvePiece{from, p.rampEnd, valueAt(p, from.seconds()), p.endVolume};
}

// `p` cut short at `at` (inside its ramp).
VolumeCurvePiece headUntil(const VolumeCurvePiece& p, const Time& at) {
    return VolumeCurvePiece{p.start, at, p.startVolume, valueAt(p, at.seconds())};
}

}  // namespace

std::shared_ptr<AudioMixInputParameters> AudioMixInputParameters::create(int trackID) {
    auto p = std::make_shared<AudioMixInputParameters>();
    p->trackID_ = trackID;
    return p;
}

int AudioMixInputParameters::trackID() const {
    std::lock_guard lock(mutex_);
    return trackID_;
}

void AudioMixInputParameters::setTrackID(int trackID) {
    std::lock_guard lock(mutex_);
    trackID_ = trackID;
}

AudioTimePitchAlgorithm AudioMixInputParameters::audioTimePitchAlgorithm() const {
    std::lock_guard lock(mutex_);
    return algorithm_;
}

void AudioMixInputParameters::setAudioTimePitchAlgorithm(AudioTimePitchAlgorithm algorithm) {
    std::lock_guard lock(mutex_);
    algorithm_ = algorithm;
}

void AudioMixInputParameters::setVolume(float volume, const Time& time) {
    if (!time.isNumeric() || !std::isfinite(volume)) return;
    // The covered span is empty, so later pieces stay, and only one starting at this very instant
    // is replaced.
    insertPiece(VolumeCurvePiece{time, time, volume, volume}, time);
}

void AudioMixInputParameters::setVolumeRampFromStartVolume(float startVolume, float endVolume,
                                                           const TimeRange& timeRange) {
    if (!timeRange.isValid() || !timeRange.start.isNumeric() || !timeRange.duration.isNumeric() ||
        timeRange.isEmpty() || !std::isfinite(startVolume) || !std::isfinite(endVolume))
        return;
    insertPiece(VolumeCurvePiece{timeRange.start, timeRange.end(), startVolume, endVolume}, timeRange.end());
}

// Puts `piece` in, covering [piece.start, coveredEnd) (a plain volume covers just its instant). Earlier
// pieces keep what lies outside that span: a ramp running into it is cut at its start, a ramp running out
// of it resumes at its end. Pieces never overlap: each ramp ends at or before the next piece starts.
void AudioMixInputParameters::insertPiece(const VolumeCurvePiece& piece, const Time& coveredEnd) {
    std::lock_guard lock(mutex_);
    const Time& s = piece.start;
    const Time& e = coveredEnd;
    std::vector<VolumeCurvePiece> result;
    // At most one old ramp reaches across the whole span and splits in two; with the new piece
    // that makes two extra.
    result.reserve(pieces_.size() + 2);
    for (const VolumeCurvePiece& p : pieces_) {
        if (p.start < s) {
            // With an old ramp 0 to 1 over 0 s to 10 s and a new one over 4 s to 6 s, the head
            // runs 0 to 0.4 until 4 s and the tail 0.6 to 1 from 6 s on. A plain volume has e ==
            // s, so no tail follows.
            if (p.rampEnd > s) {
                result.push_back(headUntil(p, s));
                if (p.rampEnd > e && e > s) result.push_back(tailFrom(p, e));
            } else {
                result.push_back(p);
            }
        } else if (p.start < e || p.start == s) {
            // Pieces starting inside the span go, except for what a ramp has left after e. The
            // equality test catches a piece at s when the span is a single instant, which keeps
            // starts distinct.
            if (p.rampEnd > e && e > s) result.push_back(tailFrom(p, e));
        } else {
            result.push_back(p);
        }
    }
    result.push_back(piece);
    // The new piece was appended last, and the binary searches need ascending starts.
    std::sort(result.begin(), result.end(),
              [](const VolumeCurvePiece& a, const VolumeCurvePiece& b) { return a.start < b.start; });
    pieces_ = std::move(result);
}

float AudioMixInputParameters::volumeAtTime(const Time& time) const {
    if (!time.isNumeric()) return 1.0f;
    std::lock_guard lock(mutex_);
    const auto after = std::upper_bound(pieces_.begin(), pieces_.end(), time,
                                        [](const Time& t, const VolumeCurvePiece& p) { return t < p.start; });
    if (after == pieces_.begin()) return 1.0f;
    const VolumeCurvePiece& p = *(after - 1);
    if (time >= p.rampEnd) return p.endVolume;
    return valueAt(p, time.seconds());
}

std::optional<VolumeRamp> AudioMixInputParameters::volumeRampForTime(const Time& time) const {
    if (!time.isNumeric()) return std::nullopt;
    std::lock_guard lock(mutex_);
    for (const VolumeCurvePiece& p : pieces_) {
        // The half-open test skips plain volumes, and a ramp cut by insertPiece is reported with
        // its shortened range and volumes.
        if (p.start <= time && time < p.rampEnd)
            return VolumeRamp{p.startVolume, p.endVolume, TimeRange::fromTimeToTime(p.start, p.rampEnd)};
    }
    return std::nullopt;
}

std::vector<VolumeCurvePiece> AudioMixInputParameters::volumeCurve() const {
    std::lock_guard lock(mutex_);
    return pieces_;
}

std::shared_ptr<AudioMixInputParameters> AudioMixInputParameters::copy() const {
    // A mutex cannot be copied, so the fields are taken over one by one; only the source needs
    // locking, as nobody else holds the new object yet.
    auto p = std::make_shared<AudioMixInputParameters>();
    std::lock_guard lock(mutex_);
    p->trackID_ = trackID_;
    p->algorithm_ = algorithm_;
    p->pieces_ = pieces_;
    return p;
}

float AudioMixInputParameters::volumeOfCurveAt(const std::vector<VolumeCurvePiece>& curve, double seconds) {
    const auto after =
        std::upper_bound(curve.begin(), curve.end(), seconds,
                         [](double t, const VolumeCurvePiece& p) { return t < p.start.seconds(); });
    if (after == curve.begin()) return 1.0f;
    return valueAt(*(after - 1), seconds);
}

}  // namespace media
