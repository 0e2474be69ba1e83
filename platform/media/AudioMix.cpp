/*
 * Holds shared parameters objects and finds them by track ID; copy() clones those objects too, so
 * a reader's mix no longer changes with the original.
 */
#include "platform/media/AudioMix.h"

namespace media {

std::shared_ptr<AudioMix> AudioMix::create() {
    return std::make_shared<AudioMix>();
}

void AudioMix::setInputParameters(const QList<std::shared_ptr<AudioMixInputParameters>>& parameters) {
    inputParameters_.clear();
    // Nulls are dropped here because the lookup and copy() dereference the entries unchecked.
    for (const auto& p : parameters)
        if (p) inputParameters_.append(p);
}

std::shared_ptr<AudioMixInputParameters> AudioMix::inputParametersForTrackID(int trackID) const {
    for (const auto& p : inputParameters_)
        if (p->trackID() == trackID) return p;
    return nullptr;
}

std::shared_ptr<AudioMix> AudioMix::copy() const {
    auto mix = create();
    for (const auto& p : inputParameters_) mix->inputParameters_.append(p->copy());
    return mix;
}

}  // namespace media
