// The 28 built-in filters on small pictures, against values computed by hand from each filter's formula
// or by a plain CPU reference. Tolerance: 1 (of 255) per channel unless a case states otherwise - the GPU
// rounds each channel once at the read-back.
#include "GlTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>

using gltest::Picture;
using gltest::Rgba;

namespace {

using gltest::kTolerance;

// Turns a result on the 0 to 255 scale into bytes, clamping before rounding. A luma of 240 times
// 1.2 is 288 and becomes 255, as a normalised colour buffer saturates; halves round away from
// zero.
Rgba rounded(double r, double g, double b, double a) {
    auto q = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
    return {q(r), q(g), q(b), q(a)};
}

// Repeats the edge pixels outward: in a picture 19 wide, column -2 reads column 0 and column 20
// reads column 18. The references use it wherever a window can reach past the border.
Rgba clampedAt(const Picture& in, int x, int y) {
    return in.at(std::clamp(x, 0, in.width - 1), std::clamp(y, 0, in.height - 1));
}

// Compares pixel by pixel, asking the function for each expected value. Both loops stop after five
// reports, so a picture that is wrong throughout does not flood the log.
void expectPicture(const Picture& actual, const std::function<Rgba(int, int)>& expected, int tolerance,
                   const std::string& what) {
    int failures = 0;
    for (int y = 0; y < actual.height && failures < 5; ++y) {
        for (int x = 0; x < actual.width && failures < 5; ++x) {
            const Rgba want = expected(x, y);
            const Rgba got = actual.at(x, y);
            if (gltest::difference(want, got) > tolerance) {
                ADD_FAILURE() << what << " at (" << x << ", " << y << "): expected " << gltest::describe(want)
                              << ", got " << gltest::describe(got);
                ++failures;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
class EveryFilter : public ::testing::TestWithParam<int> {};

TEST_P(EveryFilter, BuildsAndRendersEveryPixel) {
    REQUIRE_ENGINE();
    const Picture in = Picture::noise(37, 23, 7);
    // The prefill marks pixels the filter does not write: they would keep 1, 2, 3, 4 here, while
    // the second picture does not get this prefill.
    Picture out(37, 23, {1, 2, 3, 4});
    ZQOpenglHandle handle = ZQOpenglCreateFilter(ZQGL_FILTER(GetParam()));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ZQOpenglFilter(handle, out.data(), 37, 23, 4, in.data(), 4.0f, 1.3f), 1);
    // A second render of the same handle and input gives the same bytes: nothing carries over.
    Picture again(37, 23);
    EXPECT_EQ(ZQOpenglFilter(handle, again.data(), 37, 23, 4, in.data(), 4.0f, 1.3f), 1);
    EXPECT_EQ(gltest::maxDifference(out, again), 0);
    ZQOpenglDestroyFilter(handle);
}

// Range leaves out its end, so this runs the ids 1 to 28.
INSTANTIATE_TEST_SUITE_P(Filters, EveryFilter, ::testing::Range(1, 29));

// ---------------------------------------------------------------------------------------------------------
// A uniform picture through a filter whose row gives the result by formula.
struct UniformCase {
    const char* name;
    int id;
    // The whole input picture has this colour, so a filter that only moves its sampling points
    // must give it back.
    Rgba input;
    float duration;
    float time;
    Rgba expected;
};

class UniformPicture : public ::testing::TestWithParam<UniformCase> {};

TEST_P(UniformPicture, GivesTheFormulasColour) {
    REQUIRE_ENGINE();
    const UniformCase& c = GetParam();
    // Neighbouring pixels are all equal here, so edge and blur terms drop out and one expected
    // colour serves for every pixel.
    const Picture out = gltest::applyFilter(ZQGL_FILTER(c.id), Picture(16, 12, c.input), c.duration, c.time);
    expectPicture(out, [&](int, int) { return c.expected; }, kTolerance, c.name);
}

// Inputs with alpha 128 tell filters that keep alpha from those that write 255. Time 1.05 of the
// strobe is 0.6 + 0.45, the same phase as the row before it. For the grey burst, red 20 moves 90 %
// of the way to 30.6, giving 29.54, and times 4 that is 118.
const UniformCase kUniformCases[] = {
    {"rolling distortion keeps a flat picture", 1, {200, 100, 50, 255}, 4, 0.7f, {200, 100, 50, 255}},
    // a = 0.05 x 0.5^3 = 0.00625 at t = 0; darkened by 1 - a/2.
    {"chromatic shake darkens by a/2", 2, {200, 100, 50, 255}, 4, 0, {199, 100, 50, 255}},
    // e = 0: c + (1 - c) x 1.4 s / 2s = c + 0.7 (1 - c).
    {"colour pencil on a flat picture", 3, {100, 0, 255, 255}, 4, 0, {209, 179, 255, 255}},
    {"edge glow without edges is a fifth of the picture", 6, {200, 100, 50, 255}, 4, 0, {40, 20, 10, 51}},
    {"strobe adds pale blue at the cycle start", 8, {20, 30, 10, 255}, 4, 0, {209, 234, 224, 255}},
    {"strobe adds violet mid-window", 8, {20, 30, 10, 255}, 4, 0.15f, {148, 142, 224, 255}},
    {"strobe passes the second half", 8, {20, 30, 10, 255}, 4, 0.45f, {20, 30, 10, 255}},
    {"strobe repeats every 0.6 s", 8, {20, 30, 10, 255}, 4, 1.05f, {20, 30, 10, 255}},
    {"frosted glass keeps a flat picture", 9, {200, 100, 50, 255}, 4, 0, {200, 100, 50, 255}},
    {"gaussian blur keeps a flat picture, opaque", 10, {10, 200, 30, 128}, 4, 0, {10, 200, 30, 255}},
    // Outside the windows: c + c x max(c) = c x 1.4 here.
    {"jump glow outside its windows", 11, {51, 102, 25, 255}, 4, 0, {71, 143, 35, 255}},
    {"greyscale is opaque luma", 12, {200, 100, 50, 128}, 4, 0, {124, 124, 124, 255}},
    {"slice glitch keeps a flat picture, opaque", 13, {200, 100, 50, 128}, 4, 0.3f, {200, 100, 50, 255}},
    {"bulge keeps a flat picture, opaque", 14, {200, 100, 50, 128}, 4, 0, {200, 100, 50, 255}},
    {"invert keeps alpha", 17, {200, 100, 50, 128}, 4, 0, {55, 155, 205, 128}},
    // u = 0.2: 90 % toward grey 30.6, times 20 u = 4.
    {"grey burst at u = 0.2", 22, {20, 40, 10, 255}, 4, 0.05f, {118, 126, 114, 255}},
    {"grey burst passes the second half", 22, {20, 40, 10, 255}, 4, 0.7f, {20, 40, 10, 255}},
    {"warm mono", 23, {200, 100, 50, 128}, 4, 0, {149, 124, 99, 255}},
    // g0 = max = 100: v = 25600 / 108 = 237.0; overlay 255 - 18.0 x 155 / 128 = 233.3.
    {"pencil sketch on a flat picture", 24, {100, 100, 100, 255}, 4, 0, {233, 233, 233, 255}},
};

INSTANTIATE_TEST_SUITE_P(Filters, UniformPicture, ::testing::ValuesIn(kUniformCases));

// ---------------------------------------------------------------------------------------------------------
// A noisy picture against a CPU reference of the filter.
struct ReferenceCase {
    const char* name;
    int id;
    int width;
    int height;
    float duration;
    float time;
    // Gives the expected output pixel at (x, y) from the whole input picture; it is called once
    // for each pixel compared.
    std::function<Rgba(const Picture&, int, int)> reference;
};

// Weighted grey with a gain per channel, rounded only at the end. For (200, 100, 50) the grey is
// 59.8 + 58.7 + 5.7 = 124.2; gains of 1.2, 1.0 and 0.8 give (149, 124, 99). Alpha is always 255,
// whatever the input has.
Rgba luma(const Picture& in, int x, int y, double r, double g, double b) {
    const Rgba c = in.at(x, y);
    const double l = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    return rounded(l * r, l * g, l * b, 255);
}

// Takes the largest or smallest value of the 5 x 5 window for each channel by itself, alpha
// included, so the result can mix channels of different neighbours and need not be a colour found
// in the input.
Rgba extreme5x5(const Picture& in, int x, int y, bool largest) {
    // Starting from the centre pixel, which belongs to the window, saves a special start value for
    // either direction.
    Rgba result = in.at(x, y);
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            const Rgba n = clampedAt(in, x + i, y + j);
            for (size_t c = 0; c < 4; ++c) result[c] = largest ? std::max(result[c], n[c]) : std::min(result[c], n[c]);
        }
    return result;
}

// Weighted mean over 11 x 11 pixels with a standard deviation of 7 (49 is its square). Alpha is
// not blurred; the result is opaque.
Rgba gaussian11(const Picture& in, int x, int y) {
    // 0.39894 is 1 / sqrt(2 pi). It and the division by 7 cancel out in the mean below.
    auto weight = [](int v) { return 0.39894 * std::exp(-double(v * v) / (2.0 * 49.0)) / 7.0; };
    double sum[3] = {0, 0, 0};
    double total = 0;
    for (int j = -5; j <= 5; ++j)
        for (int i = -5; i <= 5; ++i) {
            const double w = weight(i) * weight(j);
            const Rgba n = clampedAt(in, x + i, y + j);
            for (int c = 0; c < 3; ++c) sum[c] += w * n[size_t(c)];
            // The window ends at 5 pixels, well inside one standard deviation, so the weights add
            // up to far less than 1. Without dividing by their sum a flat picture would come out
            // darker.
            total += w;
        }
    return rounded(sum[0] / total, sum[1] / total, sum[2] / total, 255);
}

Rgba colourPencil(const Picture& in, int x, int y) {
    // The window is centred one pixel to the right of the output pixel, covering columns x to x +
    // 2. In the last column the clamp brings the centre back to x.
    const Rgba centre = clampedAt(in, x + 1, y);
    double out[3];
    for (size_t ch = 0; ch < 3; ++ch) {
        const double c = centre[ch] / 255.0;
        // Collects how much the brightest neighbour exceeds the centre. It starts at 0, so darker
        // neighbours do not count and e is not negative.
        double e = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if (i != 0 || j != 0) e = std::max(e, clampedAt(in, x + 1 + i, y + j)[ch] / 255.0 - c);
        // The added 1 keeps the divisor below above zero for a black pixel without edges.
        const double s = std::sqrt(255.0 * c) + 1.0;
        // Lightens flat areas and leaves edges darker. A channel of 100 has s = 11: flat it
        // becomes 100 + 155 x 15.4 / 22 = 208.5, beside a neighbour of 150 only 100 + 155 x 15.4 /
        // 72 = 133.
        out[ch] = 255.0 * (c + (1.0 - c) * 1.4 * s / (2.0 * s + 255.0 * e));
    }
    return rounded(out[0], out[1], out[2], 255);
}

// Divides the grey of a pixel by the brightest grey near it, then overlays the quotient on the
// grey itself, so flat areas stay light and the dark side of an edge becomes a line.
Rgba pencilSketch(const Picture& in, int x, int y) {
    // Weights blue, green and red 1, 2, 1. This is not the luma used by the greyscale reference.
    auto grey = [&](int px, int py) {
        const Rgba c = clampedAt(in, px, py);
        return (c[2] + 2.0 * c[1] + c[0]) / 4.0;
    };
    const double g0 = grey(x, y);
    double brightest = 0;
    // Columns x to x + 2 again, but g0 is taken at x, the left column of the window. The pixel is
    // therefore part of its own window and the maximum is at least g0.
    for (int j = -1; j <= 1; ++j)
        for (int i = 0; i <= 2; ++i) brightest = std::max(brightest, grey(x + i, y + j));
    // The 8 keeps the division defined when the window is black: 0 x 256 / 8 = 0.
    const double v = std::min(255.0, g0 * 256.0 / (brightest + 8.0));
    // The two branches nearly meet at v = 128, where the first gives g0. On an edge with g0 = 40
    // and a brightest grey of 200, v is 10240 / 208 = 49.2 and o is 49.2 x 40 / 128 = 15, close to
    // black.
    const double o = v < 128.0 ? v * g0 / 128.0 : 255.0 - (255.0 - v) * (255.0 - g0) / 128.0;
    return rounded(o, o, o, 255);
}

// Cells of 4 pixels (0.01 of a 400-pixel width); the cell centre lies between four pixels.
Rgba pixelate(const Picture& in, int x, int y) {
    // Integer division finds the cell: x = 6 gives 4, plus 1 is 5. The cell covers columns 4 to 7,
    // its middle lies between 5 and 6, and those are the two columns averaged.
    const int cx = x / 4 * 4 + 1;
    const int cy = y / 4 * 4 + 1;
    double sum[4] = {0, 0, 0, 0};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const Rgba c = clampedAt(in, cx + i, cy + j);
            // A quarter each is what linear filtering yields at a point midway between four
            // pixels.
            for (size_t ch = 0; ch < 4; ++ch) sum[ch] += c[ch] / 4.0;
        }
    return rounded(sum[0], sum[1], sum[2], sum[3]);
}

class NoisyPicture : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(NoisyPicture, MatchesTheCpuReference) {
    REQUIRE_ENGINE();
    const ReferenceCase& c = GetParam();
    // Neighbours differ in a noisy picture, so a window that is shifted or of the wrong size shows
    // up here, which the flat pictures cannot reveal.
    const Picture in = Picture::noise(c.width, c.height, 11, true);
    const Picture out = gltest::applyFilter(ZQGL_FILTER(c.id), in, c.duration, c.time);
    expectPicture(out, [&](int x, int y) { return c.reference(in, x, y); }, kTolerance, c.name);
}

// The pixelate row is 400 wide so that a cell is a whole 4 pixels. The mirror rows are 20 wide:
// column 12 takes column 19 - 12 = 7 for the left half, and column 7 takes column 12 for the right
// half. Zoom and shrink are checked at both ends of the duration, where they must not move
// anything.
const ReferenceCase kReferenceCases[] = {
    {"colour pencil", 3, 19, 13, 4, 0, colourPencil},
    {"dilate", 4, 19, 13, 4, 0, [](const Picture& in, int x, int y) { return extreme5x5(in, x, y, true); }},
    {"erode", 7, 19, 13, 4, 0, [](const Picture& in, int x, int y) { return extreme5x5(in, x, y, false); }},
    {"gaussian blur", 10, 19, 13, 4, 0, gaussian11},
    {"greyscale", 12, 19, 13, 4, 0, [](const Picture& in, int x, int y) { return luma(in, x, y, 1, 1, 1); }},
    {"mirror left half", 15, 20, 5, 4, 0,
     [](const Picture& in, int x, int y) { return in.at(x < 10 ? x : 19 - x, y); }},
    {"mirror right half", 16, 20, 5, 4, 0,
     [](const Picture& in, int x, int y) { return in.at(x >= 10 ? x : 19 - x, y); }},
    {"invert", 17, 19, 13, 4, 0,
     [](const Picture& in, int x, int y) {
         const Rgba c = in.at(x, y);
         // Alpha passes through and is not inverted.
         return Rgba{255 - c[0], 255 - c[1], 255 - c[2], c[3]};
     }},
    {"pixelate", 19, 400, 8, 4, 0, pixelate},
    {"warm mono", 23, 19, 13, 4, 0,
     [](const Picture& in, int x, int y) { return luma(in, x, y, 1.2, 1.0, 0.8); }},
    {"pencil sketch", 24, 19, 13, 4, 0, pencilSketch},
    {"zoom is the identity at t = 0", 27, 19, 13, 3, 0, [](const Picture& in, int x, int y) { return in.at(x, y); }},
    {"zoom is the identity at t = D", 27, 19, 13, 3, 3, [](const Picture& in, int x, int y) { return in.at(x, y); }},
    {"shrink is the identity at t = 0", 28, 19, 13, 3, 0,
     [](const Picture& in, int x, int y) { return in.at(x, y); }},
    {"shrink is the identity at t = D", 28, 19, 13, 3, 3,
     [](const Picture& in, int x, int y) { return in.at(x, y); }},
};

INSTANTIATE_TEST_SUITE_P(Filters, NoisyPicture, ::testing::ValuesIn(kReferenceCases));

// ---------------------------------------------------------------------------------------------------------
TEST(FilterGeometry, RainbowHueTakesItsHueFromTheRowAndSwapsRedAndBlue) {
    REQUIRE_ENGINE();
    Picture in(2, 4, {255, 0, 0, 255});
    // Column 0 stays saturated red and column 1 becomes grey, so one render shows both what the
    // filter recolours and what it leaves alone.
    for (int y = 0; y < 4; ++y) in.set(1, y, {90, 90, 90, 255});
    const Picture out = gltest::applyFilter(20, in, 4, 0);
    // Rows at y = 1/8, 3/8, 5/8, 7/8: hues 45, 135, 225, 315 degrees at full saturation and value,
    // then red and blue exchanged. Grey has no saturation and stays grey.
    const Rgba expected[4] = {{0, 191, 255, 255}, {64, 255, 0, 255}, {255, 64, 0, 255}, {191, 0, 255, 255}};
    // For row 0, hue 45 is (255, 191, 0) and after the exchange (0, 191, 255). The hue is 360
    // degrees times y at the pixel centre.
    for (int y = 0; y < 4; ++y) {
        EXPECT_LE(gltest::difference(out.at(0, y), expected[y]), kTolerance) << "row " << y << ": " << gltest::describe(out.at(0, y));
        EXPECT_LE(gltest::difference(out.at(1, y), {90, 90, 90, 255}), kTolerance) << "row " << y;
    }
}

TEST(FilterGeometry, GradientTintTakesItsHueFromTheRow) {
    REQUIRE_ENGINE();
    const Picture out = gltest::applyFilter(21, Picture(3, 3, {200, 100, 50, 255}), 4, 0);
    // Value 200; hues 105, 75, 45 degrees for y = 1/6, 1/2, 5/6; red and blue exchanged.
    const Rgba expected[3] = {{0, 200, 50, 255}, {0, 200, 150, 255}, {0, 150, 200, 255}};
    // Middle row: hue 75 at value 200 and full saturation is (150, 200, 0), after the exchange (0,
    // 200, 150). The input's own saturation of 0.75 is not kept; with it the smallest channel
    // would be 50 and not 0.
    for (int y = 0; y < 3; ++y)
        EXPECT_LE(gltest::difference(out.at(1, y), expected[y]), kTolerance) << "row " << y << ": " << gltest::describe(out.at(1, y));
}

TEST(FilterGeometry, DotGridShowsADotAtEachCellCentreAndTransparentCorners) {
    REQUIRE_ENGINE();
    // 320 pixels wide: cells of 8 pixels. Pixel (3, 3) is 0.09 of a cell from its centre, pixel (0, 0)
    // 0.62 of a cell: beyond the dot's fade.
    const Picture out = gltest::applyFilter(5, Picture(320, 16, {200, 100, 50, 255}), 4, 0);
    EXPECT_LE(gltest::difference(out.at(3, 3), {200, 100, 50, 255}), kTolerance);
    // The second cell in both directions: the pixel centre (11.5, 12.5) is half a pixel from the
    // cell centre (12, 12) each way, as near as (3, 3) is to its own. This shows that the pattern
    // repeats.
    EXPECT_LE(gltest::difference(out.at(11, 12), {200, 100, 50, 255}), kTolerance);
    EXPECT_EQ(out.at(0, 0), (Rgba{0, 0, 0, 0}));
    // A corner of a later cell, 3.5 pixels from its centre each way. The comparison is exact
    // because nothing of the dot may remain, not even in alpha.
    EXPECT_EQ(out.at(8, 15), (Rgba{0, 0, 0, 0}));
}

TEST(FilterGeometry, BulgeMagnifiesOnlyInsideItsCircle) {
    REQUIRE_ENGINE();
    // 101 x 21: radius 0.8 x 21 = 16.8 pixels around (50.5, 10.5).
    const Picture in = Picture::noise(101, 21, 5);
    const Picture out = gltest::applyFilter(14, in, 4, 0);
    // With odd sides the centre of pixel (50, 10) is exactly the centre of the circle, the one
    // point the magnification does not move.
    EXPECT_LE(gltest::difference(out.at(50, 10), in.at(50, 10)), kTolerance) << "the centre stays";
    for (int y = 0; y < 21; ++y) {
        // Columns 30 and 70 are 20 pixels from the centre, more than the radius of 16.8, so these
        // columns are outside the circle in every row.
        for (int x : {0, 10, 30, 70, 90, 100})
            EXPECT_LE(gltest::difference(out.at(x, y), in.at(x, y)), kTolerance) << "outside at " << x << "," << y;
    }
    int changed = 0;
    // Row 5 is 5 pixels from the centre and these columns at most 10, a distance of 11.2 at the
    // farthest, so the whole stretch is inside. Noise can match by chance after a shift, hence a
    // minimum count rather than all 21.
    for (int x = 40; x <= 60; ++x) changed += gltest::difference(out.at(x, 5), in.at(x, 5)) > kTolerance;
    EXPECT_GT(changed, 5) << "points inside the circle are pulled toward the centre";
}

TEST(FilterGeometry, ZoomHoldsTwiceTheSizeBetweenItsRamps) {
    REQUIRE_ENGINE();
    Picture in(16, 8, {255, 0, 0, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x) in.set(x, y, {0, 0, 255, 255});
    // The two ends and the middle of the hold, which covers the second third of the 3 seconds.
    for (float t : {1.0f, 1.5f, 2.0f}) {
        const Picture out = gltest::applyFilter(27, in, 3, t);
        // At 2x, column 3 looks up 0.36 of the width (red), column 12 0.64 (blue); the ramps are flat.
        EXPECT_EQ(out.at(3, 4), (Rgba{255, 0, 0, 255})) << "t = " << t;
        // The looked-up points lie at 5.75 and 10.25 pixels, more than 2 from the colour change at
        // 8. Linear filtering mixes nothing there, so the comparison can be exact.
        EXPECT_EQ(out.at(12, 4), (Rgba{0, 0, 255, 255})) << "t = " << t;
        EXPECT_EQ(out.at(1, 4), (Rgba{255, 0, 0, 255})) << "t = " << t;
    }
}

TEST(FilterGeometry, ShrinkHalvesThePictureOverBlack) {
    REQUIRE_ENGINE();
    const Picture in(20, 20, {200, 100, 50, 255});
    // The middle of the duration, where the picture is smallest.
    const Picture out = gltest::applyFilter(28, in, 3, 1.5f);
    // Half size: the picture spans 5 to 15 in both directions.
    for (auto [x, y] : {std::pair{0, 0}, {19, 19}, {2, 10}, {10, 17}})
        EXPECT_EQ(out.at(x, y), (Rgba{0, 0, 0, 255})) << x << "," << y;
    // These points keep at least a pixel from the border of the shrunken picture, where it may
    // blend with the black.
    for (auto [x, y] : {std::pair{10, 10}, {6, 6}, {13, 8}})
        EXPECT_LE(gltest::difference(out.at(x, y), {200, 100, 50, 255}), kTolerance) << x << "," << y;
}

TEST(FilterGeometry, OldFilmIsGreyAndKeepsAlpha) {
    REQUIRE_ENGINE();
    Picture in = Picture::noise(40, 30, 3);
    // Sets each fourth byte, the alpha. With 128 a filter that writes opaque pixels would be
    // noticed.
    for (size_t i = 3; i < in.pixels.size(); i += 4) in.pixels[i] = 128;
    for (float t : {0.0f, 0.33f, 2.1f}) {
        const Picture out = gltest::applyFilter(18, in, 4, t);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const Rgba c = out.at(x, y);
                // The film effect varies with time and place, so only its greyness is checked. One
                // step of difference is left for rounding. ASSERT ends the test at the first bad
                // pixel; 1200 pixels per picture could otherwise each report.
                ASSERT_LE(std::abs(c[0] - c[1]) + std::abs(c[1] - c[2]), 1) << x << "," << y << " t " << t;
                ASSERT_EQ(c[3], 128) << x << "," << y << " t " << t;
            }
    }
}

TEST(FilterGeometry, SnowfallLeavesMostOfThePictureAlone) {
    REQUIRE_ENGINE();
    const Picture in = Picture::noise(64, 36, 9);
    const Picture out = gltest::applyFilter(25, in, 4, 1.0f);
    int unchanged = 0;
    // Counts pixels instead of comparing with a reference, as the positions of the flakes are not
    // computed here.
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) unchanged += gltest::difference(out.at(x, y), in.at(x, y)) <= 2;
    // 64 x 36 = 2304 pixels, nine tenths of which is 2073 in integer arithmetic, so at least 2074
    // must be unchanged.
    EXPECT_GT(unchanged, in.width * in.height * 9 / 10);
}

TEST(TransitionShader, WipeRightSplitsAtTheProgress) {
    REQUIRE_ENGINE();
    const Picture from(8, 2, {255, 0, 0, 255});
    const Picture to(8, 2, {0, 0, 255, 255});
    ZQOpenglHandle handle = ZQOpenglCreateTransition(58);
    ASSERT_NE(handle, nullptr);
    // The duration is 1, so the time is the progress, and progress x 8 columns have switched: 0.25
    // gives 2. The times are out of order on one handle, so a render that depended on an earlier,
    // smaller time would fail.
    for (auto [time, switched] : {std::pair{0.0f, 0}, {0.5f, 4}, {0.25f, 2}, {1.0f, 8}}) {
        Picture out(8, 2);
        ASSERT_EQ(ZQOpenglTransitionFilter(handle, out.data(), 8, 2, 4, from.data(), to.data(), 1.0f, time), 1);
        // The split falls between pixel centres: at 0.5, column 3 is at 0.4375 and column 4 at
        // 0.5625. Each column therefore belongs clearly to one picture and is compared exactly.
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(out.at(x, 1), x < switched ? to.at(x, 1) : from.at(x, 1)) << "t " << time << " column " << x;
    }
    ZQOpenglDestroyTransition(handle);
}

}  // namespace
