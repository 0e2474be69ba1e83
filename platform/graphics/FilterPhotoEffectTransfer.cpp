// Transfer look: a warm vintage transfer print with golden mid tones and a lifted, muted blue.
// An approximation of the named look: the look has no published formula, so its character is rebuilt
// from a saturation step and per-channel tone curves.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

using kernels::Curve;
using kernels::sCurve;

QImage photoEffectTransfer(const QImage& image) {
    static const Curve r([](float v) { return 0.04f + 0.96f * std::pow(v, 0.85f); });
    static const Curve g([](float v) { return 0.02f + 0.95f * std::pow(v, 0.95f); });
    static const Curve b([](float v) { return 0.10f + 0.70f * v; });
    return kernels::applyLook(image, 1.05f, r, g, b);
}

}  // namespace graphics::filters
