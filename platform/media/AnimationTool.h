// media::AnimationTool — the hook through which an export lays a layer tree (titles, stickers,
// picture-in-picture layers) over every composed frame. The layers system implements it; the export
// calls it on its own worker thread once per output frame, after the compositor, so an implementation
// renders from a snapshot of its layers, never from state the main thread is editing.
#pragma once

#include "platform/media/Time.h"

#include <QImage>

namespace media {

class AnimationTool {
  public:
    virtual ~AnimationTool() = default;

    // Draws the layers as they stand at composition time `time` over `frame` (render size, BGRA) in place.
    virtual void renderOverFrame(QImage& frame, const Time& time) = 0;
};

}  // namespace media
