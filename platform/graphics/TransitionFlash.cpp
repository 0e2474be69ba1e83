// Flash: an approximation of the named transition (no published formula). Up to the fade threshold a
// flash of the colour grows from the centre, its core a smooth disc and rays around it to
// maxStriationRadius times the core; at the threshold it covers everything; after it the colour fades
// into `to`.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedTransitions.h"

namespace graphics::transitions {

namespace k = filters::kernels;

QImage flash(const QImage& from, const QImage& to, double time, QPointF center, const QRectF& extent,
             const QColor& color, float maxStriationRadius, float striationStrength, float striationContrast,
             float fadeThreshold) {
    const float t = k::progress(time);
    const int h = from.height();
    const float threshold = std::clamp(std::isnan(fadeThreshold) ? 0.85f : fadeThreshold, 0.01f, 0.99f);
    const QRectF area = k::extentOr(extent, from.size());
    const float cx = float(center.x()), cy = float(center.y());
    float reach = 1.0f;  // distance from the centre to the extent's farthest corner
    for (const QPointF& c : {area.bottomLeft(), area.bottomRight(), area.topLeft(), area.topRight()})
        reach = std::max(reach, float(std::hypot(c.x() - cx, c.y() - cy)));
    const k::Pixel light = k::pixelOf(color);
    if (t >= threshold) {
        const float m = (t - threshold) / (1.0f - threshold);
        return k::transitionPixels(from, to, 12, [=](int, int, QRgb, QRgb pb) {
            return m >= 1.0f ? pb : k::pack(k::mix(light, k::unpack(pb), m));
        });
    }
    // The core grows with the square of the progress to twice the reach, so at the threshold a smooth
    // step from core / 2 to core covers every pixel fully.
    const float grow = t / threshold;
    const float core = grow * grow * 2.0f * reach;
    const float rays = std::max(1.0f, std::isnan(maxStriationRadius) ? 1.0f : maxStriationRadius);
    const float strength = k::clamp01(std::isnan(striationStrength) ? 0.0f : striationStrength);
    const float sharp = std::max(0.1f, std::isnan(striationContrast) ? 1.0f : striationContrast);
    constexpr float kRayCount = 36.0f;
    return k::transitionPixels(from, to, 60, [=](int x, int y, QRgb pa, QRgb) {
        if (core <= 0.0f) return pa;
        const float px = float(x) + 0.5f - cx, py = float(h - y) - 0.5f - cy;
        const float d = std::sqrt(px * px + py * py);
        const auto smooth = [](float e0, float e1, float v) {
            const float s = k::clamp01((v - e0) / (e1 - e0));
            return s * s * (3.0f - 2.0f * s);
        };
        const float disc = 1.0f - smooth(0.5f * core, core, d);
        const float angle = std::atan2(py, px);
        const float ray = std::pow(std::abs(std::sin(angle * kRayCount * 0.5f)), 1.0f / sharp * 4.0f);
        const float streak = strength * ray * (1.0f - smooth(core, rays * core, d)) * grow;
        const float amount = k::clamp01(std::max(disc, streak));
        return amount <= 0.0f ? pa : k::pack(k::mix(k::unpack(pa), light, amount));
    });
}

}  // namespace graphics::transitions
