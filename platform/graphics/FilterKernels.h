// graphics::filters::kernels — the pixel loops that the named filters and transitions share: spreading rows
// over the processor's cores, per-pixel colour maps on unpremultiplied values, per-channel tables, bilinear
// sampling, sliding-window box passes and the sRGB transfer curves. Internal to the filter files (not for
// callers outside platform/graphics). Stateless; every function may be called from any thread at once.
//
// Pictures are premultiplied ARGB32 (QImage::Format_ARGB32_Premultiplied): one 32-bit word per pixel,
// 0xAARRGGBB. A colour map sees each pixel unpremultiplied as floats 0..1, works on the values as stored
// (sRGB-encoded, no linearisation) and premultiplies its result again.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRgb>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace graphics::filters::kernels {

// --- Threads ---------------------------------------------------------------------------------------------

// The cores the calling thread may run on (its CPU affinity), at least 1.
int workerCount();

// While alive, workerCount() answers `workers` on the thread that made it (0: the affinity again), so that
// a test can split work over a known number of threads whatever the machine offers. Not to be moved to
// another thread.
class WorkerCountOverride {
  public:
    explicit WorkerCountOverride(int workers);
    ~WorkerCountOverride();
    WorkerCountOverride(const WorkerCountOverride&) = delete;
    WorkerCountOverride& operator=(const WorkerCountOverride&) = delete;

  private:
    int previous_;
};

// Runs work(begin, end) over [0, count) split into contiguous bands, on up to workerCount() threads: the
// calling thread and kept helper threads claim bands until none is left. `costPerItem` is a rough count
// of basic operations per item: it sets the band size, and small jobs run inline on the caller, so small
// pictures do not pay for threads. Returns when every band is done.
void parallelFor(int count, double costPerItem, const std::function<void(int begin, int end)>& work);

// --- Formats ---------------------------------------------------------------------------------------------

// `image` as premultiplied ARGB32 (shared, not copied, when it already is). A null picture stays null.
QImage premultiplied(const QImage& image);

// A new premultiplied ARGB32 picture of `size`, uninitialised. Null when memory runs out.
QImage newImage(QSize size);

inline float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}
inline int toByte(float v) {
    return int(clamp01(v) * 255.0f + 0.5f);
}

// Rec. 709 luma weights, used by every filter that needs the brightness of a colour.
constexpr float kLumaR = 0.2126f, kLumaG = 0.7152f, kLumaB = 0.0722f;
inline float luma(float r, float g, float b) {
    return kLumaR * r + kLumaG * g + kLumaB * b;
}

// The sRGB transfer curve (IEC 61966-2-1) both ways, on 0..1.
float srgbToLinear(float v);
float linearToSrgb(float v);

// A premultiplied pixel as four floats 0..255 (alpha included) and back.
struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
};
inline Pixel unpack(QRgb p) {
    return {float(qRed(p)), float(qGreen(p)), float(qBlue(p)), float(qAlpha(p))};
}
inline QRgb pack(const Pixel& p) {
    const auto c = [](float v) { return unsigned(std::min(255.0f, std::max(0.0f, v)) + 0.5f); };
    const unsigned a = c(p.a);
    // Premultiplied colour may not exceed its alpha.
    return (a << 24) | (std::min(c(p.r), a) << 16) | (std::min(c(p.g), a) << 8) | std::min(c(p.b), a);
}

// --- Colour maps -----------------------------------------------------------------------------------------

// A row of pixels unpremultiplied into separate float arrays (0..1), so colour maps run as plain loops over
// arrays that the compiler can vectorise. x and y give the row's place for maps that depend on position.
struct RowColors {
    float* r;
    float* g;
    float* b;
    float* a;  // alpha 0..255; maps may change it (colour matrices)
    int count;
    int y;  // row from the top
};

namespace detail {
void unpackRow(const QRgb* in, int n, float* r, float* g, float* b, float* a);
void unpackStraightRow(const QRgb* in, int n, float* r, float* g, float* b, float* a);
void packRow(const float* r, const float* g, const float* b, const float* a, int n, QRgb* out);
}  // namespace detail

// A new picture whose colours are `map` applied to each row of `image` (unpremultiplied, 0..1). The map may
// write values outside 0..1; they are clamped. Alpha is kept. Straight-alpha ARGB32 input (noise fields) is
// read as it stands, without a premultiplied round trip.
template <class RowMap>
QImage mapRows(const QImage& image, double costPerPixel, RowMap map) {
    const bool straight = image.format() == QImage::Format_ARGB32;
    const QImage in = straight ? image : premultiplied(image);
    if (in.isNull()) return {};
    QImage out = newImage(in.size());
    if (out.isNull()) return {};
    const int w = in.width();
    parallelFor(in.height(), costPerPixel * w, [&](int begin, int end) {
        // Left unset: every row is unpacked into it before it is read.
        const std::unique_ptr<float[]> buffer(new float[size_t(w) * 4]);
        float *r = buffer.get(), *g = r + w, *b = g + w, *a = b + w;
        for (int y = begin; y < end; ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
            if (straight)
                detail::unpackStraightRow(src, w, r, g, b, a);
            else
                detail::unpackRow(src, w, r, g, b, a);
            map(RowColors{r, g, b, a, w, y});
            detail::packRow(r, g, b, a, w, reinterpret_cast<QRgb*>(out.scanLine(y)));
        }
    });
    return out;
}

// The same with a map of one pixel: op(r, g, b) changes the three floats in place.
template <class PixelOp>
QImage mapColors(const QImage& image, double costPerPixel, PixelOp op) {
    return mapRows(image, costPerPixel, [op](const RowColors& row) {
        for (int i = 0; i < row.count; ++i) op(row.r[i], row.g[i], row.b[i]);
    });
}

// A tone curve sampled at 256 points over 0..1 and read with linear interpolation; used by the looks.
struct Curve {
    std::array<float, 257> values{};  // one spare entry so reads at 1.0 need no test
    explicit Curve(const std::function<float(float)>& f);
    float operator()(float v) const {
        const float x = clamp01(v) * 255.0f;
        const int i = int(x);
        return values[size_t(i)] + (values[size_t(i) + 1] - values[size_t(i)]) * (x - float(i));
    }
};
// mix(v, smoothstep(0, 1, v), k): an S-shaped contrast curve of strength k (0 straight, 1 full smoothstep).
inline float sCurve(float v, float k) {
    return v + (v * v * (3.0f - 2.0f * v) - v) * k;
}

// A look: the colour first mixed with its luma by `saturation` (0 gives R = G = B), then each channel
// through its curve.
QImage applyLook(const QImage& image, float saturation, const Curve& r, const Curve& g, const Curve& b);

// Encoding linear light back to sRGB through a table read with linear interpolation. Made once per filter
// call and used inline in its pixel loop, so that a pixel pays no call.
class SrgbEncoder {
  public:
    static constexpr int kSteps = 16384;
    SrgbEncoder();
    float operator()(float linear) const {
        const float x = clamp01(linear) * kSteps;
        const int i = int(x);
        return table_[i] + (table_[i + 1] - table_[i]) * (x - float(i));
    }

  private:
    const float* table_;  // kSteps + 2 entries, the last repeated so that a read at 1.0 needs no test
};
// The decoded value of every 8-bit sRGB code.
const std::array<float, 256>& decodedSrgb();

// Per-channel tables over unpremultiplied 8-bit values; for maps where each channel depends only on itself.
using ChannelTable = std::array<uint8_t, 256>;
ChannelTable makeTable(const std::function<float(float)>& curve);  // curve on 0..1
QImage mapChannels(const QImage& image, const ChannelTable& r, const ChannelTable& g, const ChannelTable& b);

// --- Sampling --------------------------------------------------------------------------------------------

// Bilinear reads of a premultiplied picture at real coordinates in pixels, top-left origin, pixel centres at
// +0.5. Positions outside the picture repeat the border pixel.
class Sampler {
  public:
    explicit Sampler(const QImage& premultipliedImage)
        : bits_(reinterpret_cast<const QRgb*>(premultipliedImage.constBits())),
          stride_(int(premultipliedImage.bytesPerLine() / 4)),
          w_(premultipliedImage.width()),
          h_(premultipliedImage.height()) {}

    Pixel at(float x, float y) const {
        x -= 0.5f;
        y -= 0.5f;
        const float fx = std::floor(x), fy = std::floor(y);
        const float tx = x - fx, ty = y - fy;
        const int x0 = clampX(int(fx)), x1 = clampX(int(fx) + 1);
        const int y0 = clampY(int(fy)), y1 = clampY(int(fy) + 1);
        const QRgb* r0 = bits_ + size_t(y0) * stride_;
        const QRgb* r1 = bits_ + size_t(y1) * stride_;
        const Pixel a = unpack(r0[x0]), b = unpack(r0[x1]), c = unpack(r1[x0]), d = unpack(r1[x1]);
        const float wa = (1 - tx) * (1 - ty), wb = tx * (1 - ty), wc = (1 - tx) * ty, wd = tx * ty;
        return {a.r * wa + b.r * wb + c.r * wc + d.r * wd, a.g * wa + b.g * wb + c.g * wc + d.g * wd,
                a.b * wa + b.b * wb + c.b * wc + d.b * wd, a.a * wa + b.a * wb + c.a * wc + d.a * wd};
    }
    QRgb nearest(int x, int y) const { return bits_[size_t(clampY(y)) * stride_ + clampX(x)]; }
    int width() const { return w_; }
    int height() const { return h_; }

  private:
    int clampX(int x) const { return x < 0 ? 0 : (x >= w_ ? w_ - 1 : x); }
    int clampY(int y) const { return y < 0 ? 0 : (y >= h_ ? h_ - 1 : y); }
    const QRgb* bits_;
    int stride_, w_, h_;
};

// A new picture whose pixel (x, y) is source(x + 0.5, y + 0.5) (centre, top-left origin) returned as a
// premultiplied Pixel 0..255, rows spread over the cores. For distortions and blurs that gather samples.
QImage generate(QSize size, double costPerPixel, const std::function<Pixel(float x, float y)>& source);

// Converts a point measured from the bottom-left corner (y up), as callers give centres, into the top-left
// pixel coordinates the loops use.
inline QPointF fromBottomLeft(QPointF p, int height) {
    return {p.x(), height - p.y()};
}

// --- Box passes ------------------------------------------------------------------------------------------

// One pass of a box blur of window 2 * radius + 1 along rows (horizontal) or columns, in place, on
// premultiplied 8-bit channels; positions beyond the border repeat the border pixel. Threads over rows or
// column strips. Radii above 2047 count as 2047.
void boxPassHorizontal(QImage& image, int radius);
void boxPassVertical(QImage& image, int radius);

// The three box radii whose passes approximate a Gaussian of standard deviation `sigma`.
std::array<int, 3> gaussianBoxRadii(double sigma);

// --- Transitions -----------------------------------------------------------------------------------------

// The transition's progress clamped to 0..1, as the platform's transitions clamp their time (NaN gives 0).
inline float progress(double time) {
    return std::isnan(time) ? 0.0f : float(std::clamp(time, 0.0, 1.0));
}

// `target` brought to the size of `from` (the output size of a transition): unchanged when it already has
// it; otherwise the part of it that lies inside, transparent elsewhere, anchored at the bottom-left corner
// as the platform's images are. A null target gives transparent.
QImage targetAtSize(const QImage& target, QSize size);

// The frame of a transition: for each pixel (x, y) (top-left origin) of `from`, f(x, y, fromPixel,
// toPixel) with `to` brought to the size of `from`. Null when `from` is null.
template <class F>
QImage transitionPixels(const QImage& fromImage, const QImage& toImage, double costPerPixel, F f) {
    const QImage a = premultiplied(fromImage);
    if (a.isNull()) return {};
    const QImage b = targetAtSize(toImage, a.size());
    QImage out = newImage(a.size());
    if (b.isNull() || out.isNull()) return {};
    const int w = a.width();
    parallelFor(a.height(), costPerPixel * w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) dst[x] = f(x, y, pa[x], pb[x]);
        }
    });
    return out;
}

// The extent a transition sweeps over: `extent` (bottom-left origin) when valid, else the whole picture.
inline QRectF extentOr(const QRectF& extent, QSize size) {
    return extent.isValid() ? extent : QRectF(0, 0, size.width(), size.height());
}

// The smallest and largest of dot((x, y), dir) over the corners of `rect` (y up).
inline std::pair<float, float> projectedRange(const QRectF& rect, float dx, float dy) {
    float lo = 1e30f, hi = -1e30f;
    for (const QPointF& c : {rect.bottomLeft(), rect.bottomRight(), rect.topLeft(), rect.topRight()}) {
        const float s = float(c.x()) * dx + float(c.y()) * dy;
        lo = std::min(lo, s), hi = std::max(hi, s);
    }
    return {lo, hi};
}

// A premultiplied pixel of an opaque-or-not colour.
inline Pixel pixelOf(const QColor& c) {
    const float a = float(c.alphaF());
    return {float(c.redF()) * a * 255.0f, float(c.greenF()) * a * 255.0f, float(c.blueF()) * a * 255.0f,
            a * 255.0f};
}
inline Pixel mix(const Pixel& a, const Pixel& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// mix(a, b, w / 256) of two premultiplied pixels in fixed point, two channels per multiply (w in 0..256).
inline QRgb lerpFixed(QRgb a, QRgb b, unsigned w) {
    const unsigned v = 256 - w;
    const uint32_t rb = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    const uint32_t ag =
        (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) & 0xFF00FF00u;
    return rb | ag;
}

// mix(a, b, t) of two premultiplied pixels.
inline QRgb mixPixels(QRgb a, QRgb b, float t) {
    const Pixel pa = unpack(a), pb = unpack(b);
    return pack({pa.r + (pb.r - pa.r) * t, pa.g + (pb.g - pa.g) * t, pa.b + (pb.b - pa.b) * t,
                 pa.a + (pb.a - pa.a) * t});
}

}  // namespace graphics::filters::kernels
