// Colour controls: saturation, brightness and contrast in one pass.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage colorControls(const QImage& image, float saturation, float brightness, float contrast) {
    return kernels::mapColors(image, 12, [=](float& r, float& g, float& b) {
        // Taken before the channels are overwritten in place, since all three must be measured
        // from the same grey.
        const float y = kernels::luma(r, g, b);
        // With r 0.8, y 0.5, saturation 0.5, brightness 0.1 and contrast 2, r goes to 0.65, 0.75,
        // then 1.0.
        r = ((y + (r - y) * saturation + brightness) - 0.5f) * contrast + 0.5f;
        g = ((y + (g - y) * saturation + brightness) - 0.5f) * contrast + 0.5f;
        b = ((y + (b - y) * saturation + brightness) - 0.5f) * contrast + 0.5f;
    });
}

}  // namespace graphics::filters
