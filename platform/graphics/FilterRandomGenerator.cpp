// Random generator: a fixed field of uniform noise, a hash of the pixel's place and channel, so every
// frame, size and thread sees the same values.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

float randomValue(int x, int y, int channel) {
    // A 32-bit integer hash (lowbias32) of the place and channel.
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u ^ uint32_t(channel) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return float(h >> 8) / float(1u << 24);
}

QImage randomGenerator(QSize size) {
    if (size.isEmpty()) return {};
    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull()) return {};
    const int w = size.width(), h = size.height();
    kernels::parallelFor(h, 40.0 * w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            const int up = h - 1 - y;  // the field is anchored at the bottom-left corner
            for (int x = 0; x < w; ++x) {
                const auto c = [&](int ch) { return int(randomValue(x, up, ch) * 255.0f + 0.5f); };
                row[x] = qRgba(c(0), c(1), c(2), c(3));
            }
        }
    });
    return out;
}

}  // namespace graphics::filters
