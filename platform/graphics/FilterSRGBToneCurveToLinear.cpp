// The sRGB decoding curve on the stored values.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage sRGBToneCurveToLinear(const QImage& image) {
    const auto table = kernels::makeTable(kernels::srgbToLinear);
    return kernels::mapChannels(image, table, table, table);
}

}  // namespace graphics::filters
