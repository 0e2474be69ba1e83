// Noir look: black and white with hard contrast.
// An approximation of the named look: the look has no published formula, so its character is rebuilt
// from a saturation step and per-channel tone curves.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

using kernels::Curve;
using kernels::sCurve;

QImage photoEffectNoir(const QImage& image) {
    static const Curve r([](float v) { return sCurve(sCurve(v, 1.0f), 0.5f); });
    static const Curve g([](float v) { return sCurve(sCurve(v, 1.0f), 0.5f); });
    static const Curve b([](float v) { return sCurve(sCurve(v, 1.0f), 0.5f); });
    return kernels::applyLook(image, 0.0f, r, g, b);
}

}  // namespace graphics::filters
