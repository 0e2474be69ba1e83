// Vignette: a smooth fall-off of brightness from the centre to the corners.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

// The radius scales the distance, so a larger one pulls the darkening inwards: at 1 it is complete
// in the corners, at 2 already halfway there. A negative intensity brightens instead.
QImage vignette(const QImage& image, float intensity, float radius) {
    const int w = image.width(), h = image.height();
    const float cx = float(w) / 2.0f, cy = float(h) / 2.0f;
    const float halfDiagonal = std::max(1e-6f, std::sqrt(cx * cx + cy * cy));
    const float k = (std::isnan(radius) ? 1.0f : radius) / halfDiagonal;
    const float amount = std::isnan(intensity) ? 0.0f : intensity;
    return kernels::mapRows(image, 20, [=](const kernels::RowColors& row) {
        const float dy = float(row.y) + 0.5f - cy;
        for (int i = 0; i < row.count; ++i) {
            const float dx = float(i) + 0.5f - cx;
            // Squared distance, so no root is needed. With radius 1 and intensity 0.5, halfway to
            // a corner s = 0.25 and f is about 0.92; in the corner f = 0.5.
            const float s = kernels::clamp01((dx * dx + dy * dy) * k * k);
            const float f = 1.0f - amount * s * s * (3.0f - 2.0f * s);
            row.r[i] *= f;
            row.g[i] *= f;
            row.b[i] *= f;
        }
    });
}

}  // namespace graphics::filters
