#include "platform/graphics/AnimationGroup.h"

namespace graphics {

std::shared_ptr<AnimationGroup> AnimationGroup::create() {
    return std::shared_ptr<AnimationGroup>(new AnimationGroup());
}

std::shared_ptr<Animation> AnimationGroup::copy() const {
    // Members are never changed after they join, so the copy may share them.
    return std::shared_ptr<AnimationGroup>(new AnimationGroup(*this));
}

void AnimationGroup::setAnimations(const QList<std::shared_ptr<Animation>>& animations) {
    animations_.clear();
    for (const auto& animation : animations) {
        if (animation) animations_.append(animation->copy());
    }
}

void AnimationGroup::applyAtCycleTime(double seconds, LayerState& state) const {
    for (const auto& animation : animations_) animation->apply(seconds, state, true);
}

}  // namespace graphics
