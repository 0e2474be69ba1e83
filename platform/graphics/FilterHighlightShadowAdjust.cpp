// Highlight and shadow adjustment, approximated by two tone bumps on luma: the shadow bump L(1 − L)²
// peaks at L = 1/3, the highlight bump L²(1 − L) at L = 2/3; each is scaled to a largest change of about
// 0.3 per unit of its amount. The change is added to R, G and B alike so hue stays.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage highlightShadowAdjust(const QImage& image, float highlightAmount, float shadowAmount) {
    const float kHighlight = 2.0f * (highlightAmount - 1.0f), kShadow = 2.0f * shadowAmount;
    return kernels::mapColors(image, 14, [=](float& r, float& g, float& b) {
        const float l = kernels::clamp01(kernels::luma(r, g, b)), m = 1.0f - l;
        const float delta = kShadow * l * m * m + kHighlight * l * l * m;
        r += delta;
        g += delta;
        b += delta;
    });
}

}  // namespace graphics::filters
