/*
 * Turns an item's volume and fades into volume steps and ramps on an audio-mix input. soundOfItem
 * copies the settings out of the item, and the ramp and volume setters work from that copy; the
 * item overloads at the end read the item afresh and forward. setupWithSound writes in a fixed
 * order: the volume with its default closing ramp, then the fade-in, then the fade-out.
 */
#include "Veltrane/Edit/Builder/ZQAVAudioMixInputParametersProperty.h"

#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrack.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "platform/media/AudioMixInputParameters.h"

using media::Time;
using media::TimeRange;
using Sound = ZQAVAudioMixInputParametersProperty::Sound;

namespace {

Time seconds(double value) {
    return Time::makeWithSeconds(value, media::kDefaultTimescale);
}

}  // namespace

// The first cast that succeeds decides which getters fill the copy. A class that matches none of
// the three yields nullopt, which the callers take as "write nothing".
std::optional<Sound> ZQAVAudioMixInputParametersProperty::soundOfItem(const ZQAVBaseItem& item) {
    Sound sound;
    sound.insertRange = item.insertRange();
    if (auto video = dynamic_cast<const ZQAVVideoItem*>(&item)) {
        sound.volume = video->volume();
        sound.fadeIn = video->fadeIn();
        sound.fadeOut = video->fadeOut();
        return sound;
    }
    if (auto stack = dynamic_cast<const ZQAVVideoStackItem*>(&item)) {
        sound.volume = stack->volume();
        sound.fadeIn = stack->fadeIn();
        sound.fadeOut = stack->fadeOut();
        sound.fadeOutAlways = true;
        return sound;
    }
    if (auto audio = dynamic_cast<const ZQAVAudioItem*>(&item)) {
        sound.volume = audio->volume();
        sound.fadeIn = audio->fadeIn();
        sound.fadeOut = audio->fadeOut();
        return sound;
    }
    return std::nullopt;
}

void ZQAVAudioMixInputParametersProperty::setStartRampTime(media::AudioMixInputParameters& input,
                                                           double length, const Sound& sound) {
    const double itemSeconds = sound.insertRange.duration.seconds();
    // Keeps the ramp inside the item: a 5 s fade-in on a 3 s clip becomes a 3 s ramp that reaches
    // full volume at the clip's end.
    if (length > itemSeconds) length = itemSeconds;
    input.setVolumeRampFromStartVolume(0.0f, static_cast<float>(sound.volume),
                                       TimeRange::make(sound.insertRange.start, seconds(length)));
}

void ZQAVAudioMixInputParametersProperty::setEndRampTime(media::AudioMixInputParameters& input, double length,
                                                         const Sound& sound) {
    const Time end = sound.insertRange.end();
    const double itemSeconds = sound.insertRange.duration.seconds();
    // Equal lengths count as not fitting. A 0.4 s clip asked for the 0.5 s ramp fades over its
    // last 0.1 s instead, from 0.3 s to 0.4 s.
    if (!(itemSeconds > length)) length = kShortEndRampSeconds;
    input.setVolumeRampFromStartVolume(static_cast<float>(sound.volume), 0.0f,
                                       TimeRange::make(end - seconds(length), seconds(length)));
}

void ZQAVAudioMixInputParametersProperty::setVolume(media::AudioMixInputParameters& input,
                                                    const Sound& sound) {
    // The level is set at the item's own start, not at zero, because one input carries the levels
    // of all items on a track.
    input.setVolume(static_cast<float>(sound.volume), sound.insertRange.start);
    setEndRampTime(input, kEndRampSeconds, sound);
}

void ZQAVAudioMixInputParametersProperty::setupWithSound(media::AudioMixInputParameters& input,
                                                         const Sound& sound) {
    setVolume(input, sound);
    if (sound.fadeIn > 0) setStartRampTime(input, sound.fadeIn, sound);
    // The comparison is strict: fades of 2 s and 3 s do not fit a 5 s clip (5 < 5 is false), so
    // without fadeOutAlways that clip keeps just the closing ramp from setVolume.
    const bool fits = sound.fadeOut + sound.fadeIn < sound.insertRange.duration.seconds();
    if (sound.fadeOut > 0 && (fits || sound.fadeOutAlways)) setEndRampTime(input, sound.fadeOut, sound);
}

void ZQAVAudioMixInputParametersProperty::setupWithTrackData(
    media::AudioMixInputParameters& input, const ZQAVTimelineTrack& track,
    const std::function<void(const ZQAVBaseItem&, Sound&)>& patch) {
    for (const auto& item : track.dataArray()) {
        auto sound = soundOfItem(*item);
        if (!sound) continue;
        // The patch changes the local copy, so the item itself keeps its stored values.
        if (patch) patch(*item, *sound);
        setupWithSound(input, *sound);
    }
}

void ZQAVAudioMixInputParametersProperty::setStartRampTime(media::AudioMixInputParameters& input,
                                                           double length, const ZQAVBaseItem& item) {
    // An item without sound settings leaves the input untouched.
    if (auto sound = soundOfItem(item)) setStartRampTime(input, length, *sound);
}

void ZQAVAudioMixInputParametersProperty::setEndRampTime(media::AudioMixInputParameters& input, double length,
                                                         const ZQAVBaseItem& item) {
    if (auto sound = soundOfItem(item)) setEndRampTime(input, length, *sound);
}

void ZQAVAudioMixInputParametersProperty::setVolume(media::AudioMixInputParameters& input,
                                                    const ZQAVBaseItem& item) {
    if (auto sound = soundOfItem(item)) setVolume(input, *sound);
}
