// graphics::LayerState — every drawn and animated property of one layer as a plain value: geometry, look,
// contents, shadow, timing and, for text and gradient layers, their content. A Layer keeps one under the
// tree lock; a snapshot copies it; animations change a copy of it at a time (the presentation). Also the
// animatable key paths and how a value is read from and written into a state. Any thread (plain value).
#pragma once

#include "platform/graphics/GradientLayerContent.h"
#include "platform/graphics/LayerTiming.h"
#include "platform/graphics/TextLayerContent.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVariant>

#include <variant>

namespace graphics {

// How contents fill the bounds.
enum class ContentsGravity {
    Resize,        // stretched over the bounds (the default)
    ResizeAspect,  // fitted inside the bounds, aspect kept, centred
};

struct LayerShadow {
    QColor color = Qt::black;
    double opacity = 0.0;       // 0 draws no shadow
    QPointF offset{0.0, -3.0};  // in the superlayer's y-up space: (0, -3) is 3 points below
    double radius = 3.0;        // blur radius in points

    bool operator==(const LayerShadow&) const = default;
};

// The key paths that animations may drive; values are numbers (double), points (QPointF), colours (QColor),
// pictures (QImage) or colour lists (QList<QColor>).
enum class LayerKeyPath {
    Unknown,
    Position,         // "position"                      QPointF
    Opacity,          // "opacity"                       double
    Scale,            // "transform.scale"               double, both axes
    ScaleX,           // "transform.scale.x"             double
    ScaleY,           // "transform.scale.y"             double
    Rotation,         // "transform.rotation", "transform.rotation.z"  double, radians
    BackgroundColor,  // "backgroundColor"               QColor
    BorderColor,      // "borderColor"                   QColor
    ShadowColor,      // "shadowColor"                   QColor
    ForegroundColor,  // "foregroundColor" (text layers) QColor
    Contents,         // "contents"                      QImage
    Colors,           // "colors" (gradient layers)      QList<QColor>
};

enum class LayerValueKind { Number, Point, Color, Image, ColorList };

LayerKeyPath layerKeyPath(const QString& keyPath);
LayerValueKind layerValueKind(LayerKeyPath path);

struct LayerState {
    QRectF bounds;
    QPointF position;
    QPointF anchorPoint{0.5, 0.5};
    QTransform transform;  // about the anchor point; may rotate, scale and shear
    double opacity = 1.0;
    bool hidden = false;
    QColor backgroundColor;  // invalid: no background
    double cornerRadius = 0.0;
    double borderWidth = 0.0;
    QColor borderColor = Qt::black;
    QImage contents;
    ContentsGravity contentsGravity = ContentsGravity::Resize;
    bool masksToBounds = false;
    LayerShadow shadow;
    LayerTiming timing;
    std::variant<std::monostate, TextLayerContent, GradientLayerContent> content;

    // The value under `path`, null when the path does not apply to this layer (a text colour of a plain
    // layer).
    QVariant value(LayerKeyPath path) const;
    // Writes `value` (any type convertible to the path's kind) under `path`; false, and nothing changed, when
    // the path does not apply or the value has the wrong type.
    bool setValue(LayerKeyPath path, const QVariant& value);
};

}  // namespace graphics
