#include "platform/graphics/Animation.h"

#include <algorithm>
#include <cmath>

namespace graphics {

double Animation::effectiveDuration() const {
    return duration_ > 0.0 && std::isfinite(duration_) ? duration_ : kDefaultAnimationDuration;
}

double Animation::activeDuration() const {
    const double cycle = effectiveDuration() * (autoreverses_ ? 2.0 : 1.0);
    if (std::isinf(repeatCount_)) return std::numeric_limits<double>::infinity();
    const double repeats = repeatCount_ > 0.0f && !std::isnan(repeatCount_) ? double(repeatCount_) : 1.0;
    return cycle * repeats;
}

std::optional<double> Animation::cycleTime(double time, bool inGroup) const {
    if (std::isnan(time)) return std::nullopt;
    const double d = effectiveDuration();
    const double cycle = autoreverses_ ? 2.0 * d : d;
    const double active = activeDuration();
    // kBeginTimeAtZero is the start itself, so the start value shows at exactly 0 too.
    const double begin = std::abs(beginTime_) <= kBeginTimeAtZero ? 0.0 : beginTime_;
    const double local = time - begin;

    double position;  // seconds into the current cycle (0 … cycle)
    if (local < 0.0) {
        if (!fillsBackwards(fillMode_)) return std::nullopt;
        position = 0.0;
    } else if (local >= active) {
        const bool keepsEnd = fillsForwards(fillMode_) && (inGroup || !removedOnCompletion_);
        if (!keepsEnd) return std::nullopt;
        position = std::fmod(active, cycle);
        // A whole number of cycles ends at the end of the last one, not at the start of the next.
        if (position == 0.0) position = cycle;
    } else {
        position = std::fmod(local, cycle);
    }
    if (autoreverses_ && position > d) position = cycle - position;
    return std::clamp(position, 0.0, d);
}

void Animation::apply(double time, LayerState& state, bool inGroup) const {
    if (const auto seconds = cycleTime(time, inGroup)) applyAtCycleTime(*seconds, state);
}

}  // namespace graphics
