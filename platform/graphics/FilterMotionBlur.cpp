// Motion blur: the mean along a line through each pixel. The line is made horizontal by shearing the
// picture (each column shifted vertically by its x times the line's slope, linear between rows), blurred
// with a sliding-sum pass along the rows, and sheared back; a line steeper than 45° is handled on the
// transposed picture. The cost does not grow with the radius.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

namespace {

QImage transposed(const QImage& in) {
    QImage out = kernels::newImage({in.height(), in.width()});
    if (out.isNull()) return {};
    const int w = in.width();
    kernels::parallelFor(in.height(), 4.0 * w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
            for (int x = 0; x < w; ++x) reinterpret_cast<QRgb*>(out.scanLine(x))[y] = src[x];
        }
    });
    return out;
}

QRgb lerpRows(const QImage& image, int x, float y) {
    const int h = image.height();
    const float fy = std::floor(y);
    const float t = y - fy;
    const int y0 = std::clamp(int(fy), 0, h - 1), y1 = std::clamp(int(fy) + 1, 0, h - 1);
    const QRgb a = reinterpret_cast<const QRgb*>(image.constScanLine(y0))[x];
    const QRgb b = reinterpret_cast<const QRgb*>(image.constScanLine(y1))[x];
    return kernels::lerpFixed(a, b, unsigned(t * 256.0f + 0.5f));
}

// Blur along lines of slope `slope` (|slope| <= 1, y down), `reach` whole pixels to each side in x.
QImage shearedBlur(const QImage& in, float slope, int reach) {
    const int w = in.width(), h = in.height();
    const float span = slope * float(w - 1);
    // Rows reach from the top of the highest column (offset, at most 0) to the bottom of the lowest.
    const int offset = -int(std::ceil(std::max(0.0f, span)));
    const int rows = h + int(std::ceil(std::abs(span))) + 2;
    // Sheared: row j of column x holds the picture at y = j + offset + x * slope.
    QImage sheared = kernels::newImage({w, rows});
    if (sheared.isNull()) return {};
    kernels::parallelFor(rows, 10.0 * w, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            QRgb* dst = reinterpret_cast<QRgb*>(sheared.scanLine(j));
            for (int x = 0; x < w; ++x) dst[x] = lerpRows(in, x, float(j + offset) + float(x) * slope);
        }
    });
    kernels::boxPassHorizontal(sheared, reach);
    QImage out = kernels::newImage(in.size());
    if (out.isNull()) return {};
    kernels::parallelFor(h, 10.0 * w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) dst[x] = lerpRows(sheared, x, float(y - offset) - float(x) * slope);
        }
    });
    return out;
}

}  // namespace

QImage motionBlur(const QImage& image, float radius, float angle) {
    const QImage in = kernels::premultiplied(image);
    if (in.isNull()) return {};
    const float r =
        std::isnan(radius) ? 0.0f : std::clamp(radius, 0.0f, float(std::max(in.width(), in.height())));
    const float a = std::isnan(angle) ? 0.0f : angle;
    const float dx = std::cos(a), dy = -std::sin(a);  // y down in the picture
    if (r < 0.5f) return in.copy();
    constexpr float kAxis = 1e-4f;
    if (std::abs(dy) < kAxis || std::abs(dx) < kAxis) {
        QImage out = in.copy();
        if (out.isNull()) return {};
        if (std::abs(dy) < kAxis)
            kernels::boxPassHorizontal(out, int(std::lround(r)));
        else
            kernels::boxPassVertical(out, int(std::lround(r)));
        return out;
    }
    if (std::abs(dx) >= std::abs(dy)) return shearedBlur(in, dy / dx, int(std::lround(r * std::abs(dx))));
    // Steep: the same on the transposed picture, where x and y swap.
    const QImage t = transposed(in);
    if (t.isNull()) return {};
    const QImage blurred = shearedBlur(t, dx / dy, int(std::lround(r * std::abs(dy))));
    return blurred.isNull() ? QImage() : transposed(blurred);
}

}  // namespace graphics::filters
