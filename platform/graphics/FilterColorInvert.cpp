// Colour inversion of the colour channels; alpha kept.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage colorInvert(const QImage& image) {
    const auto table = kernels::makeTable([](float v) { return 1.0f - v; });
    return kernels::mapChannels(image, table, table, table);
}

}  // namespace graphics::filters
