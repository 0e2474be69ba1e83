// ZQAVLayerAnimationHelper — the entrance animations of stack layers, made from an item's motion code
// (ZQAVMotionType: 0 none, 1…8 moves in from an edge or corner, 9 and 10 scale, 11 and 12 rotate; any
// other code none). Each is a 2-second from–to animation that begins at the start of the host layer's
// timeline and is kept after it ends; the stack variant fills backwards (the layer waits at the start
// value before its time), the photo variant drifts across the layer's own place and fills forwards.
// Neither adds the animation: the caller does (ZQAVContentLayer under "animation").
//
// LayerExtension holds five one-call animation shortcuts on any layer.
//
// Stateless; main thread (the functions read the layer's geometry and superlayer at the moment of the call).
#pragma once

#include "platform/graphics/BasicAnimation.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/Layer.h"

#include <QPointF>

#include <cstdint>
#include <memory>

class ZQAVLayerAnimationHelper {
  public:
    static constexpr double kDuration = 2.0;

    // Stack variant: slides in from just beyond the render area's edge (the superlayer's bounds, or the play
    // frame size while the layer has no superlayer with a width), or scales/turns into place. nullptr for
    // codes without an animation.
    static std::shared_ptr<graphics::BasicAnimation> animationWithType(int64_t type,
                                                                       const graphics::Layer& layer);
    // Photo variant: moves by a twelfth of the layer's height on either side of its position, or
    // scales/turns.
    static std::shared_ptr<graphics::BasicAnimation> photoAnimationWithType(int64_t type,
                                                                            const graphics::Layer& layer);
};

namespace LayerExtension {

// Each adds its 1-second animation to `layer` under its own key ("positionAnimation", "scaleAnimation",
// "opacityAnimation", "rotateAnimation"; the shake under "shakeAnimation", repeating for ever).
void makePositionAnimationWithFormPoint(graphics::Layer& layer, const QPointF& from, const QPointF& to);
void makeScaleAnimationWithFromScale(graphics::Layer& layer, float from, float to);
void makeOpacityAnimationWithFromOpacity(graphics::Layer& layer, float from, float to);
void makeRotateAnimationWithToRotation(graphics::Layer& layer, float radians);
void makeShakeAnimation(graphics::Layer& layer);

}  // namespace LayerExtension
