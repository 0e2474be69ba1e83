// Op tile: an approximation of the named op-art effect (no published formula). The plane is cut into
// square tiles in a frame turned about the centre; every tile shows a shrunken view of the picture around
// its own place, so the picture repeats in a grid of small copies.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage opTile(const QImage& image, QPointF center, float scale, float angle, float width) {
    const QImage in = kernels::premultiplied(image);
    if (in.isNull()) return {};
    const float tile = (std::isnan(width) || width < 1.0f) ? 1.0f : width;
    const float zoom = (std::isnan(scale) || scale <= 0.0f) ? 1.0f : scale;
    const float a = std::isnan(angle) ? 0.0f : angle;
    const float ca = std::cos(a), sa = std::sin(a);
    // Work y up, as the centre is given; the sampler reads y down.
    const int h = in.height();
    const float cx = float(center.x()), cy = float(center.y());
    const kernels::Sampler sampler(in);
    return kernels::generate(in.size(), 60, [&](float x, float y) {
        const float px = x - cx, py = (float(h) - y) - cy;
        const float u = ca * px + sa * py, v = -sa * px + ca * py;  // into the tile frame
        const float tu = (std::floor(u / tile) + 0.5f) * tile, tv = (std::floor(v / tile) + 0.5f) * tile;
        const float su = tu + (u - tu) * zoom, sv = tv + (v - tv) * zoom;
        const float sx = ca * su - sa * sv + cx, sy = sa * su + ca * sv + cy;  // back to the picture
        return sampler.at(sx, float(h) - sy);
    });
}

}  // namespace graphics::filters
