// graphics::GradientLayerContent — what a gradient layer shows: colours along the line from `startPoint` to
// `endPoint` (in the unit space of the layer's bounds, y-up: (0, 0) is the bottom-left corner), at
// `locations` (fractions of that line; spread evenly when empty or not one per colour). A plain value held by
// GradientLayer and by snapshots; any thread.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

namespace graphics {

struct GradientLayerContent {
    QList<QColor> colors;
    QList<double> locations;
    QPointF startPoint{0.5, 0.0};
    QPointF endPoint{0.5, 1.0};

    bool operator==(const GradientLayerContent&) const = default;
};

}  // namespace graphics
