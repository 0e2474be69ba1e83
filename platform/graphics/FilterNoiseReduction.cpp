// Noise reduction: differences from the 3 × 3 mean that are smaller than the noise level are smoothed
// away (a soft threshold on their luma), and the detail that remains is sharpened by an unsharp mask.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage noiseReduction(const QImage& image, float noiseLevel, float sharpness) {
    const QImage in = kernels::premultiplied(image);
    if (in.isNull()) return {};
    QImage mean = in.copy();
    if (mean.isNull()) return {};
    kernels::boxPassHorizontal(mean, 1);
    kernels::boxPassVertical(mean, 1);
    const float level = std::isnan(noiseLevel) ? 0.0f : std::max(0.0f, noiseLevel) * 255.0f;
    const float gain = 1.0f + (std::isnan(sharpness) ? 0.0f : sharpness);
    QImage out = kernels::newImage(in.size());
    if (out.isNull()) return {};
    const int w = in.width();
    kernels::parallelFor(in.height(), 30.0 * w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
            const QRgb* avg = reinterpret_cast<const QRgb*>(mean.constScanLine(y));
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const kernels::Pixel p = kernels::unpack(src[x]), m = kernels::unpack(avg[x]);
                const float dr = p.r - m.r, dg = p.g - m.g, db = p.b - m.b;
                // Keep-factor 0 below half the level, 1 above one and a half times it.
                float keep = 1.0f;
                if (level > 0.0f) {
                    const float t =
                        kernels::clamp01((std::abs(kernels::luma(dr, dg, db)) - 0.5f * level) / level);
                    keep = t * t * (3.0f - 2.0f * t);
                }
                const float k = keep * gain;
                dst[x] = kernels::pack({m.r + dr * k, m.g + dg * k, m.b + db * k, p.a});
            }
        }
    });
    return out;
}

}  // namespace graphics::filters
