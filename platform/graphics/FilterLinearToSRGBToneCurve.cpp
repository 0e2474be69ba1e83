// The sRGB encoding curve on the stored values.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage linearToSRGBToneCurve(const QImage& image) {
    const auto table = kernels::makeTable(kernels::linearToSrgb);
    return kernels::mapChannels(image, table, table, table);
}

}  // namespace graphics::filters
