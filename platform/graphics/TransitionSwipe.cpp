// Swipe: a soft straight edge crosses the extent; behind it `to`, ahead of it `from`, and inside it the
// two mixed with the edge colour mixed in by the opacity (strongest mid-edge).
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedTransitions.h"

namespace graphics::transitions {

namespace k = filters::kernels;

QImage swipe(const QImage& from, const QImage& to, double time, const QRectF& extent, const QColor& color,
             float angle, float width, float opacity) {
    const float t = k::progress(time);
    const int h = from.height();
    const float a = std::isnan(angle) ? 0.0f : angle;
    const float dx = std::cos(a), dy = std::sin(a);
    const auto [lo, hi] = k::projectedRange(k::extentOr(extent, from.size()), dx, dy);
    const float edge = (std::isnan(width) || width < 1.0f) ? 1.0f : width;
    // The edge's leading side goes from the start of the range to beyond its end by one edge width.
    const float front = lo + t * (hi - lo + edge);
    const k::Pixel tint = k::pixelOf(color);
    const float mixIn = std::clamp(std::isnan(opacity) ? 0.0f : opacity, 0.0f, 1.0f);
    return k::transitionPixels(from, to, 20, [=](int x, int y, QRgb pa, QRgb pb) {
        const float s = (float(x) + 0.5f) * dx + (float(h - y) - 0.5f) * dy;
        const float m = k::clamp01((front - s) / edge);
        if (m <= 0.0f) return pa;
        if (m >= 1.0f) return pb;
        const k::Pixel blend = k::mix(k::unpack(pa), k::unpack(pb), m);
        return k::pack(k::mix(blend, tint, mixIn * (1.0f - std::abs(2.0f * m - 1.0f))));
    });
}

}  // namespace graphics::transitions
