// Copy machine: a bar of light sweeps across the extent like a copier's lamp; behind it `to`, ahead of it
// `from`, the bar itself the colour mixed in by the opacity with a triangular fall-off to its edges.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedTransitions.h"

namespace graphics::transitions {

namespace k = filters::kernels;

QImage copyMachine(const QImage& from, const QImage& to, double time, const QRectF& extent,
                   const QColor& color, float angle, float width, float opacity) {
    const float t = k::progress(time);
    const int h = from.height();
    const float a = std::isnan(angle) ? 0.0f : angle;
    const float dx = std::cos(a), dy = std::sin(a);
    const auto [lo, hi] = k::projectedRange(k::extentOr(extent, from.size()), dx, dy);
    const float bar = (std::isnan(width) || width < 1.0f) ? 1.0f : width;
    // The bar's middle runs from one bar width before the range to one bar width beyond it.
    const float middle = lo - bar + t * (hi - lo + 2.0f * bar);
    const k::Pixel light = k::pixelOf(color);
    const float strength = std::isnan(opacity) ? 0.0f : std::max(0.0f, opacity);
    return k::transitionPixels(from, to, 20, [=](int x, int y, QRgb pa, QRgb pb) {
        const float s = (float(x) + 0.5f) * dx + (float(h - y) - 0.5f) * dy;
        const QRgb under = s < middle ? pb : pa;
        const float profile = 1.0f - std::abs(s - middle) / (0.5f * bar);
        if (profile <= 0.0f) return under;
        return k::pack(k::mix(k::unpack(under), light, std::min(1.0f, strength * profile)));
    });
}

}  // namespace graphics::transitions
