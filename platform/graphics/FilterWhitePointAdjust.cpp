// White point adjustment: white becomes the given colour, every channel scaled by the colour's channel.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage whitePointAdjust(const QImage& image, const QColor& color) {
    const auto scaled = [](float k) { return kernels::makeTable([k](float v) { return v * k; }); };
    return kernels::mapChannels(image, scaled(float(color.redF())), scaled(float(color.greenF())),
                                scaled(float(color.blueF())));
}

}  // namespace graphics::filters
