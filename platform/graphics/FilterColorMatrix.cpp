// Colour matrix: four row vectors and a bias on unpremultiplied RGBA.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage colorMatrix(const QImage& image, QVector4D rv, QVector4D gv, QVector4D bv, QVector4D av,
                   QVector4D bias) {
    return kernels::mapRows(image, 30, [=](const kernels::RowColors& row) {
        for (int i = 0; i < row.count; ++i) {
            // Copies the whole pixel first, so that each row vector sees the original channels and
            // not ones already replaced. Alpha is stored as 0..255 and is scaled to 0..1 here to
            // match the colours, then clamped and scaled back when written.
            const QVector4D p(row.r[i], row.g[i], row.b[i], row.a[i] / 255.0f);
            row.r[i] = QVector4D::dotProduct(rv, p) + bias.x();
            row.g[i] = QVector4D::dotProduct(gv, p) + bias.y();
            row.b[i] = QVector4D::dotProduct(bv, p) + bias.z();
            row.a[i] = kernels::clamp01(QVector4D::dotProduct(av, p) + bias.w()) * 255.0f;
        }
    });
}

}  // namespace graphics::filters
