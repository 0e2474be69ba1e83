// Temperature and tint: a von Kries adaptation in the Bradford cone space, in linear light, from the white
// of one (temperature, tint) to the white of another. The white of a temperature is the Planckian locus
// after Kim et al. (2002); the tint moves it along v of CIE 1960 uv.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

#include <array>

namespace graphics::filters {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 mul(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

Mat3 mul(const Mat3& a, const Mat3& b) {
    Mat3 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
    return m;
}

// Linear sRGB (D65) to and from CIE XYZ, and the Bradford cone response with its inverse.
constexpr Mat3 kRgbToXyz = {{{0.4124564, 0.3575761, 0.1804375},
                             {0.2126729, 0.7151522, 0.0721750},
                             {0.0193339, 0.1191920, 0.9503041}}};
constexpr Mat3 kXyzToRgb = {{{3.2404542, -1.5371385, -0.4985314},
                             {-0.9692660, 1.8760108, 0.0415560},
                             {0.0556434, -0.2040259, 1.0572252}}};
constexpr Mat3 kBradford = {
    {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
constexpr Mat3 kBradfordInverse = {{{0.9869929, -0.1470543, 0.1599627},
                                    {0.4323053, 0.5183603, 0.0492912},
                                    {-0.0085287, 0.0400428, 0.9684867}}};

// XYZ (Y = 1) of the white of a temperature in kelvin and a tint.
Vec3 whiteOf(QPointF neutral) {
    const double t = std::clamp(std::isnan(neutral.x()) ? 6500.0 : neutral.x(), 1667.0, 25000.0);
    const double tint = std::isnan(neutral.y()) ? 0.0 : neutral.y();
    const double t2 = t * t, t3 = t2 * t;
    const double x = t <= 4000 ? -0.2661239e9 / t3 - 0.2343589e6 / t2 + 0.8776956e3 / t + 0.179910
                               : -3.0258469e9 / t3 + 2.1070379e6 / t2 + 0.2226347e3 / t + 0.240390;
    const double x2 = x * x, x3 = x2 * x;
    const double y = t <= 2222   ? -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683
                     : t <= 4000 ? -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867
                                 : 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
    // Tint in CIE 1960 uv: positive moves towards magenta (lower v).
    const double d = -2 * x + 12 * y + 3;
    const double u = 4 * x / d;
    const double v = 6 * y / d - tint * 1e-4;
    const double e = 2 * u - 8 * v + 4;
    const double xw = 3 * u / e, yw = 2 * v / e;
    return {xw / yw, 1.0, (1 - xw - yw) / yw};
}

}  // namespace

QImage temperatureAndTint(const QImage& image, QPointF neutral, QPointF targetNeutral) {
    // The same white both sides is exactly the identity (the matrices below are inverses only to 7 digits).
    if (neutral == targetNeutral) return kernels::premultiplied(image).copy();
    const Vec3 from = mul(kBradford, whiteOf(neutral));
    const Vec3 to = mul(kBradford, whiteOf(targetNeutral));
    const Mat3 gain = {{{to[0] / from[0], 0, 0}, {0, to[1] / from[1], 0}, {0, 0, to[2] / from[2]}}};
    const Mat3 m = mul(kXyzToRgb, mul(kBradfordInverse, mul(gain, mul(kBradford, kRgbToXyz))));
    float f[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) f[i][j] = float(m[i][j]);
    const auto& decode = kernels::decodedSrgb();
    const kernels::SrgbEncoder encode;
    return kernels::mapColors(image, 40, [&](float& r, float& g, float& b) {
        const float lr = decode[size_t(kernels::toByte(r))], lg = decode[size_t(kernels::toByte(g))],
                    lb = decode[size_t(kernels::toByte(b))];
        r = encode(f[0][0] * lr + f[0][1] * lg + f[0][2] * lb);
        g = encode(f[1][0] * lr + f[1][1] * lg + f[1][2] * lb);
        b = encode(f[2][0] * lr + f[2][1] * lg + f[2][2] * lb);
    });
}

}  // namespace graphics::filters
