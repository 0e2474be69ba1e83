// ZQAVAudioMixInputParametersProperty — writes timeline items' sound settings into an audio-mix input
// (media::AudioMixInputParameters) as a volume curve in timeline time: the item's volume from its start
// with a 0.5 s fade to silence at its end, its fade-in and fade-out ramps, or all of that for every item of
// an engine track. Items without sound settings (photos, layers, filters) are skipped.
//
// The settings are read from the item into a `Sound` value first, so a caller that knows a value the item
// has not stored yet (a fade notice arrives before the setter stores) can patch it in.
//
// Stateless; call on the main thread, like the builder that owns the inputs.
//
//   auto input = media::AudioMixInputParameters::create(2);
//   ZQAVAudioMixInputParametersProperty::setupWithTrackData(*input, *mainTrack);
#pragma once

#include "platform/media/TimeRange.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace media {
class AudioMixInputParameters;
}
class ZQAVBaseItem;
class ZQAVTimelineTrack;

class ZQAVAudioMixInputParametersProperty {
  public:
    // What the curve needs of one item.
    struct Sound {
        double volume = 1.0;
        double fadeIn = 0.0;
        double fadeOut = 0.0;
        media::TimeRange insertRange = media::TimeRange::zero();
        // Picture-in-picture videos set their fade-out even when both fades do not fit the clip.
        bool fadeOutAlways = false;
    };

    // The sound settings of a video clip, picture-in-picture video or audio clip; none for other items.
    static std::optional<Sound> soundOfItem(const ZQAVBaseItem& item);

    // A ramp from 0 to the volume over the first `seconds` (at most the item's length).
    static void setStartRampTime(media::AudioMixInputParameters& input, double seconds, const Sound& sound);
    // A ramp from the volume to 0 over the last `seconds`; over the last 0.1 s when `seconds` is not
    // shorter than the item.
    static void setEndRampTime(media::AudioMixInputParameters& input, double seconds, const Sound& sound);
    // The volume from the item's start, then the 0.5 s end ramp.
    static void setVolume(media::AudioMixInputParameters& input, const Sound& sound);
    // Volume plus the fades the item asks for (a fade-out only while both fades fit, unless fadeOutAlways).
    static void setupWithSound(media::AudioMixInputParameters& input, const Sound& sound);
    // setupWithSound for every item of the track that has sound settings, in order. `patch`, when given,
    // may change an item's settings before they are written.
    static void setupWithTrackData(media::AudioMixInputParameters& input, const ZQAVTimelineTrack& track,
                                   const std::function<void(const ZQAVBaseItem&, Sound&)>& patch = {});

    // Item forms of the three setters.
    static void setStartRampTime(media::AudioMixInputParameters& input, double seconds,
                                 const ZQAVBaseItem& item);
    static void setEndRampTime(media::AudioMixInputParameters& input, double seconds,
                               const ZQAVBaseItem& item);
    static void setVolume(media::AudioMixInputParameters& input, const ZQAVBaseItem& item);

    // Length of the end ramp that every item gets with its volume, and of a fade-out that does not fit.
    static constexpr double kEndRampSeconds = 0.5;
    static constexpr double kShortEndRampSeconds = 0.1;
};
