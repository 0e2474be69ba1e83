// Source-over and multiply compositing of two pictures that share their bottom-left corner.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

namespace {

// Both pictures brought to the size of their union, then `blend` of each pixel pair (premultiplied 0..255).
template <class Blend>
QImage composite(const QImage& image, const QImage& background, Blend blend) {
    if (image.isNull() && background.isNull()) return {};
    // Takes the larger width and the larger height separately: 100 x 20 with 50 x 80 gives 100 x
    // 80. A null picture counts as 0 x 0 here, so the other one decides the size.
    const QSize size = image.size().expandedTo(background.size());
    const QImage top = kernels::targetAtSize(image, size), under = kernels::targetAtSize(background, size);
    QImage out = kernels::newImage(size);
    if (top.isNull() || under.isNull() || out.isNull()) return {};
    const int w = size.width();
    kernels::parallelFor(size.height(), 12.0 * w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(top.constScanLine(y));
            const QRgb* b = reinterpret_cast<const QRgb*>(under.constScanLine(y));
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x)
                dst[x] = kernels::pack(blend(kernels::unpack(a[x]), kernels::unpack(b[x])));
        }
    });
    return out;
}

}  // namespace

QImage sourceOverCompositing(const QImage& image, const QImage& background) {
    return composite(image, background, [](const kernels::Pixel& s, const kernels::Pixel& d) {
        // The source is already multiplied by its alpha, so only the background is weighted.
        // Source red 128 at alpha 128 over an opaque 255 gives 128 + 127 = 255.
        const float k = 1.0f - s.a / 255.0f;
        return kernels::Pixel{s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
    });
}

QImage multiplyCompositing(const QImage& image, const QImage& background) {
    return composite(image, background, [](const kernels::Pixel& s, const kernels::Pixel& d) {
        const float ks = 1.0f - s.a / 255.0f, kd = 1.0f - d.a / 255.0f;
        // The product counts where both pictures cover, and the other two terms let each show
        // through where the other is transparent. Opaque 200 and 100 give about 78; over an empty
        // background kd is 1 and the source comes out unchanged.
        const auto ch = [&](float a, float b) { return a * b / 255.0f + a * kd + b * ks; };
        return kernels::Pixel{ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), s.a + d.a * ks};
    });
}

}  // namespace graphics::filters
