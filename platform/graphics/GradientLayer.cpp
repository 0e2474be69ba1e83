/*
 * Keeps a gradient's colours, locations and end points as one GradientLayerContent inside the
 * layer's state. Setters change a field through editGradient and getters copy one out through
 * readGradient, so access goes by Layer's editState and readState and no gradient field lives in
 * this class.
 */
#include "platform/graphics/GradientLayer.h"

namespace graphics {

// Must run before any accessor: they use std::get<GradientLayerContent>, which throws if the
// content holds another type.
GradientLayer::GradientLayer() {
    editState([](LayerState& s) { s.content = GradientLayerContent{}; });
}

// std::make_shared could not reach the protected constructor.
std::shared_ptr<GradientLayer> GradientLayer::create() {
    return std::shared_ptr<GradientLayer>(new GradientLayer());
}

QList<QColor> GradientLayer::colors() const {
    return readGradient([](const GradientLayerContent& g) { return g.colors; });
}
void GradientLayer::setColors(const QList<QColor>& colors) {
    editGradient([&](GradientLayerContent& g) { g.colors = colors; });
}
QList<double> GradientLayer::locations() const {
    return readGradient([](const GradientLayerContent& g) { return g.locations; });
}
void GradientLayer::setLocations(const QList<double>& locations) {
    editGradient([&](GradientLayerContent& g) { g.locations = locations; });
}
QPointF GradientLayer::startPoint() const {
    return readGradient([](const GradientLayerContent& g) { return g.startPoint; });
}
void GradientLayer::setStartPoint(const QPointF& point) {
    editGradient([&](GradientLayerContent& g) { g.startPoint = point; });
}
QPointF GradientLayer::endPoint() const {
    return readGradient([](const GradientLayerContent& g) { return g.endPoint; });
}
void GradientLayer::setEndPoint(const QPointF& point) {
    editGradient([&](GradientLayerContent& g) { g.endPoint = point; });
}
// Copies the four fields within a single readState call, unlike four separate getters.
GradientLayerContent GradientLayer::content() const {
    return readGradient([](const GradientLayerContent& g) { return g; });
}

}  // namespace graphics
