// graphics::BasicAnimation — a from–to animation of one key path. A missing from value starts at the layer's
// current value (its model value with the animations before this one applied), a missing to value ends
// there. Threads as for Animation.
//
//     auto slide = graphics::BasicAnimation::create("position");
//     slide->setFromValue(QPointF(690, 150));
//     slide->setToValue(QPointF(200, 150));
//     slide->setDuration(2.0);
//     layer->addAnimation(slide, "animation");
#pragma once

#include "platform/graphics/PropertyAnimation.h"

#include <QVariant>

namespace graphics {

class BasicAnimation : public PropertyAnimation {
  public:
    static std::shared_ptr<BasicAnimation> create(const QString& keyPath);
    std::shared_ptr<Animation> copy() const override;

    QVariant fromValue() const { return fromValue_; }
    void setFromValue(const QVariant& value) { fromValue_ = value; }
    QVariant toValue() const { return toValue_; }
    void setToValue(const QVariant& value) { toValue_ = value; }

  protected:
    explicit BasicAnimation(const QString& keyPath) : PropertyAnimation(keyPath) {}
    BasicAnimation(const BasicAnimation&) = default;
    void applyAtCycleTime(double seconds, LayerState& state) const override;

  private:
    QVariant fromValue_;
    QVariant toValue_;
};

}  // namespace graphics
