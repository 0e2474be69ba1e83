// Fade look: lifted blacks, lowered whites and softened colour, a touch warm.
// An approximation of the named look: the look has no published formula, so its character is rebuilt
// from a saturation step and per-channel tone curves.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

using kernels::Curve;
using kernels::sCurve;

QImage photoEffectFade(const QImage& image) {
    static const Curve r([](float v) { return 0.13f + 0.80f * v; });
    static const Curve g([](float v) { return 0.12f + 0.79f * v; });
    static const Curve b([](float v) { return 0.11f + 0.77f * v; });
    return kernels::applyLook(image, 0.75f, r, g, b);
}

}  // namespace graphics::filters
