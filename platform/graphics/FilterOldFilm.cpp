// Old film in one pass. The chain it stands for: sepia at intensity 0.8; specks (the noise field's green as
// grey, with alpha 0, so source-over of the sepia picture onto them leaves the sepia picture as it is);
// scratches: the noise field stretched 1.5 × 25 (bilinear), whose red × 4 with bias (0, 1, 1, 1) has
// minimum component min(4 r, 1); and the sepia picture multiply-composited over the opaque scratches:
// sepia × scratches + scratches × (1 − sepia alpha).
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

namespace {

// The stretched noise's red at the centre of the pixel (x, y) counted from the bottom-left corner, on the
// noise cropped to the picture (reads beyond it repeat its border).
float scratchNoise(int x, int y, int w, int h) {
    const float u = (float(x) + 0.5f) / 1.5f - 0.5f, v = (float(y) + 0.5f) / 25.0f - 0.5f;
    const float fu = std::floor(u), fv = std::floor(v);
    const float tu = u - fu, tv = v - fv;
    const auto at = [&](int i, int j) {
        return randomValue(std::clamp(i, 0, w - 1), std::clamp(j, 0, h - 1), 0);
    };
    const int i = int(fu), j = int(fv);
    return (at(i, j) * (1 - tu) + at(i + 1, j) * tu) * (1 - tv) +
           (at(i, j + 1) * (1 - tu) + at(i + 1, j + 1) * tu) * tv;
}

}  // namespace

QImage oldFilm(const QImage& image) {
    const QImage toned = sepiaTone(image, 0.8f);
    if (toned.isNull()) return {};
    const int w = toned.width(), h = toned.height();
    QImage out = kernels::newImage(toned.size());
    if (out.isNull()) return {};
    kernels::parallelFor(h, 80.0 * w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(toned.constScanLine(y));
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const float s = std::min(4.0f * scratchNoise(x, h - 1 - y, w, h), 1.0f) * 255.0f;
                const kernels::Pixel p = kernels::unpack(src[x]);
                const float under = s * (1.0f - p.a / 255.0f);
                dst[x] = kernels::pack({p.r * s / 255.0f + under, p.g * s / 255.0f + under,
                                        p.b * s / 255.0f + under, p.a + (255.0f - p.a)});
            }
        }
    });
    return out;
}

}  // namespace graphics::filters
