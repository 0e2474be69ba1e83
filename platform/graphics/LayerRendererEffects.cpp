#include "platform/graphics/LayerRendererEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace graphics::LayerRendererEffects {

namespace {

// An 8-bit plane of w x h values.
struct Plane {
    int w = 0, h = 0;
    std::vector<std::uint8_t> v;
    std::uint8_t* row(int y) { return v.data() + std::size_t(y) * std::size_t(w); }
};

// Division by the box width as a fixed-point multiplication (the passes run per pixel).
struct BoxMean {
    explicit BoxMean(int r) : reciprocal(((std::uint64_t(1) << 32) + std::uint64_t(r)) / std::uint64_t(2 * r + 1)) {}
    std::uint8_t operator()(std::uint32_t sum) const {
        return std::uint8_t(std::min<std::uint64_t>((sum * reciprocal + (std::uint64_t(1) << 31)) >> 32, 255));
    }
    std::uint64_t reciprocal;
};

// One box pass of radius r along the rows, zero beyond the ends.
void boxRows(Plane& src, Plane& dst, int r) {
    const BoxMean mean(r);
    for (int y = 0; y < src.h; ++y) {
        const std::uint8_t* in = src.row(y);
        std::uint8_t* out = dst.row(y);
        std::uint32_t sum = 0;
        for (int i = 0; i <= std::min(r, src.w - 1); ++i) sum += in[i];
        for (int x = 0; x < src.w; ++x) {
            out[x] = mean(sum);
            if (x + r + 1 < src.w) sum += in[x + r + 1];
            if (x - r >= 0) sum -= in[x - r];
        }
    }
}

// One box pass of radius r along the columns, walking rows so memory is read in order.
void boxColumns(Plane& src, Plane& dst, int r) {
    const BoxMean mean(r);
    std::vector<std::uint32_t> sums(std::size_t(src.w), 0);
    for (int y = 0; y <= std::min(r, src.h - 1); ++y) {
        const std::uint8_t* in = src.row(y);
        for (int x = 0; x < src.w; ++x) sums[std::size_t(x)] += in[x];
    }
    for (int y = 0; y < src.h; ++y) {
        std::uint8_t* out = dst.row(y);
        for (int x = 0; x < src.w; ++x) out[x] = mean(sums[std::size_t(x)]);
        if (y + r + 1 < src.h) {
            const std::uint8_t* in = src.row(y + r + 1);
            for (int x = 0; x < src.w; ++x) sums[std::size_t(x)] += in[x];
        }
        if (y - r >= 0) {
            const std::uint8_t* in = src.row(y - r);
            for (int x = 0; x < src.w; ++x) sums[std::size_t(x)] -= in[x];
        }
    }
}

}  // namespace

QImage shadowImage(const QImage& layerImage, const QColor& color, double opacity, double sigma) {
    const QImage source = layerImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = source.width(), h = source.height();
    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    if (shadow.isNull()) return shadow;
    shadow.fill(Qt::transparent);

    // Work only where there is something to blur, plus the reach of the blur.
    QRect used;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            if (qAlpha(row[x])) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first >= 0) used |= QRect(first, y, last - first + 1, 1);
    }
    if (used.isEmpty()) return shadow;

    // Three box passes of this radius each way approximate a Gaussian of the given deviation.
    int r = 0;
    if (sigma > 0.0) {
        const double ideal = std::sqrt(4.0 * sigma * sigma + 1.0);
        r = std::max(1, int(std::lround((ideal - 1.0) / 2.0)));
    }
    used = used.adjusted(-3 * r, -3 * r, 3 * r, 3 * r).intersected(QRect(0, 0, w, h));

    Plane a{used.width(), used.height(), {}}, b = a;
    a.v.resize(std::size_t(a.w) * std::size_t(a.h));
    b.v.resize(a.v.size());
    for (int y = 0; y < a.h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(used.y() + y)) + used.x();
        std::uint8_t* out = a.row(y);
        for (int x = 0; x < a.w; ++x) out[x] = std::uint8_t(qAlpha(row[x]));
    }
    if (r > 0) {
        for (int pass = 0; pass < 3; ++pass) {
            boxRows(a, b, r);
            boxColumns(b, a, r);
        }
    }

    // Every shadow pixel is the one colour at some alpha: look the 256 possible pixels up.
    const QColor rgb = color.toRgb();
    const double k0 = std::clamp(opacity, 0.0, 1.0) * rgb.alphaF();
    QRgb pixels[256];
    for (int i = 0; i < 256; ++i) {
        const double k = k0 * i / 255.0;
        pixels[i] = qRgba(int(rgb.red() * k + 0.5), int(rgb.green() * k + 0.5), int(rgb.blue() * k + 0.5),
                          int(255.0 * k + 0.5));
    }
    for (int y = 0; y < a.h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(used.y() + y)) + used.x();
        const std::uint8_t* in = a.row(y);
        for (int x = 0; x < a.w; ++x) row[x] = pixels[in[x]];
    }
    return shadow;
}

}  // namespace graphics::LayerRendererEffects
