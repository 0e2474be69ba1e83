/*
 * Evaluates a list of values at one moment of a cycle and writes the result into the layer state.
 * applyAtCycleTime turns seconds into a fraction of the duration, finds the last key reached among
 * effectiveKeyTimes, then holds a value or blends it with the next. There is one time per value,
 * so one index serves both lists.
 */
#include "platform/graphics/KeyframeAnimation.h"

#include "platform/graphics/AnimationValue.h"

#include <algorithm>
#include <cmath>

namespace graphics {

namespace {
// Key times often arrive as single-precision fractions; a time exactly on a key must reach that key.
constexpr double kKeyTimeTolerance = 1e-6;
}  // namespace

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::create(const QString& keyPath) {
    return std::shared_ptr<KeyframeAnimation>(new KeyframeAnimation(keyPath));
}

std::shared_ptr<Animation> KeyframeAnimation::copy() const {
    return std::shared_ptr<KeyframeAnimation>(new KeyframeAnimation(*this));
}

QList<double> KeyframeAnimation::effectiveKeyTimes() const {
    const qsizetype n = values_.size();
    if (keyTimes_.size() >= n) {
        // One non-finite, out-of-range or falling time among the first n rejects the whole list;
        // equal neighbours pass.
        bool usable = true;
        for (qsizetype i = 0; i < n && usable; ++i) {
            const double t = keyTimes_[i];
            usable = std::isfinite(t) && t >= 0.0 && t <= 1.0 && (i == 0 || t >= keyTimes_[i - 1]);
        }
        if (usable) return keyTimes_.mid(0, n);
    }
    QList<double> even;
    even.reserve(n);
    const bool discrete = mode_ == CalculationMode::Discrete;
    for (qsizetype i = 0; i < n; ++i) {
        // Four values give 0, 1/3, 2/3, 1 in linear mode, and 0, 0.25, 0.5, 0.75 in discrete,
        // where the last value needs its own share of the cycle. The max avoids 0 / 0 for a single
        // value.
        const double steps = discrete ? double(n) : double(std::max<qsizetype>(n - 1, 1));
        even.append(double(i) / steps);
    }
    return even;
}

void KeyframeAnimation::applyAtCycleTime(double seconds, LayerState& state) const {
    const LayerKeyPath path = parsedKeyPath();
    if (path == LayerKeyPath::Unknown || values_.isEmpty()) return;
    const LayerValueKind kind = layerValueKind(path);
    const QList<double> times = effectiveKeyTimes();
    const double f = seconds / effectiveDuration();

    // The last key reached at f (-1 before the first).
    qsizetype i = -1;
    while (i + 1 < times.size() && times[i + 1] <= f + kKeyTimeTolerance) ++i;

    const qsizetype last = values_.size() - 1;
    if (i < 0 || i == last || mode_ == CalculationMode::Discrete) {
        const auto value = AnimationValue::normalized(kind, values_[std::max<qsizetype>(i, 0)]);
        if (value) state.setValue(path, *value);
        return;
    }
    const auto from = AnimationValue::normalized(kind, values_[i]);
    const auto to = AnimationValue::normalized(kind, values_[i + 1]);
    if (!from || !to) return;
    const double span = times[i + 1] - times[i];
    // With times 0, 0.5, 1 and f = 0.75, i is 1 and local is 0.5. The clamp catches an f that the
    // tolerance let sit just below times[i].
    const double local = span > 0.0 ? std::clamp((f - times[i]) / span, 0.0, 1.0) : 1.0;
    state.setValue(path, AnimationValue::interpolate(kind, *from, *to, local));
}

}  // namespace graphics
