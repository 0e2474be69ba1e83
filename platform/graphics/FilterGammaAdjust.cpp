// Gamma: every channel raised to a power.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage gammaAdjust(const QImage& image, float power) {
    // A power of 0 or below would send every value to 1 (or infinity); keep it a small positive number.
    const float p = std::max(power, 1e-3f);
    const auto table = kernels::makeTable([p](float v) { return std::pow(v, p); });
    return kernels::mapChannels(image, table, table, table);
}

}  // namespace graphics::filters
