/*
 * Blends between two end values and writes the result into the layer's state, at the cycle
 * position that Animation::apply() has worked out.
 */
#include "platform/graphics/BasicAnimation.h"

#include "platform/graphics/AnimationValue.h"

namespace graphics {

std::shared_ptr<BasicAnimation> BasicAnimation::create(const QString& keyPath) {
    return std::shared_ptr<BasicAnimation>(new BasicAnimation(keyPath));
}

std::shared_ptr<Animation> BasicAnimation::copy() const {
    return std::shared_ptr<BasicAnimation>(new BasicAnimation(*this));
}

void BasicAnimation::applyAtCycleTime(double seconds, LayerState& state) const {
    const LayerKeyPath path = parsedKeyPath();
    if (path == LayerKeyPath::Unknown || (!fromValue_.isValid() && !toValue_.isValid())) return;
    const LayerValueKind kind = layerValueKind(path);
    // Read before the write below, so a missing end takes the value left by earlier animations.
    const QVariant current = state.value(path);
    const auto from = AnimationValue::normalized(kind, fromValue_.isValid() ? fromValue_ : current);
    const auto to = AnimationValue::normalized(kind, toValue_.isValid() ? toValue_ : current);
    if (!from || !to) return;
    // Never divides by zero: a duration of 0 counts as 0.25, so 0.1 s gives 0.4.
    const double fraction = seconds / effectiveDuration();
    state.setValue(path, AnimationValue::interpolate(kind, *from, *to, fraction));
}

}  // namespace graphics
