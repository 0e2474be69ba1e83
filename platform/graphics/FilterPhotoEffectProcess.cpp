// Process look: cross-processed film, S-shaped red, lifted green shadows, flattened blue (cyan-green shadows,
// yellow highlights). An approximation of the named look: the look has no published formula, so its character
// is rebuilt from a saturation step and per-channel tone curves.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

using kernels::Curve;
using kernels::sCurve;

QImage photoEffectProcess(const QImage& image) {
    static const Curve r([](float v) { return sCurve(v, 0.5f); });
    static const Curve g([](float v) { return 0.04f + 0.96f * std::pow(v, 0.9f); });
    static const Curve b([](float v) { return 0.14f + 0.72f * v; });
    return kernels::applyLook(image, 1.1f, r, g, b);
}

}  // namespace graphics::filters
