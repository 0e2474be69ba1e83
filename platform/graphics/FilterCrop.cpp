// Crop by a rectangle measured from the bottom-left corner.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage crop(const QImage& image, const QRectF& rectangle) {
    const QImage in = kernels::premultiplied(image);
    if (in.isNull() || !rectangle.isValid()) return {};
    const int h = in.height();
    const int left = int(std::lround(rectangle.left())), right = int(std::lround(rectangle.right()));
    const int bottom = int(std::lround(rectangle.top())), top = int(std::lround(rectangle.bottom()));  // y up
    // Rows from the top of the picture.
    const QRect rows(QPoint(left, h - top), QPoint(right - 1, h - bottom - 1));
    const QRect part = rows.intersected(in.rect());
    if (part.isEmpty()) return {};
    return in.copy(part);
}

}  // namespace graphics::filters
