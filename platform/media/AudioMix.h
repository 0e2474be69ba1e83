// media::AudioMix — the volume settings of a composition's audio tracks: one AudioMixInputParameters per
// track that is not at a constant 1.0. A track without parameters plays at full volume and keeps its
// pitch at other speeds.
//
// Built on the main thread; a reader or an export takes a copy() when it starts, so later edits do not
// race with it.
#pragma once

#include "platform/media/AudioMixInputParameters.h"

#include <QList>

#include <memory>

namespace media {

class AudioMix {
  public:
    static std::shared_ptr<AudioMix> create();

    const QList<std::shared_ptr<AudioMixInputParameters>>& inputParameters() const {
        return inputParameters_;
    }
    void setInputParameters(const QList<std::shared_ptr<AudioMixInputParameters>>& parameters);
    // The first parameters for `trackID`, or null.
    std::shared_ptr<AudioMixInputParameters> inputParametersForTrackID(int trackID) const;

    // A deep copy: the parameters are copied too.
    std::shared_ptr<AudioMix> copy() const;

  private:
    QList<std::shared_ptr<AudioMixInputParameters>> inputParameters_;
};

}  // namespace media
