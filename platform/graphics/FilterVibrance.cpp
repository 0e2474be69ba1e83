// Vibrance: saturation that favours the weakly coloured pixels (the farther the largest channel lies from
// the mean, the less is added), so skin and already vivid colours change little.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage vibrance(const QImage& image, float amount) {
    return kernels::mapColors(image, 14, [=](float& r, float& g, float& b) {
        const float mx = std::max(r, std::max(g, b));
        const float mean = (r + g + b) / 3.0f;
        const float k = (mx - mean) * (-3.0f * amount);
        r += (mx - r) * k;
        g += (mx - g) * k;
        b += (mx - b) * k;
    });
}

}  // namespace graphics::filters
