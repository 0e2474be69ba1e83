// Mod: an approximation of the named transition (no published formula). Holes open on a turned, squeezed
// grid of cells, each hole growing from its cell's middle; cells near the centre open first, so the
// target spreads outwards through a pattern of openings.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedTransitions.h"

namespace graphics::transitions {

namespace k = filters::kernels;

QImage mod(const QImage& from, const QImage& to, double time, QPointF center, float angle, float radius,
           float compression) {
    const float t = k::progress(time);
    const int w = from.width(), h = from.height();
    const float cell = 2.0f * ((std::isnan(radius) || radius < 1.0f) ? 1.0f : radius);
    const float squeeze = 1.0f + std::max(0.0f, std::isnan(compression) ? 0.0f : compression) / 100.0f;
    const float a = std::isnan(angle) ? 0.0f : angle;
    const float ca = std::cos(a), sa = std::sin(a);
    const float cx = float(center.x()), cy = float(center.y());
    float reach = 1.0f;
    for (float x : {0.0f, float(w)})
        for (float y : {0.0f, float(h)}) reach = std::max(reach, std::hypot(x - cx, y - cy));
    constexpr float kEdge = 0.05f;  // soft edge of a hole, in units of the half cell diagonal
    const float open =
        t * (2.0f + kEdge);  // hole size at the centre; 1 + edge beyond the farthest cell at t = 1
    const float halfDiagonal = cell * 0.5f * float(M_SQRT2);
    return k::transitionPixels(from, to, 40, [=](int x, int y, QRgb pa, QRgb pb) {
        const float px = float(x) + 0.5f - cx, py = float(h - y) - 0.5f - cy;
        const float u = ca * px + sa * py, v = (-sa * px + ca * py) * squeeze;
        const float lu = u - (std::floor(u / cell) + 0.5f) * cell,
                    lv = v - (std::floor(v / cell) + 0.5f) * cell;
        const float d = std::sqrt(lu * lu + lv * lv) / halfDiagonal;
        const float rho = std::sqrt(px * px + py * py) / reach;
        const float m = k::clamp01((open - rho - d) / kEdge);
        if (m <= 0.0f) return pa;
        if (m >= 1.0f) return pb;
        return k::mixPixels(pa, pb, m);
    });
}

}  // namespace graphics::transitions
