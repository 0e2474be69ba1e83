// graphics::Animation — the base of the layer animations: timing (begin time, duration, repeat count,
// autoreverse, fill mode, removal on completion) and evaluation at a time into a layer's state. Subclasses:
// BasicAnimation (from–to), KeyframeAnimation (values at key times) and AnimationGroup.
//
// Times are seconds on the host layer's local timeline (or the group's, for an animation inside a group).
// The progress within one cycle is linear. A duration of 0 means the default of 0.25 s. A repeat count of
// kRepeatForever (or the largest float, as engines pass it) repeats for as long as the layer is shown.
// Before its begin time an animation shows its start value only when it fills backwards; after its active
// time its end value only when it fills forwards and is not removed on completion (inside a group, only the
// group's own removal counts).
//
// Ownership and threads: callers build an animation and hand it to Layer::addAnimation, which keeps its own
// copy and never changes it, so that copy is shared read-only by snapshots on any thread. An animation object
// that is still being configured belongs to one thread at a time.
#pragma once

#include "platform/graphics/LayerState.h"
#include "platform/graphics/LayerTiming.h"

#include <limits>
#include <memory>
#include <optional>

namespace graphics {

inline constexpr float kRepeatForever = std::numeric_limits<float>::infinity();
inline constexpr double kDefaultAnimationDuration = 0.25;

class Animation {
  public:
    virtual ~Animation() = default;

    // A deep copy with the same settings.
    virtual std::shared_ptr<Animation> copy() const = 0;

    double beginTime() const { return beginTime_; }
    void setBeginTime(double seconds) { beginTime_ = seconds; }
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    float repeatCount() const { return repeatCount_; }
    void setRepeatCount(float count) { repeatCount_ = count; }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool on) { autoreverses_ = on; }
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode) { fillMode_ = mode; }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool on) { removedOnCompletion_ = on; }

    // The duration used for evaluation (the default for 0 or less) and the whole active time with repeats
    // and reversals (infinite when it repeats for ever).
    double effectiveDuration() const;
    double activeDuration() const;

    // Writes the animation's value at `time` into `state`; leaves it alone when the animation shows nothing
    // at that time. `inGroup` is true for an animation evaluated by its group.
    void apply(double time, LayerState& state, bool inGroup = false) const;

    // Seconds into one cycle (0 … effectiveDuration) at `time`, or nullopt when nothing is shown then.
    std::optional<double> cycleTime(double time, bool inGroup = false) const;

  protected:
    Animation() = default;
    Animation(const Animation&) = default;
    Animation& operator=(const Animation&) = default;

    // Writes the value `seconds` into one cycle (of `effectiveDuration()` seconds).
    virtual void applyAtCycleTime(double seconds, LayerState& state) const = 0;

  private:
    double beginTime_ = 0.0;
    double duration_ = 0.0;
    float repeatCount_ = 0.0f;
    bool autoreverses_ = false;
    FillMode fillMode_ = FillMode::Removed;
    bool removedOnCompletion_ = true;
};

}  // namespace graphics
