// Mono look: black and white from Rec. 709 luma with plain contrast.
// An approximation of the named look: the look has no published formula, so its character is rebuilt
// from a saturation step and per-channel tone curves.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

using kernels::Curve;
using kernels::sCurve;

QImage photoEffectMono(const QImage& image) {
    static const Curve r([](float v) { return v; });
    static const Curve g([](float v) { return v; });
    static const Curve b([](float v) { return v; });
    return kernels::applyLook(image, 0.0f, r, g, b);
}

}  // namespace graphics::filters
