// Sepia tone: the classic sepia matrix, mixed with the original by the intensity.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage sepiaTone(const QImage& image, float intensity) {
    const float k = intensity;
    return kernels::mapColors(image, 15, [=](float& r, float& g, float& b) {
        const float sr = 0.393f * r + 0.769f * g + 0.189f * b;
        const float sg = 0.349f * r + 0.686f * g + 0.168f * b;
        const float sb = 0.272f * r + 0.534f * g + 0.131f * b;
        r += (sr - r) * k;
        g += (sg - g) * k;
        b += (sb - b) * k;
    });
}

}  // namespace graphics::filters
