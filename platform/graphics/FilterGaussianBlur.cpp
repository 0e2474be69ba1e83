// Gaussian blur: three box passes each way whose variance matches the Gaussian's (within a few percent of
// a true Gaussian, at a cost that does not grow with the radius).
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage gaussianBlur(const QImage& image, float radius) {
    QImage out = kernels::premultiplied(image).copy();
    if (out.isNull()) return {};
    const double sigma = std::isnan(radius) ? 0.0 : std::clamp(double(radius), 0.0, 10000.0);
    for (int r : kernels::gaussianBoxRadii(sigma)) kernels::boxPassHorizontal(out, r);
    for (int r : kernels::gaussianBoxRadii(sigma)) kernels::boxPassVertical(out, r);
    return out;
}

}  // namespace graphics::filters
