// graphics::GradientLayer — a layer filled with a linear gradient over its bounds (the CAGradientLayer
// stand-in): colours at locations along the line from the start point to the end point, in the unit space
// of the bounds (y-up). The "colors" key path animates the colours. Ownership and threads as for Layer.
#pragma once

#include "platform/graphics/GradientLayerContent.h"
#include "platform/graphics/Layer.h"

namespace graphics {

class GradientLayer : public Layer {
  public:
    static std::shared_ptr<GradientLayer> create();

    QList<QColor> colors() const;
    void setColors(const QList<QColor>& colors);
    QList<double> locations() const;
    void setLocations(const QList<double>& locations);
    QPointF startPoint() const;
    void setStartPoint(const QPointF& point);
    QPointF endPoint() const;
    void setEndPoint(const QPointF& point);

    GradientLayerContent content() const;

  protected:
    GradientLayer();

  private:
    template <typename Edit>
    void editGradient(Edit&& edit) {
        editState([&](LayerState& s) { edit(std::get<GradientLayerContent>(s.content)); });
    }
    template <typename Read>
    auto readGradient(Read&& read) const {
        return readState(
            [&](const LayerState& s) { return read(std::get<GradientLayerContent>(s.content)); });
    }
};

}  // namespace graphics
