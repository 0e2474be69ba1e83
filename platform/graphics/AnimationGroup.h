// graphics::AnimationGroup — animations run together on one layer. The group's own timing (begin time,
// duration, repeat, fill) maps the layer's time into the group's; each member then runs on that time with
// its own begin time and fill. Members are not evaluated outside the group's active time unless the group
// fills. Threads as for Animation.
#pragma once

#include "platform/graphics/Animation.h"

#include <QList>

namespace graphics {

class AnimationGroup : public Animation {
  public:
    static std::shared_ptr<AnimationGroup> create();
    // Copies the members too.
    std::shared_ptr<Animation> copy() const override;

    QList<std::shared_ptr<const Animation>> animations() const { return animations_; }
    // Keeps copies of the given animations, so later changes to them do not reach the group.
    void setAnimations(const QList<std::shared_ptr<Animation>>& animations);

  protected:
    AnimationGroup() = default;
    AnimationGroup(const AnimationGroup&) = default;
    void applyAtCycleTime(double seconds, LayerState& state) const override;

  private:
    QList<std::shared_ptr<const Animation>> animations_;
};

}  // namespace graphics
