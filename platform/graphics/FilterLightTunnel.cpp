// Light tunnel: an approximation of the named effect (no published formula). The disc of `radius` around
// the centre is kept; every point outside takes the colour of the disc's rim in its direction, turned by
// rotation × (1 − radius / distance), so the rim is drawn out into twisting tunnel walls.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage lightTunnel(const QImage& image, QPointF center, float rotation, float radius) {
    const QImage in = kernels::premultiplied(image);
    if (in.isNull()) return {};
    const int h = in.height();
    const float r = (std::isnan(radius) || radius < 0.0f) ? 0.0f : radius;
    const float turn = std::isnan(rotation) ? 0.0f : rotation;
    const float cx = float(center.x()), cy = float(center.y());
    const kernels::Sampler sampler(in);
    return kernels::generate(in.size(), 80, [&](float x, float y) {
        const float px = x - cx, py = (float(h) - y) - cy;
        const float d = std::sqrt(px * px + py * py);
        if (d <= r) return sampler.at(x, y);
        const float theta = std::atan2(py, px) + turn * (1.0f - r / d);
        // Just inside the rim, so a zero radius still reads the centre pixel.
        const float rim = std::max(0.0f, r - 0.5f);
        const float sx = cx + rim * std::cos(theta), sy = cy + rim * std::sin(theta);
        return sampler.at(sx, float(h) - sy);
    });
}

}  // namespace graphics::filters
