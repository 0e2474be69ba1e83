// Chrome look: stronger colour and a mild S-shaped contrast.
// An approximation of the named look: the look has no published formula, so its character is rebuilt
// from a saturation step and per-channel tone curves.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

using kernels::Curve;
using kernels::sCurve;

QImage photoEffectChrome(const QImage& image) {
    static const Curve r([](float v) { return sCurve(v, 0.3f); });
    static const Curve g([](float v) { return sCurve(v, 0.3f); });
    static const Curve b([](float v) { return sCurve(v, 0.3f); });
    return kernels::applyLook(image, 1.35f, r, g, b);
}

}  // namespace graphics::filters
