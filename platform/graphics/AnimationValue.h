// graphics::AnimationValue — the values that animations carry (QVariant holding a number, a point, a colour,
// a picture or a list of colours) checked against the kind a key path expects, and interpolated between
// two of them. Stateless; any thread.
//
// Numbers, points and colours (component by component, straight alpha; no colour counts as transparent)
// interpolate linearly; colour lists interpolate pairwise when both lists are as long; pictures and lists
// of different length do not interpolate: the earlier value holds until the later one is reached.
#pragma once

#include "platform/graphics/LayerState.h"

#include <QVariant>

#include <optional>

namespace graphics::AnimationValue {

// `value` in the canonical type of `kind` (double, QPointF, QColor, QImage, QList<QColor>); nullopt when it
// cannot stand for that kind (a string where a number is due, a number where a picture is due).
std::optional<QVariant> normalized(LayerValueKind kind, const QVariant& value);

// The value a fraction `f` of the way from `from` to `to` (both already normalized to `kind`).
QVariant interpolate(LayerValueKind kind, const QVariant& from, const QVariant& to, double f);

}  // namespace graphics::AnimationValue
