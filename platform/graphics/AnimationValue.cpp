/*
 * Brings loosely typed QVariants to one canonical type per LayerValueKind and blends two such
 * values. BasicAnimation passes both ends through normalized() and gives up on nullopt;
 * interpolate() then reads the variants without checking them, so an end that skipped that step
 * could silently turn into 0 or an invalid colour. The two switches must agree on the type each
 * kind carries.
 */
#include "platform/graphics/AnimationValue.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>

namespace graphics::AnimationValue {

namespace {

bool isNumber(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

std::optional<QColor> toColor(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QColor>()) return v.value<QColor>();
    return std::nullopt;
}

// An invalid colour enters as transparent black, and alpha is not premultiplied: from none to
// opaque red at f = 0.5 gives red 0.5 with alpha 0.5, so the colour darkens while it fades in.
QColor mix(const QColor& a, const QColor& b, double f) {
    const QColor from = a.isValid() ? a.toRgb() : QColor(0, 0, 0, 0);
    const QColor to = b.isValid() ? b.toRgb() : QColor(0, 0, 0, 0);
    auto lerp = [f](float x, float y) { return x + (y - x) * f; };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

}  // namespace

std::optional<QVariant> normalized(LayerValueKind kind, const QVariant& value) {
    switch (kind) {
        case LayerValueKind::Number:
            if (isNumber(value)) return QVariant(value.toDouble());
            return std::nullopt;
        case LayerValueKind::Point:
            if (value.metaType() == QMetaType::fromType<QPointF>()) return value;
            if (value.metaType() == QMetaType::fromType<QPoint>()) return QVariant(QPointF(value.toPoint()));
            return std::nullopt;
        case LayerValueKind::Color:
            if (auto color = toColor(value)) return QVariant(*color);
            return std::nullopt;
        case LayerValueKind::Image:
            if (value.metaType() == QMetaType::fromType<QImage>()) return value;
            return std::nullopt;
        case LayerValueKind::ColorList: {
            if (value.metaType() == QMetaType::fromType<QList<QColor>>()) return value;
            if (value.metaType() != QMetaType::fromType<QVariantList>()) return std::nullopt;
            QList<QColor> colors;
            for (const QVariant& item : value.toList()) {
                auto color = toColor(item);
                // One entry that is not a QColor rejects the whole list, since dropping it would
                // shift the pairing by index; an empty list passes.
                if (!color) return std::nullopt;
                colors.append(*color);
            }
            return QVariant::fromValue(colors);
        }
    }
    return std::nullopt;
}

QVariant interpolate(LayerValueKind kind, const QVariant& from, const QVariant& to, double f) {
    // Outside 0 to 1 the nearer end is returned untouched, so nothing overshoots. This is also
    // where pictures and lists of unequal length finally switch to `to`.
    if (f <= 0.0) return from;
    if (f >= 1.0) return to;
    switch (kind) {
        case LayerValueKind::Number: {
            const double a = from.toDouble(), b = to.toDouble();
            return a + (b - a) * f;
        }
        case LayerValueKind::Point: {
            const QPointF a = from.toPointF(), b = to.toPointF();
            return a + (b - a) * f;
        }
        case LayerValueKind::Color:
            return mix(from.value<QColor>(), to.value<QColor>(), f);
        case LayerValueKind::Image:
            return from;
        case LayerValueKind::ColorList: {
            const auto a = from.value<QList<QColor>>(), b = to.value<QList<QColor>>();
            if (a.size() != b.size()) return from;
            QList<QColor> mixed;
            mixed.reserve(a.size());
            for (qsizetype i = 0; i < a.size(); ++i) mixed.append(mix(a[i], b[i], f));
            return QVariant::fromValue(mixed);
        }
    }
    return from;
}

}  // namespace graphics::AnimationValue
