// graphics::KeyframeAnimation — an animation of one key path through a list of values, each reached at its
// key time (a fraction 0 … 1 of the duration). Threads as for Animation.
//
// Key times: when there are at least as many as values and the first of them rise from 0 … 1, value i is
// reached at key time i (surplus key times are ignored); otherwise the values are spread evenly (i / (n − 1)
// for linear, i / n for discrete). Before the first key time the first value holds, after the last the last.
// Linear mode interpolates between neighbours where the kind allows it (a picture holds until the next key
// time, so a "contents" animation shows frame i from key time i on); discrete mode always holds.
#pragma once

#include "platform/graphics/PropertyAnimation.h"

#include <QList>
#include <QVariant>

namespace graphics {

class KeyframeAnimation : public PropertyAnimation {
  public:
    enum class CalculationMode { Linear, Discrete };

    static std::shared_ptr<KeyframeAnimation> create(const QString& keyPath);
    std::shared_ptr<Animation> copy() const override;

    QList<QVariant> values() const { return values_; }
    void setValues(const QList<QVariant>& values) { values_ = values; }
    QList<double> keyTimes() const { return keyTimes_; }
    void setKeyTimes(const QList<double>& keyTimes) { keyTimes_ = keyTimes; }
    CalculationMode calculationMode() const { return mode_; }
    void setCalculationMode(CalculationMode mode) { mode_ = mode; }

    // The key times used for evaluation (see the header comment), one per value.
    QList<double> effectiveKeyTimes() const;

  protected:
    explicit KeyframeAnimation(const QString& keyPath) : PropertyAnimation(keyPath) {}
    KeyframeAnimation(const KeyframeAnimation&) = default;
    void applyAtCycleTime(double seconds, LayerState& state) const override;

  private:
    QList<QVariant> values_;
    QList<double> keyTimes_;
    CalculationMode mode_ = CalculationMode::Linear;
};

}  // namespace graphics
