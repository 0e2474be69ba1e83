// Zoom blur: each pixel averages the picture along its ray towards the centre, over a part of its distance
// that grows with the amount, as if the camera zoomed during the exposure. Done in passes: pass p averages
// every pixel with the picture scaled about the centre by (1 − λ)^(2^p / 2^P); after P passes each pixel is
// the mean of 2^P samples spread evenly (in log scale) from scale 1 to 1 − λ, at the cost of P bilinear
// reads instead of 2^P.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage zoomBlur(const QImage& image, QPointF center, float amount) {
    const QImage in = kernels::premultiplied(image);
    if (in.isNull()) return {};
    const float lambda = std::isnan(amount) ? 0.0f : std::clamp(amount / 200.0f, 0.0f, 0.999f);
    if (lambda == 0.0f) return in.copy();
    const QPointF c = kernels::fromBottomLeft(center, in.height());
    const float cx = float(c.x()), cy = float(c.y());
    // Enough passes for about one sample per pixel of the longest streak (at the farthest corner), at most 8.
    float farthest = 0.0f;
    for (float x : {0.0f, float(in.width())})
        for (float y : {0.0f, float(in.height())}) farthest = std::max(farthest, std::hypot(x - cx, y - cy));
    const int passes = std::clamp(int(std::ceil(std::log2(std::max(2.0f, lambda * farthest)))), 1, 8);
    const int w = in.width(), h = in.height();
    QImage current = in;
    for (int p = 0; p < passes; ++p) {
        const float scale = std::pow(1.0f - lambda, std::ldexp(1.0f, p - passes));
        QImage next = kernels::newImage(in.size());
        if (next.isNull()) return {};
        const QRgb* bits = reinterpret_cast<const QRgb*>(current.constBits());
        const size_t stride = size_t(current.bytesPerLine() / 4);
        // Floor and ceiling halves by turns, so the rounding of the averages does not drift over passes.
        const bool roundUp = p % 2;
        kernels::parallelFor(h, 25.0 * w, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                const QRgb* own = bits + size_t(y) * stride;
                QRgb* dst = reinterpret_cast<QRgb*>(next.scanLine(y));
                // Source of pixel x (centre x + 0.5) in pixel-index space, minus 0.5 for the bilinear corner.
                const float sy = cy + (float(y) + 0.5f - cy) * scale - 0.5f;
                const float fy = std::floor(sy);
                const unsigned wy = unsigned((sy - fy) * 256.0f + 0.5f);
                const QRgb* r0 = bits + size_t(std::clamp(int(fy), 0, h - 1)) * stride;
                const QRgb* r1 = bits + size_t(std::clamp(int(fy) + 1, 0, h - 1)) * stride;
                for (int x = 0; x < w; ++x) {
                    const float sx = cx + (float(x) + 0.5f - cx) * scale - 0.5f;
                    const float fx = std::floor(sx);
                    const unsigned wx = unsigned((sx - fx) * 256.0f + 0.5f);
                    const int x0 = std::clamp(int(fx), 0, w - 1), x1 = std::clamp(int(fx) + 1, 0, w - 1);
                    const QRgb b = kernels::lerpFixed(kernels::lerpFixed(r0[x0], r0[x1], wx),
                                                      kernels::lerpFixed(r1[x0], r1[x1], wx), wy);
                    const QRgb a = own[x];
                    dst[x] = roundUp ? (a | b) - (((a ^ b) & 0xFEFEFEFEu) >> 1)
                                     : (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1);
                }
            }
        });
        current = std::move(next);
    }
    return current;
}

}  // namespace graphics::filters
