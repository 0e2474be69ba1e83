// Disc blur: the mean over a disc, summed as one span per row of the disc from per-row prefix sums.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

QImage discBlur(const QImage& image, float radius) {
    const QImage in = kernels::premultiplied(image);
    if (in.isNull()) return {};
    const int w = in.width(), h = in.height();
    // The cost grows with the radius: cap it so that a stray value cannot stall a frame.
    constexpr float kMaxDiscRadius = 256.0f;
    const int r = std::isnan(radius)
                      ? 0
                      : int(std::clamp(radius, 0.0f, std::min(kMaxDiscRadius, float(std::max(w, h)))));
    if (r == 0) return in.copy();
    QImage out = kernels::newImage(in.size());
    if (out.isNull()) return {};

    // Prefix sums of each row, per channel (B, G, R, A as stored): prefix[y][(x + 1) * 4 + c].
    const size_t rowLen = size_t(w + 1) * 4;
    std::vector<uint32_t> prefix(rowLen * size_t(h));
    kernels::parallelFor(h, 8.0 * w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const uchar* src = in.constScanLine(y);
            uint32_t* p = prefix.data() + rowLen * size_t(y);
            p[0] = p[1] = p[2] = p[3] = 0;
            for (int i = 0; i < w * 4; ++i) p[i + 4] = p[i] + src[i];
        }
    });
    // Half-width of the disc's span dy rows away, and the disc's pixel count.
    std::vector<int> half(static_cast<size_t>(2 * r + 1));
    uint64_t area = 0;
    for (int dy = -r; dy <= r; ++dy) {
        half[size_t(dy + r)] = int(std::floor(std::sqrt(double(r) * r - double(dy) * dy)));
        area += uint64_t(2 * half[size_t(dy + r)] + 1);
    }
    const double inv = 1.0 / double(area);
    kernels::parallelFor(h, 8.0 * (2 * r + 1) * w, [&](int begin, int end) {
        std::vector<uint64_t> sums(size_t(w) * 4);
        for (int y = begin; y < end; ++y) {
            std::fill(sums.begin(), sums.end(), 0);
            for (int dy = -r; dy <= r; ++dy) {
                const int sy = std::clamp(y + dy, 0, h - 1);
                const uint32_t* p = prefix.data() + rowLen * size_t(sy);
                const uchar* row = in.constScanLine(sy);
                const int hw = half[size_t(dy + r)];
                for (int x = 0; x < w; ++x) {
                    const int x0 = x - hw, x1 = x + hw;
                    const int c0 = std::max(x0, 0), c1 = std::min(x1, w - 1);
                    const int before = c0 - x0, after = x1 - c1;  // pixels beyond the edges repeat them
                    for (int c = 0; c < 4; ++c) {
                        sums[size_t(x) * 4 + c] +=
                            uint64_t(p[size_t(c1 + 1) * 4 + c] - p[size_t(c0) * 4 + c]) +
                            uint64_t(before) * row[c] + uint64_t(after) * row[size_t(w - 1) * 4 + c];
                    }
                }
            }
            uchar* dst = out.scanLine(y);
            for (size_t i = 0; i < sums.size(); ++i)
                dst[i] = uchar(std::min(255.0, double(sums[i]) * inv + 0.5));
            // Rounding may leave a colour channel a hair above alpha; keep the pixel premultiplied.
            QRgb* px = reinterpret_cast<QRgb*>(dst);
            for (int x = 0; x < w; ++x) px[x] = kernels::pack(kernels::unpack(px[x]));
        }
    });
    return out;
}

}  // namespace graphics::filters
