// Minimum component: the darkest channel of each pixel as a grey.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage minimumComponent(const QImage& image) {
    return kernels::mapColors(image, 6,
                              [](float& r, float& g, float& b) { r = g = b = std::min(r, std::min(g, b)); });
}

}  // namespace graphics::filters
