// Hue adjustment: a rotation of the RGB cube about its grey diagonal.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage hueAdjust(const QImage& image, float angle) {
    // Rodrigues' rotation about the unit axis (1, 1, 1)/√3: M = cI + (1 − c)/3 · J + s/√3 · K, with J the
    // all-ones matrix and K the cross-product matrix of (1, 1, 1).
    const float c = std::cos(angle), s = std::sin(angle) / std::sqrt(3.0f), t = (1.0f - c) / 3.0f;
    const float d = c + t, p = t - s, q = t + s;
    return kernels::mapColors(image, 15, [=](float& r, float& g, float& b) {
        const float r0 = r, g0 = g, b0 = b;
        r = d * r0 + p * g0 + q * b0;
        g = q * r0 + d * g0 + p * b0;
        b = p * r0 + q * g0 + d * b0;
    });
}

}  // namespace graphics::filters
