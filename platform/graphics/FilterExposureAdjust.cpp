// Exposure: stops of light, so the multiply happens in linear light.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage exposureAdjust(const QImage& image, float ev) {
    const float gain = std::exp2(ev);
    const auto table = kernels::makeTable(
        [gain](float v) { return kernels::linearToSrgb(kernels::srgbToLinear(v) * gain); });
    return kernels::mapChannels(image, table, table, table);
}

}  // namespace graphics::filters
