// One check per transition at half time (p = 0.5), each following from its definition: pixels whose source
// its geometry makes certain, or the whole picture by a plain CPU reference of its formula. Flat
// pictures A and B show the weights of cross-fades whose displacements cannot move a flat picture.
#include "TransitionSupport.h"

#include <cmath>
#include <numbers>

using namespace transitiontest;

namespace {

// The two flat colours differ in each colour channel but share alpha 255, so a cross-fade of them
// stays opaque. Many cases below return kA and kB directly, so those cases only hold with
// Inputs::Flat.
constexpr Rgba kA = {200, 60, 30, 255};
constexpr Rgba kB = {20, 120, 240, 255};
constexpr Rgba kBlack = {0, 0, 0, 255};

// Flat hides where a texel was read and shows only weights. Noise differs from pixel to pixel, so
// a lookup at the wrong place shows up. BrightTopDarkBottom serves transition 32, whose result
// depends on how bright input 0 is.
enum class Inputs { Flat, Noise, BrightTopDarkBottom };

// One row of the table: which transition to draw, what to feed it, and a function that names the
// acceptable colours pixel by pixel. Several colours mean that a match with one of them is enough.
struct HalfwayCase {
    int id;
    const char* certain;  // what the definition makes certain at p = 0.5
    Inputs inputs;
    // Largest gltest::difference accepted. It is 0 where a texel is copied unchanged, 1 where a
    // blend is rounded, and 2 where most of the interpolated lookups add their own error.
    int tolerance;
    // Expected colours at a pixel, given the two inputs; empty where the definition leaves the pixel open.
    std::function<std::vector<Rgba>(const Picture& from, const Picture& to, int x, int y)> expected;
};

using Pixels = std::vector<Rgba>;

// Wraps a computed colour as the single acceptable answer, clamped and rounded to whole channel
// values as the rendered picture holds them.
Pixels one(const Colour& c) {
    return {rounded(c)};
}

// The cross-fade of the two inputs at the pixel's own place with weight w.
Pixels fade(const Picture& from, const Picture& to, int x, int y, double w) {
    return one(mixed(colourAt(from, x, y), colourAt(to, x, y), w));
}

// Takes the texel itself, with no rounding and, unlike colourAt, no clamping here, so callers keep
// x and y inside the picture.
Pixels choose(const Picture& picture, int x, int y) {
    return {picture.at(x, y)};
}

// Pixel centres as fractions of the width: in a picture 100 wide, column 0 gives 0.005 and column
// 99 gives 0.995. Neither 0 nor 1 is reached, so transition 19 can divide by the distance from (0,
// 0).
double s(int x) {
    return (x + 0.5) / kWidth;
}
double t(int y) {
    return (y + 0.5) / kHeight;
}
// Measured in fractions of each side, without aspect correction, so a circle here is an ellipse in
// pixels and the corners lie near 0.707.
double fromCentre(int x, int y) {
    return std::hypot(s(x) - 0.5, t(y) - 0.5);
}

// Transitions 4 and 5: depth inside the nearer triangle at p = 0.5.
double triangleDepth(double along, double across) {
    // Positive inside, 0 on the edge. Each triangle stands on a side where along is 0 or 1 and has
    // its tip at the centre: (0.1, 0.5) gives 0.4, (0.1, 0.1) gives 0. Swapping the arguments
    // turns the side triangles into the top and bottom ones.
    return 0.5 - (std::min(along, 1.0 - along) + std::abs(across - 0.5));
}

Pixels triangles(const Picture& from, const Picture& to, int x, int y, double depth) {
    if (depth >= 0.0) return choose(to, x, y);
    // Depths between -0.006 and 0 are left open, so a pixel just outside the slanted edge may show
    // either input.
    if (depth < -0.006) return choose(from, x, y);
    return {};
}

// Transition 29 at p = 0.5: distance from the cylinder's axis (at 0.67) in the curl frame.
double curlDistance(int x, int y) {
    // The curl frame is turned by 100 degrees, so the distance falls mostly with x: about 0.21 at
    // the pixel next to (0, 0), and about -0.75 at (0.9, 0.5).
    const double a = 100.0 * std::numbers::pi / 180.0;
    return -std::sin(a) * s(x) + std::cos(a) * t(y) + 0.89 - 0.67;
}

// Outline of the leaf in polar form, o being the angle in radians. It shrinks to 0 at -pi/2 and
// reaches 0.18 x 2 x 1.9 x 1.1 x 0.95 = 0.715 at pi/2. The faster cosines cut the lobes and the
// fine teeth.
double leafRadius(double o) {
    return 0.18 * (1 + std::sin(o)) * (1 + 0.9 * std::cos(8 * o)) * (1 + 0.1 * std::cos(24 * o)) *
           (0.9 + 0.05 * std::cos(200 * o));
}

// Ids 1 to 59, one row each. A lambda that returns a braced list or {} needs the explicit ->
// Pixels, because no return type can be deduced from braces. Where an edge is uncertain, the row
// returns {} in a narrow band around it, so that rounding in the renderer cannot decide the test.
const HalfwayCase kCases[] = {
    {1, "the hand points along -y: the -x half is input 1", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) { return x < kWidth / 2 ? choose(to, x, y) : choose(from, x, y); }},
    {2, "the product of the inputs", Inputs::Flat, 1,
     [](auto& from, auto& to, int x, int y) {
         const Colour a = colourAt(from, x, y), b = colourAt(to, x, y);
         // Channels run from 0 to 255, so the product is divided by 255 once: red 200 x 20 / 255 =
         // 15.7, rounded to 16.
         return one({a[0] * b[0] / 255, a[1] * b[1] / 255, a[2] * b[2] / 255, a[3] * b[3] / 255});
     }},
    {3, "input 0 has dropped out; the shadow band darkens input 1 above y = 0", Inputs::Flat, 1,
     [](auto&, auto& to, int x, int y) {
         // The band is darkest at the edge and fades to 0 at 0.075, where it meets the other
         // branch without a step. In a picture 60 high, row 0 has t = 0.0083 and shadow 0.53, so
         // blue 240 becomes 112.
         const double shadow = t(y) < 0.075 ? 0.6 * (1.0 - t(y) / 0.075) : 0.0;
         const Colour b = colourAt(to, x, y);
         return one({b[0] * (1 - shadow), b[1] * (1 - shadow), b[2] * (1 - shadow), 255});
     }},
    {4, "input 1 inside the two side triangles", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) { return triangles(from, to, x, y, triangleDepth(s(x), t(y))); }},
    {5, "input 1 inside the top and bottom triangles", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) { return triangles(from, to, x, y, triangleDepth(t(y), s(x))); }},
    {6, "input 1 well inside the wavy circle, input 0 well outside", Inputs::Flat, 0,
     [](auto& from, auto& to, int x, int y) -> Pixels {
         const double d = fromCentre(x, y);
         // The waves of the edge fall between 0.37 and 0.6, and that ring is left unchecked.
         if (d < 0.37) return choose(to, x, y);
         if (d > 0.6) return choose(from, x, y);
         return {};
     }},
    {7, "a half cross-fade", Inputs::Flat, 1, [](auto& from, auto& to, int x, int y) { return fade(from, to, x, y, 0.5); }},
    {8, "dark grey (0.1, 0.1, 0.1) but at the exact centre", Inputs::Noise, 1,
     [](auto&, auto&, int, int) { return Pixels{{26, 26, 26, 255}}; }},
    {9, "the soft circle by its formula", Inputs::Noise, 1,
     [](auto& from, auto& to, int x, int y) {
         // The factor sqrt(2) makes the distance 1 at a corner. Input 1 is pure up to about 0.2475
         // from the centre, and input 0 is pure from about 0.46.
         const double outside = smoothstep(-0.3, 0.0, std::sqrt(2.0) * fromCentre(x, y) - 0.65);
         return fade(from, to, x, y, 1.0 - outside);
     }},
    {10, "red, green, blue and alpha each at their own window's weight", Inputs::Flat, 1,
     [](auto& from, auto& to, int x, int y) {
         // The weights come to 0.926, 0.5, 0.074 and 0.5: red is nearly done while blue has hardly
         // begun. From kA to kB, red is 200 x 0.074 + 20 x 0.926 = 33.
         const Colour w = {smoothstep(0, 0.6, 0.5), smoothstep(0.2, 0.8, 0.5), smoothstep(0.4, 1, 0.5), 0.5};
         return one(mixed(colourAt(from, x, y), colourAt(to, x, y), w));
     }},
    {11, "input 1 where the inputs lie within 0.5, else the p^5 cross-fade", Inputs::Noise, 1,
     [](auto& from, auto& to, int x, int y) -> Pixels {
         const Colour a = colourAt(from, x, y), b = colourAt(to, x, y);
         double d = 0;
         // The Euclidean distance takes in alpha too, with channels scaled to 0 to 1.
         for (size_t c = 0; c < 4; ++c) d += (a[c] - b[c]) * (a[c] - b[c]) / (255.0 * 255.0);
         d = std::sqrt(d);
         // Close to the threshold a rounding error could pick the other branch, and the two
         // results differ widely, so those pixels are skipped.
         if (std::abs(d - 0.5) < 0.01) return {};
         // The weight 1/32 is 0.5 to the fifth power.
         return d <= 0.5 ? choose(to, x, y) : one(mixed(a, b, 1.0 / 32.0));
     }},
    {12, "every pixel is wholly one input", Inputs::Flat, 0,
     [](auto& from, auto& to, int x, int y) { return Pixels{from.at(x, y), to.at(x, y)}; }},
    {13, "the front's weight smoothstep(0, 1, x) between flat inputs", Inputs::Flat, 1,
     [](auto& from, auto& to, int x, int y) { return fade(from, to, x, y, smoothstep(0, 1, s(x))); }},
    {14, "input 0's face right of the turning edge, input 1's left of it, black beyond the backed-off view",
     Inputs::Flat, 0,
     [](auto&, auto&, int x, int y) -> Pixels {
         // Only six pixels are checked: one in each half of the middle row, and the four corners.
         // The exact outline of the turning faces stays open.
         if (y == kHeight / 2 && x == 75) return {kA};
         if (y == kHeight / 2 && x == 25) return {kB};
         if ((x == 0 || x == kWidth - 1) && (y == 0 || y == kHeight - 1)) return {kBlack};
         return {};
     }},
    {15, "pushed by half: input 0's upper half below y = 0.5, input 1's lower half above", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) {
         // Both lookups stay in range: in a picture 60 high, row 10 reads row 40 of input 0, and
         // row 40 reads row 10 of input 1.
         return y < kHeight / 2 ? choose(from, x, y + kHeight / 2) : choose(to, x, y - kHeight / 2);
     }},
    {16, "behind the front input 1 at normal size, before it input 0 unmagnified", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) -> Pixels {
         // Signed distance ahead of the diagonal front. At (0.9, 0.2) it is -0.6, so input 1 has
         // settled; at (0.1, 0.8) it is 0.1, so input 0 is untouched. In between, the pictures are
         // being scaled and nothing is claimed.
         const double ahead = -0.5 * s(x) + 0.5 * t(y) - 0.25;
         if (ahead <= -0.5) return choose(to, x, y);
         if (ahead >= 0.0) return choose(from, x, y);
         return {};
     }},
    {17, "every bar has slid at least half way: input 1 above y = 0.5", Inputs::Noise, 0,
     [](auto&, auto& to, int x, int y) { return y >= kHeight / 2 ? choose(to, x, y) : Pixels{}; }},
    {18, "input 1 at half size in the gap, input 0 on the doors", Inputs::Flat, 0,
     [](auto&, auto&, int x, int y) -> Pixels {
         if (y == kHeight / 2 && (x == 49 || x == 50)) return {kB};
         if (y == kHeight / 2 && (x == 10 || x == 89)) return {kA};
         return {};
     }},
    {19, "input 1 where the distance to the dot centre is below p / distance from (0, 0)", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) -> Pixels {
         // Offset from the centre of one of 20 x 20 cells, from -0.5 up to 0.5.
         const double cx = std::fmod(s(x) * 20, 1.0) - 0.5, cy = std::fmod(t(y) * 20, 1.0) - 0.5;
         // The dots shrink away from (0, 0): the limit is 0.707 at the middle of the picture,
         // which covers the whole cell, and about 0.35 at the far corner, which leaves gaps
         // between dots.
         const double limit = 0.5 / std::hypot(s(x), t(y));
         const double d = std::hypot(cx, cy);
         if (d < limit - 0.01) return choose(to, x, y);
         if (d > limit + 0.01) return choose(from, x, y);
         return {};
     }},
    {20, "a half cross-fade", Inputs::Flat, 1, [](auto& from, auto& to, int x, int y) { return fade(from, to, x, y, 0.5); }},
    {21, "input 1 at the start of the second half: every channel raised by 1, white", Inputs::Noise, 0,
     [](auto&, auto&, int, int) { return Pixels{{255, 255, 255, 255}}; }},
    {22, "a half cross-fade", Inputs::Flat, 1, [](auto& from, auto& to, int x, int y) { return fade(from, to, x, y, 0.5); }},
    {23, "twice the grey of the darker input mixed half with input 1", Inputs::Flat, 1,
     [](auto& from, auto& to, int x, int y) {
         const Colour a = colourAt(from, x, y), b = colourAt(to, x, y);
         // The darker input is taken channel by channel: 20, 60 and 30 for kA and kB, giving twice
         // 44.6 = 89.2. Mixed half with kB, red becomes 55.
         const double grey =
             2.0 * (0.299 * std::min(a[0], b[0]) + 0.587 * std::min(a[1], b[1]) + 0.114 * std::min(a[2], b[2]));
         return one(mixed({grey, grey, grey, 255}, b, 0.5));
     }},
    {24, "red, green and blue cross-faded at 0.2, 0.3 and 0.5 of the jump (-0.01875, -0.0234375)", Inputs::Noise, 2,
     [](auto& from, auto& to, int x, int y) {
         const double jx = (0.375 - 0.5) * 0.15, jy = (0.34375 - 0.5) * 0.15;
         Colour c{};
         const double shares[3] = {0.2, 0.3, 0.5};
         for (size_t ch = 0; ch < 3; ++ch) {
             // Each channel is read at its own share of the jump, so the colours separate. In a
             // picture 100 wide, red moves 0.375 texel and blue 0.94 texel, which is why
             // interpolated samples are needed.
             const double px = s(x) + jx * shares[ch], py = t(y) + jy * shares[ch];
             c[ch] = mixed(sample(from, px, py), sample(to, px, py), 0.5)[ch];
         }
         // The loop fills three channels and c starts at zero, so alpha has to be set here.
         c[3] = 255;
         return one(c);
     }},
    {25, "greyed input 0 and partly greyed input 1, mixed half", Inputs::Flat, 1,
     [](auto& from, auto& to, int x, int y) {
         auto grey = [](const Colour& c) {
             const double l = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
             return Colour{l, l, l, c[3]};
         };
         const Colour a = colourAt(from, x, y), b = colourAt(to, x, y);
         // This weight is 0.802 and the next is 0.198: input 0 is mostly grey by now, and input 1
         // has only begun to regain its colour. Red goes from 109.9 and 90.1 to 100.
         const Colour fading = mixed(a, grey(a), smoothstep(0, 0.7, 0.5));
         const Colour coming = mixed(grey(b), b, smoothstep(0.3, 1, 0.5));
         return one(mixed(fading, coming, 0.5));
     }},
    {26, "black dividers between the tiles, the tiles input 0, input 1 or black", Inputs::Flat, 0,
     [](auto&, auto&, int x, int) -> Pixels {
         const double inTile = std::fmod(s(x) * 4, 1.0);
         if (std::min(inTile, 1.0 - inTile) < 0.02) return {kBlack};
         // Which tiles have turned is left open, but tolerance 0 still rejects a blend of the
         // colours.
         return {kA, kB, kBlack};
     }},
    {27, "input 1 inside the heart about (0.5, 0.4) at scale 0.8", Inputs::Flat, 0,
     [](auto&, auto&, int x, int y) -> Pixels {
         const double ox = (s(x) - 0.5) / 0.8, oy = (t(y) - 0.4) / 0.8;
         const double a = ox * ox + oy * oy - 0.3;
         // The heart is the region where this polynomial is negative; at its centre it is -0.3
         // cubed = -0.027. The value is not a distance, so the open band of 1e-3 varies in width
         // along the outline.
         const double f = a * a * a - ox * ox * oy * oy * oy;
         if (f < -1e-3) return {kB};
         if (f > 1e-3) return {kA};
         return {};
     }},
    {28, "a half cross-fade", Inputs::Flat, 1, [](auto& from, auto& to, int x, int y) { return fade(from, to, x, y, 0.5); }},
    {29, "the flat page is input 0; well past the roll's shadow input 1 is bare", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) -> Pixels {
         // Radius of a roll whose circumference is 1. The roll, the back of the page and the
         // shadow lie between -2r and r and are left open.
         const double r = 1.0 / (2.0 * std::numbers::pi);
         const double yc = curlDistance(x, y);
         if (yc > r + 0.005) return choose(from, x, y);
         if (yc < -2.0 * r - 0.005) return choose(to, x, y);
         return {};
     }},
    {30, "a half cross-fade", Inputs::Flat, 1, [](auto& from, auto& to, int x, int y) { return fade(from, to, x, y, 0.5); }},
    {31, "a half cross-fade", Inputs::Flat, 1, [](auto& from, auto& to, int x, int y) { return fade(from, to, x, y, 0.5); }},
    {32, "where input 0 is bright the weight is p^3; where it is dark, wholly one input", Inputs::BrightTopDarkBottom, 1,
     [](auto& from, auto& to, int x, int y) {
         // Rows below kHeight / 2 are the bright half made by inputsFor. The weight is 0.5 cubed =
         // 0.125, so red is 250 x 0.875 + 20 x 0.125 = 221.
         if (y < kHeight / 2) return fade(from, to, x, y, 0.125);
         return Pixels{from.at(x, y), to.at(x, y)};
     }},
    {33, "input 1 inside the leaf of scale 10 x 0.5^3.5, input 0 outside", Inputs::Flat, 0,
     [](auto&, auto&, int x, int y) -> Pixels {
         const double scale = 10.0 * std::pow(0.5, 3.5);
         // The scale is about 0.884. The shift of 0.35 puts the centre of the picture above the
         // leaf's origin: there r is 0.35 at angle pi/2, well within the limit of 0.715.
         const double vx = (s(x) - 0.5) / scale, vy = (t(y) - 0.5) / scale + 0.35;
         const double r = std::hypot(vx, vy), limit = leafRadius(std::atan2(vy, vx));
         // The margin is 2 percent of the radius rather than a fixed width, because the radius
         // itself varies from 0 to about 0.7.
         if (r < limit * 0.98) return {kB};
         if (r > limit * 1.02) return {kA};
         return {};
     }},
    {34, "a half cross-fade", Inputs::Flat, 1, [](auto& from, auto& to, int x, int y) { return fade(from, to, x, y, 0.5); }},
    {35, "every tile is wholly one input", Inputs::Flat, 0, [](auto&, auto&, int, int) { return Pixels{kA, kB}; }},
    {36, "input 1 inside the five lobes of radius 0.5 (cos 5a + 4) / 4", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) -> Pixels {
         const double dx = s(x) - 0.5, dy = t(y) - 0.5;
         // atan2 gets dx first, so the angle starts at the +y axis and one lobe points that way.
         // The radius runs from 0.375 between lobes to 0.625 at their tips.
         const double limit = 0.5 * (std::cos(5 * std::atan2(dx, dy)) + 4) / 4;
         const double d = std::hypot(dx, dy);
         if (d < limit - 0.002) return choose(to, x, y);
         if (d > limit + 0.002) return choose(from, x, y);
         return {};
     }},
    {37, "the noise is 0 at the lattice point (0, 0), below the threshold 0.5: input 1 there",
     Inputs::Flat, 0,
     [](auto&, auto&, int x, int y) -> Pixels {
         // A single pixel is checked; the noise elsewhere is not predicted.
         if (x == 0 && y == 0) return {kB};
         return {};
     }},
    {38, "input 1 where mod(angle + 1, 3.1415/4) is below 0.5", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) -> Pixels {
         const double sector = 3.1415 / 4;
         double m = std::fmod(std::atan2(t(y) - 0.5, s(x) - 0.5) + 1.0, sector);
         // std::fmod keeps the sign of its first argument, while the shader-style mod gives a
         // result from 0 up. For angle -2, fmod(-1, 0.785) is -0.215, and adding the sector gives
         // 0.571, which selects input 0.
         if (m < 0) m += sector;
         if (m < 0.5 - 0.005) return choose(to, x, y);
         if (m > 0.5 + 0.005) return choose(from, x, y);
         return {};
     }},
    {39, "blocks of 0.05: each shows the half cross-fade at its centre texel", Inputs::Noise, 1,
     [](auto& from, auto& to, int x, int y) { return fade(from, to, x / 5 * 5 + 2, y / 3 * 3 + 1, 0.5); }},
    {40, "the front lies along +x: the blend over the next radian by its formula", Inputs::Noise, 1,
     [](auto& from, auto& to, int x, int y) {
         // Clamping gives 0 for negative angles, so that half is wholly input 1, and 1 from one
         // radian on, so that part is wholly input 0. At 0.5 radian the two are mixed half and
         // half.
         const double ahead = smoothstep(0, 1, std::atan2(t(y) - 0.5, s(x) - 0.5));
         return fade(from, to, x, y, 1.0 - ahead);
     }},
    {41, "the square holding (0, 0) has hash 0 and has turned", Inputs::Flat, 0,
     [](auto&, auto&, int x, int y) -> Pixels {
         // In a picture of 100 by 60 this is a tenth of each side, the square that starts at (0,
         // 0).
         if (x < 10 && y < 6) return {kB};
         return {};
     }},
    {42, "the diagonal front by its formula", Inputs::Noise, 1,
     [](auto& from, auto& to, int x, int y) {
         // At the centre the argument is -0.25, the middle of the window, and the weight is 0.5.
         // At (0.1, 0.7) it is below -0.5 and input 1 is complete.
         return fade(from, to, x, y, 1.0 - smoothstep(-0.5, 0.0, 0.5 * s(x) - 0.5 * t(y) - 0.25));
     }},
    {43, "flat input 0 torn is still flat: the smoothstep(0.2, 1, p) fade", Inputs::Flat, 1,
     [](auto& from, auto& to, int x, int y) { return fade(from, to, x, y, smoothstep(0.2, 1.0, 0.5)); }},
    {44, "flat input 0 waved is still flat: the smoothstep(0.2, 1, p) fade", Inputs::Flat, 1,
     [](auto& from, auto& to, int x, int y) { return fade(from, to, x, y, smoothstep(0.2, 1.0, 0.5)); }},
    {45, "turned half way, magnified 8 times: the lookup mirrored through the centre / 8", Inputs::Noise, 2,
     [](auto& from, auto& to, int x, int y) {
         // s = 0.9 reads from 0.45. The lookups stay within 0.4375 to 0.5625, far from the edges,
         // where sample would clamp.
         const double px = 0.5 - (s(x) - 0.5) / 8, py = 0.5 - (t(y) - 0.5) / 8;
         return one(mixed(sample(from, px, py), sample(to, px, py), 0.5));
     }},
    {46, "input 1 in the centred square of each cell, of the size the front gives", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) -> Pixels {
         const double along = (2.0 * s(x) - t(y)) / 3.0 - 1.0 / 6.0;
         // At the centre along is 0, so the smoothstep gives 0.5 and half is 0.25: the square
         // spans half of the cell.
         const double half = (1.0 - smoothstep(-1.6, 0.0, along - 0.8)) / 2.0;
         const double cx = std::abs(std::fmod(s(x) * 10, 1.0) - 0.5), cy = std::abs(std::fmod(t(y) * 10, 1.0) - 0.5);
         // The larger of the two offsets gives a square; a Euclidean distance would give a disc.
         const double c = std::max(cx, cy);
         if (c < half - 0.01) return choose(to, x, y);
         if (c > half + 0.01) return choose(from, x, y);
         return {};
     }},
    {47, "input 0 squeezed to half height, red and blue split by 0.02; input 1 outside", Inputs::Noise, 2,
     [](auto& from, auto& to, int x, int y) -> Pixels {
         if (std::abs(t(y) - 0.5) >= 0.25) return choose(to, x, y);
         // Stretches the middle half back to the full height: t = 0.3 reads row position 0.1. Near
         // the ends the red or blue lookup can leave the picture, and sample then repeats the edge
         // row.
         const double ly = 0.5 + (t(y) - 0.5) * 2.0;
         const Colour c = sample(from, s(x), ly);
         return one({sample(from, s(x), ly - 0.02)[0], c[1], sample(from, s(x), ly + 0.02)[2], c[3]});
     }},
    {48, "between the phases the masks have swung out: the centre is black", Inputs::Noise, 0,
     [](auto&, auto&, int x, int y) -> Pixels {
         if ((x == 49 || x == 50) && (y == 29 || y == 30)) return {kBlack};
         return {};
     }},
    {49, "the centre disc is input 0 as it is; the first ring is magnified by 1 / (1 - 0.15 x 0.625)", Inputs::Noise, 2,
     [](auto& from, auto&, int x, int y) -> Pixels {
         // The x offset is scaled by the aspect ratio, so the rings are round in pixels.
         const double d = std::hypot((s(x) - 0.5) * kWidth / kHeight, t(y) - 0.5);
         if (d < 0.625 - 0.005) return choose(from, x, y);
         if (d > 0.625 + 0.005 && d < 0.9875 - 0.005) {
             // k is 0.90625, so lookups are drawn towards the centre: s = 0.95 reads from 0.908.
             const double k = 1.0 - 0.15 * 0.625;
             return one(sample(from, (s(x) - 0.5) * k + 0.5, (t(y) - 0.5) * k + 0.5));
         }
         return {};
     }},
    {50, "input 0 at double size on the left, input 1 on the right, input 0's mirror image below", Inputs::Flat, 1,
     [](auto&, auto&, int x, int y) -> Pixels {
         if (y == kHeight / 2 && x == 25) return {kA};
         if (y == kHeight / 2 && x == 75) return {kB};
         if (y == 3 && x == 25) {
             // The perspective divides by 0.949 at s = 0.255. In a picture 60 high, row 3 gives a
             // lookup of -0.431, which lies below the picture and so falls in its reflection.
             const double lookup = (t(y) - 0.5) * 2.0 / (1.0 - 0.1 * 2.0 * s(x)) + 0.5;  // below y = 0
             // The reflection fades with depth: 0.4 x (1 - 0.431) = 0.228, so red 200 shows as 46.
             const double w = 0.4 * (1.0 + lookup);                                       // mirror at -lookup
             return one({kA[0] * w, kA[1] * w, kA[2] * w, 255});
         }
         return {};
     }},
    {51, "a half cross-fade", Inputs::Flat, 1, [](auto& from, auto& to, int x, int y) { return fade(from, to, x, y, 0.5); }},
    {52, "outside radius 0.5 the plain cross-fade, inside it input 0 displaced by sin(30 d - 15)", Inputs::Noise, 2,
     [](auto& from, auto& to, int x, int y) -> Pixels {
         const double d = fromCentre(x, y);
         if (std::abs(d - 0.5) < 0.005) return {};
         if (d > 0.5) return fade(from, to, x, y, 0.5);
         // The wave is 0 at d = 0.5, so it joins the plain area without a jump. Further in it can
         // push a lookup past the picture's edge, where sample clamps.
         const double k = std::sin(30 * d - 15);
         const Colour shifted = sample(from, s(x) + (s(x) - 0.5) * k, t(y) + (t(y) - 0.5) * k);
         return one(mixed(shifted, colourAt(to, x, y), 0.5));
     }},
    {53, "the ragged front lies within x 0.25 to 0.75", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) -> Pixels {
         if (s(x) <= 0.25) return choose(to, x, y);
         if (s(x) >= 0.75) return choose(from, x, y);
         return {};
     }},
    {54, "bands of floor(50 y): weight 0.75 in even bands, 0.5 in odd", Inputs::Noise, 1,
     [](auto& from, auto& to, int x, int y) {
         // In a picture 60 high a band is 1.2 rows, so some bands hold two rows: rows 2 and 3 are
         // both in band 2. No row centre falls on a band edge, so no gap is needed.
         return fade(from, to, x, y, int(std::floor(50 * t(y))) % 2 == 0 ? 0.75 : 0.5);
     }},
    {55, "each slat filled from its +x side up to the front's weight", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) -> Pixels {
         // The weight is 0 up to s = 0.25, 0.5 at the middle and 1 from 0.75. A slat there is half
         // input 1, on the side where inSlat is large.
         const double closed = smoothstep(-0.5, 0.0, s(x) - 0.75);
         const double inSlat = std::fmod(s(x) * 10, 1.0);
         if (inSlat > closed + 0.01) return choose(to, x, y);
         if (inSlat < closed - 0.01) return choose(from, x, y);
         return {};
     }},
    {56, "input 1 below y = 0.5", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) { return y < kHeight / 2 ? choose(to, x, y) : choose(from, x, y); }},
    {57, "input 1 right of x = 0.5", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) { return x >= kWidth / 2 ? choose(to, x, y) : choose(from, x, y); }},
    {58, "input 1 left of x = 0.5", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) { return x < kWidth / 2 ? choose(to, x, y) : choose(from, x, y); }},
    {59, "input 1 above y = 0.5", Inputs::Noise, 0,
     [](auto& from, auto& to, int x, int y) { return y >= kHeight / 2 ? choose(to, x, y) : choose(from, x, y); }},
};

// Builds the pair in the order the table expects, input 0 first. Both pictures have the same size,
// as Transitions::render needs.
std::pair<Picture, Picture> inputsFor(Inputs kind) {
    switch (kind) {
        case Inputs::Flat:
            return {Picture(kWidth, kHeight, kA), Picture(kWidth, kHeight, kB)};
        // The braces end the lifetime of from before the next label; without them the jump to it
        // would cross an initialisation and not compile.
        case Inputs::BrightTopDarkBottom: {
            Picture from(kWidth, kHeight, {40, 30, 20, 255});
            for (int y = 0; y < kHeight / 2; ++y)
                for (int x = 0; x < kWidth; ++x) from.set(x, y, {250, 240, 230, 255});
            return {from, Picture(kWidth, kHeight, kB)};
        }
        case Inputs::Noise:
            break;
    }
    // Fixed, different seeds: the two inputs can be told apart, and a failure can be repeated.
    return {Picture::noise(kWidth, kHeight, 21), Picture::noise(kWidth, kHeight, 22)};
}

}  // namespace

// Renders each row of the table at p = 0.5 and compares the picture with the row's own
// expectation. A failing pixel does not stop the loop, so one run reports on the remaining
// transitions too.
TEST(EveryTransition, HalfwayPixelsFollowItsDefinition) {
    REQUIRE_ENGINE();
    // Shared by the whole loop and destroyed at the end of the test, which releases the handles it
    // created.
    Transitions transitions;
    for (const HalfwayCase& c : kCases) {
        // Adds the id and the claim to failures reported inside render and expectPixels, which do
        // not know which row is running.
        SCOPED_TRACE("transition " + std::to_string(c.id) + ": " + c.certain);
        const auto [from, to] = inputsFor(c.inputs);
        const Picture out = transitions.render(c.id, from, to, 0.5);
        const int checked = expectPixels(
            out, [&](int x, int y) { return c.expected(from, to, x, y); }, c.tolerance, "p = 0.5");
        // A row that left each pixel open would otherwise pass without testing anything.
        EXPECT_GT(checked, 0);
    }
}
