/*
 * Turns layer placement into matrices and splits matrices into parts that can be changed one at a
 * time. fromTransform and toTransform are inverses for affine input, so a caller can replace the
 * scale or rotation and rebuild the rest unchanged. The placement functions build on
 * layerToSuperlayer, except positionForFrame, which works backwards from a frame and assumes no
 * transform.
 */
#include "platform/graphics/LayerGeometry.h"

#include <cmath>

namespace graphics {

TransformComponents TransformComponents::fromTransform(const QTransform& t) {
    // QTransform is row-vector: x' = m11·x + m21·y + dx, y' = m12·x + m22·y + dy.
    const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
    TransformComponents parts;
    parts.dx = t.dx();
    parts.dy = t.dy();
    parts.scaleX = std::hypot(a, b);
    if (parts.scaleX == 0.0) {
        // Degenerate first column: keep what can be kept (the second column as a scale in y).
        parts.scaleY = std::hypot(c, d);
        // With no x scale the angle has to come from the second column: c = -2, d = 0 gives scaleY
        // 2 and a quarter turn.
        parts.rotation = parts.scaleY == 0.0 ? 0.0 : std::atan2(-c, d);
        return parts;
    }
    parts.rotation = std::atan2(b, a);
    const double cosR = std::cos(parts.rotation), sinR = std::sin(parts.rotation);
    // U = R(-rotation) · A is upper triangular: [[scaleX, u12], [0, scaleY]].
    const double u12 = cosR * c + sinR * d;
    // A mirror shows up as a negative scaleY, since scaleX is a length. A flip in x (a = -1, d =
    // 1) becomes a half turn with scaleY -1.
    parts.scaleY = -sinR * c + cosR * d;
    // The early return above guarantees a divisor other than zero.
    parts.shear = u12 / parts.scaleX;
    return parts;
}

QTransform TransformComponents::toTransform() const {
    const double cosR = std::cos(rotation), sinR = std::sin(rotation);
    const double u11 = scaleX, u12 = scaleX * shear, u22 = scaleY;
    const double a = cosR * u11, b = sinR * u11;
    const double c = cosR * u12 - sinR * u22, d = sinR * u12 + cosR * u22;
    return QTransform(a, b, c, d, dx, dy);
}

namespace LayerGeometry {

QTransform layerToSuperlayer(const QRectF& bounds, const QPointF& position, const QPointF& anchorPoint,
                             const QTransform& transform) {
    const QPointF anchorInBounds(bounds.x() + anchorPoint.x() * bounds.width(),
                                 bounds.y() + anchorPoint.y() * bounds.height());
    // Row vectors apply the leftmost factor first: anchor to the origin, then the transform, then
    // out to position.
    return QTransform::fromTranslate(-anchorInBounds.x(), -anchorInBounds.y()) * transform *
           QTransform::fromTranslate(position.x(), position.y());
}

QRectF frame(const QRectF& bounds, const QPointF& position, const QPointF& anchorPoint,
             const QTransform& transform) {
    // Bounds of 200 by 40 centred on (200, 70) and turned by 90 degrees give the frame (180, -30,
    // 40, 200).
    return layerToSuperlayer(bounds, position, anchorPoint, transform).mapRect(bounds);
}

QPointF positionForFrame(const QRectF& frame, const QPointF& anchorPoint) {
    return {frame.x() + anchorPoint.x() * frame.width(), frame.y() + anchorPoint.y() * frame.height()};
}

}  // namespace LayerGeometry
}  // namespace graphics
