// Lanczos scale: separable Lanczos resampling (a = 3), rows then columns, through a float intermediate.
// When shrinking, the kernel widens by the inverse scale so that it also filters.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

namespace {

constexpr double kLobes = 3.0;

double lanczos(double x) {
    x = std::abs(x);
    if (x < 1e-9) return 1.0;
    if (x >= kLobes) return 0.0;
    const double px = M_PI * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// For each output index, the first source index and the normalised weights of the taps from there.
struct Taps {
    std::vector<int> first;
    std::vector<float> weights;  // `width` per output index
    int width = 0;
};

Taps makeTaps(int inSize, int outSize, double factor) {
    Taps taps;
    const double support = kLobes * std::max(1.0, 1.0 / factor);
    const double stretch = std::min(1.0, factor);
    taps.width = int(std::ceil(support)) * 2 + 1;
    taps.first.resize(size_t(outSize));
    taps.weights.assign(size_t(outSize) * size_t(taps.width), 0.0f);
    for (int o = 0; o < outSize; ++o) {
        const double centre = (o + 0.5) / factor - 0.5;  // in source pixel indices
        const int first = int(std::floor(centre - support)) + 1;
        taps.first[size_t(o)] = first;
        double sum = 0;
        std::vector<double> w(static_cast<size_t>(taps.width));
        for (int k = 0; k < taps.width; ++k) sum += (w[size_t(k)] = lanczos((first + k - centre) * stretch));
        for (int k = 0; k < taps.width; ++k)
            taps.weights[size_t(o) * taps.width + k] = float(sum != 0 ? w[size_t(k)] / sum : 0);
    }
    (void)inSize;
    return taps;
}

}  // namespace

QImage lanczosScaleTransform(const QImage& image, float scale, float aspectRatio) {
    const QImage in = kernels::premultiplied(image);
    if (in.isNull()) return {};
    const double sy = (std::isnan(scale) || scale <= 0) ? 1.0 : scale;
    const double sx = sy * ((std::isnan(aspectRatio) || aspectRatio <= 0) ? 1.0 : aspectRatio);
    const int w = in.width(), h = in.height();
    // A hair of tolerance keeps an exact fit (640 / 10 × 10) from rounding up to one pixel more.
    const double ow = std::ceil(w * sx - 1e-6), oh = std::ceil(h * sy - 1e-6);
    // The same limits as any bitmap: 32768 a side, 256 M pixels.
    if (ow > 32768 || oh > 32768 || ow * oh > 256.0 * 1024 * 1024) return {};
    const int outW = std::max(1, int(ow)), outH = std::max(1, int(oh));
    const Taps tx = makeTaps(w, outW, double(outW) / w), ty = makeTaps(h, outH, double(outH) / h);

    // Rows: h × outW pixels of four floats.
    std::vector<float> mid(size_t(h) * outW * 4);
    kernels::parallelFor(h, 8.0 * tx.width * outW, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
            float* dst = mid.data() + size_t(y) * outW * 4;
            for (int o = 0; o < outW; ++o) {
                float acc[4] = {0, 0, 0, 0};
                const float* wt = tx.weights.data() + size_t(o) * tx.width;
                for (int k = 0; k < tx.width; ++k) {
                    const QRgb p = src[std::clamp(tx.first[size_t(o)] + k, 0, w - 1)];
                    acc[0] += wt[k] * qRed(p), acc[1] += wt[k] * qGreen(p), acc[2] += wt[k] * qBlue(p),
                        acc[3] += wt[k] * qAlpha(p);
                }
                std::copy(acc, acc + 4, dst + size_t(o) * 4);
            }
        }
    });
    QImage out = kernels::newImage({outW, outH});
    if (out.isNull()) return {};
    kernels::parallelFor(outH, 8.0 * ty.width * outW, [&](int begin, int end) {
        std::vector<float> acc(size_t(outW) * 4);
        for (int o = begin; o < end; ++o) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            const float* wt = ty.weights.data() + size_t(o) * ty.width;
            for (int k = 0; k < ty.width; ++k) {
                const float* row =
                    mid.data() + size_t(std::clamp(ty.first[size_t(o)] + k, 0, h - 1)) * outW * 4;
                const float wk = wt[k];
                for (size_t i = 0; i < acc.size(); ++i) acc[i] += wk * row[i];
            }
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(o));
            for (int x = 0; x < outW; ++x)
                dst[x] = kernels::pack({acc[size_t(x) * 4], acc[size_t(x) * 4 + 1], acc[size_t(x) * 4 + 2],
                                        acc[size_t(x) * 4 + 3]});
        }
    });
    return out;
}

}  // namespace graphics::filters
