// graphics::LayerRendererEffects — the pixel work behind the renderer's layer effects: the blurred, tinted
// shadow of a layer drawn off screen. Stateless; any thread.
#pragma once

#include <QColor>
#include <QImage>

namespace graphics::LayerRendererEffects {

// The shadow of `layerImage` (premultiplied ARGB): its alpha times `opacity`, tinted `color`, blurred with a
// Gaussian-like blur of standard deviation `sigma` pixels (three box passes each way). Same size as the
// input; pixels beyond its edges count as transparent.
QImage shadowImage(const QImage& layerImage, const QColor& color, double opacity, double sigma);

}  // namespace graphics::LayerRendererEffects
