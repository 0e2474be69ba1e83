// Instant look: an instant print, faded and warm with creamy highlights.
// An approximation of the named look: the look has no published formula, so its character is rebuilt
// from a saturation step and per-channel tone curves.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

using kernels::Curve;
using kernels::sCurve;

QImage photoEffectInstant(const QImage& image) {
    static const Curve r([](float v) { return 0.08f + 0.90f * std::pow(v, 0.9f); });
    static const Curve g([](float v) { return 0.06f + 0.88f * std::pow(v, 0.95f); });
    static const Curve b([](float v) { return 0.05f + 0.80f * v; });
    return kernels::applyLook(image, 0.85f, r, g, b);
}

}  // namespace graphics::filters
