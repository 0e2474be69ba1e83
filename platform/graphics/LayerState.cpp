/*
 * Reads and writes a layer's animatable properties by key path. A string is turned into an
 * enumerator by table, the enumerator tells which kind of value it takes, and setValue converts
 * the incoming value to that kind before storing it. Scale and rotation have no fields of their
 * own: reading splits the transform into components, and writing splits it, changes a component
 * and builds it again.
 */
#include "platform/graphics/LayerState.h"

#include "platform/graphics/AnimationValue.h"
#include "platform/graphics/LayerGeometry.h"

#include <QHash>

namespace graphics {

// The table is built on the first call and matched exactly, case included. A string not listed
// gives Unknown, which value answers with null and setValue refuses.
LayerKeyPath layerKeyPath(const QString& keyPath) {
    static const QHash<QString, LayerKeyPath> paths = {
        {QStringLiteral("position"), LayerKeyPath::Position},
        {QStringLiteral("opacity"), LayerKeyPath::Opacity},
        {QStringLiteral("transform.scale"), LayerKeyPath::Scale},
        {QStringLiteral("transform.scale.x"), LayerKeyPath::ScaleX},
        {QStringLiteral("transform.scale.y"), LayerKeyPath::ScaleY},
        {QStringLiteral("transform.rotation"), LayerKeyPath::Rotation},
        {QStringLiteral("transform.rotation.z"), LayerKeyPath::Rotation},
        {QStringLiteral("backgroundColor"), LayerKeyPath::BackgroundColor},
        {QStringLiteral("borderColor"), LayerKeyPath::BorderColor},
        {QStringLiteral("shadowColor"), LayerKeyPath::ShadowColor},
        {QStringLiteral("foregroundColor"), LayerKeyPath::ForegroundColor},
        {QStringLiteral("contents"), LayerKeyPath::Contents},
        {QStringLiteral("colors"), LayerKeyPath::Colors},
    };
    return paths.value(keyPath, LayerKeyPath::Unknown);
}

LayerValueKind layerValueKind(LayerKeyPath path) {
    switch (path) {
        case LayerKeyPath::Position:
            return LayerValueKind::Point;
        case LayerKeyPath::BackgroundColor:
        case LayerKeyPath::BorderColor:
        case LayerKeyPath::ShadowColor:
        case LayerKeyPath::ForegroundColor:
            return LayerValueKind::Color;
        case LayerKeyPath::Contents:
            return LayerValueKind::Image;
        case LayerKeyPath::Colors:
            return LayerValueKind::ColorList;
        // Covers opacity, the scales and rotation, but Unknown as well, so a caller has to rule
        // that out first.
        default:
            return LayerValueKind::Number;
    }
}

QVariant LayerState::value(LayerKeyPath path) const {
    switch (path) {
        case LayerKeyPath::Unknown:
            return {};
        case LayerKeyPath::Position:
            return position;
        case LayerKeyPath::Opacity:
            return opacity;
        case LayerKeyPath::Scale: {
            const auto parts = TransformComponents::fromTransform(transform);
            // One number stands for both axes: scales of 1 and 3 read as 2, and writing that 2
            // back makes both axes 2.
            return (parts.scaleX + parts.scaleY) / 2.0;
        }
        case LayerKeyPath::ScaleX:
            return TransformComponents::fromTransform(transform).scaleX;
        case LayerKeyPath::ScaleY:
            return TransformComponents::fromTransform(transform).scaleY;
        case LayerKeyPath::Rotation:
            return TransformComponents::fromTransform(transform).rotation;
        case LayerKeyPath::BackgroundColor:
            return backgroundColor;
        case LayerKeyPath::BorderColor:
            return borderColor;
        case LayerKeyPath::ShadowColor:
            return shadow.color;
        case LayerKeyPath::ForegroundColor:
            if (const auto* text = std::get_if<TextLayerContent>(&content)) return text->foregroundColor;
            return {};
        case LayerKeyPath::Contents:
            return contents;
        case LayerKeyPath::Colors:
            // Colours exist only in gradient content; another layer answers with null. The list
            // needs fromValue because QVariant has no constructor for it.
            if (const auto* gradient = std::get_if<GradientLayerContent>(&content))
                return QVariant::fromValue(gradient->colors);
            return {};
    }
    return {};
}

bool LayerState::setValue(LayerKeyPath path, const QVariant& raw) {
    if (path == LayerKeyPath::Unknown) return false;
    // Conversion comes before the first write, so a value of the wrong type leaves the state as it
    // was.
    const auto normalized = AnimationValue::normalized(layerValueKind(path), raw);
    if (!normalized) return false;
    const QVariant& v = *normalized;
    // Changes one part of the transform and carries the others over from the split, so setting the
    // rotation, for example, keeps the scales.
    auto setComponent = [this](auto change) {
        auto parts = TransformComponents::fromTransform(transform);
        change(parts);
        transform = parts.toTransform();
    };
    switch (path) {
        case LayerKeyPath::Unknown:
            return false;
        case LayerKeyPath::Position:
            position = v.toPointF();
            return true;
        case LayerKeyPath::Opacity:
            opacity = v.toDouble();
            return true;
        case LayerKeyPath::Scale:
            setComponent([&](TransformComponents& p) { p.scaleX = p.scaleY = v.toDouble(); });
            return true;
        case LayerKeyPath::ScaleX:
            setComponent([&](TransformComponents& p) { p.scaleX = v.toDouble(); });
            return true;
        case LayerKeyPath::ScaleY:
            setComponent([&](TransformComponents& p) { p.scaleY = v.toDouble(); });
            return true;
        case LayerKeyPath::Rotation:
            setComponent([&](TransformComponents& p) { p.rotation = v.toDouble(); });
            return true;
        case LayerKeyPath::BackgroundColor:
            backgroundColor = v.value<QColor>();
            return true;
        case LayerKeyPath::BorderColor:
            borderColor = v.value<QColor>();
            return true;
        case LayerKeyPath::ShadowColor:
            shadow.color = v.value<QColor>();
            return true;
        case LayerKeyPath::ForegroundColor:
            // The value has the right kind by now, but a layer without text content has nowhere to
            // keep it, so the write is refused.
            if (auto* text = std::get_if<TextLayerContent>(&content)) {
                text->foregroundColor = v.value<QColor>();
                return true;
            }
            return false;
        case LayerKeyPath::Contents:
            contents = v.value<QImage>();
            return true;
        case LayerKeyPath::Colors:
            if (auto* gradient = std::get_if<GradientLayerContent>(&content)) {
                // Only the colours change, not the locations. If the new list has another length,
                // the renderer spaces the colours evenly: two colours against three locations go
                // to 0 and 1.
                gradient->colors = v.value<QList<QColor>>();
                return true;
            }
            return false;
    }
    // The enumerators have all returned above; this line answers for a value outside the
    // enumeration.
    return false;
}

}  // namespace graphics
