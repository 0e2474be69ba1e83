// Box blur: one square window, as two sliding-sum passes.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage boxBlur(const QImage& image, float radius) {
    QImage out = kernels::premultiplied(image).copy();
    if (out.isNull()) return {};
    const int r = std::isnan(radius) ? 0 : int(std::lround(std::clamp(radius, 0.0f, 100000.0f)));
    kernels::boxPassHorizontal(out, r);
    kernels::boxPassVertical(out, r);
    return out;
}

}  // namespace graphics::filters
