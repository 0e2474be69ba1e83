// Tonal look: black and white with soft, low contrast.
// An approximation of the named look: the look has no published formula, so its character is rebuilt
// from a saturation step and per-channel tone curves.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

using kernels::Curve;
using kernels::sCurve;

QImage photoEffectTonal(const QImage& image) {
    static const Curve r([](float v) { return 0.05f + 0.90f * std::pow(v, 1.05f); });
    static const Curve g([](float v) { return 0.05f + 0.90f * std::pow(v, 1.05f); });
    static const Curve b([](float v) { return 0.05f + 0.90f * std::pow(v, 1.05f); });
    return kernels::applyLook(image, 0.0f, r, g, b);
}

}  // namespace graphics::filters
