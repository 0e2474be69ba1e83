// Dot screen: a monochrome halftone. A sine grid sin(2πu/width)·sin(2πv/width) in the turned frame is
// added to the brightness and the sum pushed through a steep ramp: dark areas grow large black dots, light
// areas small ones.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage dotScreen(const QImage& image, QPointF center, float angle, float width, float sharpness) {
    const int h = image.height();
    const float period = (std::isnan(width) || width < 1.0f) ? 1.0f : width;
    const float a = std::isnan(angle) ? 0.0f : angle;
    const float ca = std::cos(a), sa = std::sin(a), k2pi = 2.0f * float(M_PI) / period;
    // The ramp's slope: 10 at sharpness 0.7, soft at 0, a hard edge towards 1.
    const float slope = 3.0f / (1.0f - std::clamp(std::isnan(sharpness) ? 0.7f : sharpness, 0.0f, 0.99f));
    const float cx = float(center.x()), cy = float(center.y());
    return kernels::mapRows(image, 40, [=](const kernels::RowColors& row) {
        const float py = float(h - row.y) - 0.5f - cy;  // y up from the centre
        for (int i = 0; i < row.count; ++i) {
            const float px = float(i) + 0.5f - cx;
            const float u = ca * px + sa * py, v = -sa * px + ca * py;
            const float pattern = std::sin(u * k2pi) * std::sin(v * k2pi);
            const float l = kernels::luma(row.r[i], row.g[i], row.b[i]);
            const float out = slope * (l - 0.5f) + 0.4f * slope * pattern;
            row.r[i] = row.g[i] = row.b[i] = out;
        }
    });
}

}  // namespace graphics::filters
