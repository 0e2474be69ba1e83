// graphics::LayerGeometry — the geometry rules of the layer tree: how a layer's bounds, position, anchor
// point and affine transform place it in its superlayer, and how an affine transform splits into the scale,
// rotation, shear and translation that the "transform.scale" and "transform.rotation.z" animations replace.
// Stateless functions; any thread.
//
// Layer space is y-up: x grows to the right, y grows upwards, a positive rotation turns counter-clockwise.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace graphics {

// An affine transform as R(rotation) · [[scaleX, scaleX·shear], [0, scaleY]] plus a translation
// (column-vector form: x' = a·x + c·y + dx, y' = b·x + d·y + dy).
struct TransformComponents {
    double scaleX = 1.0;
    double scaleY = 1.0;
    double rotation = 0.0;  // radians
    double shear = 0.0;
    double dx = 0.0;
    double dy = 0.0;

    static TransformComponents fromTransform(const QTransform& transform);
    QTransform toTransform() const;
};

namespace LayerGeometry {

// Maps a point of the layer's bounds space to its superlayer's space: the anchor point (a fraction of the
// bounds) sits at `position`, and `transform` turns and scales the layer about it.
QTransform layerToSuperlayer(const QRectF& bounds, const QPointF& position, const QPointF& anchorPoint,
                             const QTransform& transform);

// The smallest rectangle of the superlayer's space that holds the transformed bounds.
QRectF frame(const QRectF& bounds, const QPointF& position, const QPointF& anchorPoint,
             const QTransform& transform);

// The position that puts the untransformed bounds of `size` at `frame`'s origin.
QPointF positionForFrame(const QRectF& frame, const QPointF& anchorPoint);

}  // namespace LayerGeometry
}  // namespace graphics
