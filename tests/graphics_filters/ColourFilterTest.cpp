// Colour filters against values computed by hand from their formulas, a few pixels each, and the
// identities their default parameters promise.
#include "FilterTestSupport.h"
#include "platform/graphics/NamedFilters.h"

#include <QVector4D>

#include <cmath>
#include <vector>

namespace gf = graphics::filters;
using namespace filtertest;

namespace {

struct PixelCase {
    const char* name;
    Filter filter;
    QRgb input;
    QRgb expected;
};
void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.name;
}

class ColourFormula : public ::testing::TestWithParam<PixelCase> {};

TEST_P(ColourFormula, GivesTheHandComputedPixel) {
    const PixelCase& c = GetParam();
    expectPixelNear(c.filter(solid(c.input)), 1, 2, c.expected, c.name);
}

// Each expected value with its arithmetic on 0..1 values (v / 255).
const std::vector<PixelCase> kColourCases = {
    // Saturation 0 leaves Rec. 709 luma: red 0.2126 -> 54, green 0.7152 -> 182.
    {"saturation0Red", [](const QImage& i) { return gf::colorControls(i, 0, 0, 1); }, qRgb(255, 0, 0),
     qRgb(54, 54, 54)},
    {"saturation0Green", [](const QImage& i) { return gf::colorControls(i, 0, 0, 1); }, qRgb(0, 255, 0),
     qRgb(182, 182, 182)},
    // Brightness adds: 100 + 0.2 * 255 = 151.
    {"brightness", [](const QImage& i) { return gf::colorControls(i, 1, 0.2f, 1); }, qRgb(100, 100, 100),
     qRgb(151, 151, 151)},
    // Contrast about 0.5: (0.8 - 0.5) * 1.5 + 0.5 = 0.95 -> 242.
    {"contrast", [](const QImage& i) { return gf::colorControls(i, 1, 0, 1.5f); }, qRgb(204, 204, 204),
     qRgb(242, 242, 242)},
    // A third of a turn about the grey axis takes red to green and, backwards, to blue.
    {"hueThirdTurn", [](const QImage& i) { return gf::hueAdjust(i, float(2 * M_PI / 3)); }, qRgb(255, 0, 0),
     qRgb(0, 255, 0)},
    {"hueThirdTurnBack", [](const QImage& i) { return gf::hueAdjust(i, float(-2 * M_PI / 3)); },
     qRgb(255, 0, 0), qRgb(0, 0, 255)},
    {"hueKeepsGrey", [](const QImage& i) { return gf::hueAdjust(i, 1.0f); }, qRgb(90, 90, 90),
     qRgb(90, 90, 90)},
    // Exposure in linear light: 128 decodes to 0.21586, x2 = 0.43172, encodes to 0.68845 -> 175.6.
    {"exposurePlusOne", [](const QImage& i) { return gf::exposureAdjust(i, 1); }, qRgb(128, 128, 128),
     qRgb(176, 176, 176)},
    // White halved in linear light encodes to 0.73536 -> 187.5.
    {"exposureMinusOne", [](const QImage& i) { return gf::exposureAdjust(i, -1); }, qRgb(255, 255, 255),
     qRgb(188, 188, 188)},
    // Gamma: (128/255)^2 = 0.25197 -> 64.3; (64/255)^0.5 = 0.50098 -> 127.7.
    {"gammaTwo", [](const QImage& i) { return gf::gammaAdjust(i, 2); }, qRgb(128, 128, 128),
     qRgb(64, 64, 64)},
    {"gammaHalf", [](const QImage& i) { return gf::gammaAdjust(i, 0.5f); }, qRgb(64, 64, 64),
     qRgb(128, 128, 128)},
    // Shadows: L = 1/3 gains 2 L (1 - L)^2 = 0.2963 -> 0.6296 -> 160.6.
    {"shadowLift", [](const QImage& i) { return gf::highlightShadowAdjust(i, 1, 1); }, qRgb(85, 85, 85),
     qRgb(161, 161, 161)},
    // Highlights at amount 0: L = 2/3 loses 2 L^2 (1 - L) = 0.2963 -> 0.3704 -> 94.4.
    {"highlightPull", [](const QImage& i) { return gf::highlightShadowAdjust(i, 0, 0); }, qRgb(170, 170, 170),
     qRgb(94, 94, 94)},
    // Vibrance 1 on (0.8, 0.4, 0.4): mean 0.5333, k = -3 (0.8 - 0.5333) = -0.8; 0.4 + 0.4 k = 0.08 -> 20.4.
    {"vibrance", [](const QImage& i) { return gf::vibrance(i, 1); }, qRgb(204, 102, 102), qRgb(204, 20, 20)},
    // Sepia matrix on (50, 100, 150): 124.9, 111.25, 86.65; white clips red and green, blue 0.937 -> 238.9.
    {"sepia", [](const QImage& i) { return gf::sepiaTone(i, 1); }, qRgb(50, 100, 150), qRgb(125, 111, 87)},
    {"sepiaWhite", [](const QImage& i) { return gf::sepiaTone(i, 1); }, qRgb(255, 255, 255),
     qRgb(255, 255, 239)},
    {"whitePointRed", [](const QImage& i) { return gf::whitePointAdjust(i, Qt::red); }, qRgb(200, 100, 50),
     qRgb(200, 0, 0)},
    {"invert", [](const QImage& i) { return gf::colorInvert(i); }, qRgb(10, 20, 30), qRgb(245, 235, 225)},
    // sRGB curves: encode(128/255) = 0.73665 -> 187.8; decode(128/255) = 0.21586 -> 55.0.
    {"linearToSrgb", [](const QImage& i) { return gf::linearToSRGBToneCurve(i); }, qRgb(128, 128, 128),
     qRgb(188, 188, 188)},
    {"srgbToLinear", [](const QImage& i) { return gf::sRGBToneCurveToLinear(i); }, qRgb(128, 128, 128),
     qRgb(55, 55, 55)},
    {"minimumComponent", [](const QImage& i) { return gf::minimumComponent(i); }, qRgb(200, 100, 50),
     qRgb(50, 50, 50)},
    // Old film's scratch colour: red x 4 with bias (0, 1, 1, 1): 4 * 50 = 200, the rest full.
    {"colorMatrixScratch",
     [](const QImage& i) {
         return gf::colorMatrix(i, {4, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 1});
     },
     qRgb(50, 120, 7), qRgb(200, 255, 255)},
    // Old film's specks: green as grey with alpha 0, so nothing is left.
    {"colorMatrixSpecks",
     [](const QImage& i) {
         return gf::colorMatrix(i, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0});
     },
     qRgb(50, 120, 7), qRgba(0, 0, 0, 0)},
    // A pixel on the first spot colour takes its replacement; blue lies far from all three.
    {"spotColorHit", [](const QImage& i) { return gf::spotColor(i); }, qRgb(20, 16, 18), qRgb(112, 49, 50)},
    {"spotColorMiss", [](const QImage& i) { return gf::spotColor(i); }, qRgb(0, 0, 255), qRgb(0, 0, 255)},
};

INSTANTIATE_TEST_SUITE_P(Filters, ColourFormula, ::testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColourFilters, DefaultParametersLeaveThePictureAsItIs) {
    const QImage input = pattern(37, 23);
    const std::vector<std::pair<const char*, Filter>> identities = {
        {"colorControls", [](const QImage& i) { return gf::colorControls(i); }},
        {"hueAdjust", [](const QImage& i) { return gf::hueAdjust(i); }},
        {"exposureAdjust", [](const QImage& i) { return gf::exposureAdjust(i); }},
        {"gammaAdjust", [](const QImage& i) { return gf::gammaAdjust(i); }},
        {"highlightShadowAdjust", [](const QImage& i) { return gf::highlightShadowAdjust(i); }},
        {"vibrance", [](const QImage& i) { return gf::vibrance(i); }},
        {"sepiaTone0", [](const QImage& i) { return gf::sepiaTone(i, 0); }},
        {"temperatureAndTint", [](const QImage& i) { return gf::temperatureAndTint(i); }},
        {"whitePointAdjust", [](const QImage& i) { return gf::whitePointAdjust(i); }},
        {"colorMatrix", [](const QImage& i) { return gf::colorMatrix(i); }},
        {"vignette", [](const QImage& i) { return gf::vignette(i); }},
        {"noiseReduction00", [](const QImage& i) { return gf::noiseReduction(i, 0, 0); }},
        {"opTileScale1",
         [](const QImage& i) {
             return gf::opTile(i, {3, 5}, 1.0f, 0.3f, 9.0f);
         }},
        {"pixellate1",
         [](const QImage& i) {
             return gf::pixellate(i, {0, 0}, 1.0f);
         }},
        {"boxBlur0", [](const QImage& i) { return gf::boxBlur(i, 0); }},
        {"discBlur0", [](const QImage& i) { return gf::discBlur(i, 0); }},
        {"gaussianBlur0", [](const QImage& i) { return gf::gaussianBlur(i, 0); }},
        {"motionBlur0", [](const QImage& i) { return gf::motionBlur(i, 0, 0.4f); }},
        {"zoomBlur0",
         [](const QImage& i) {
             return gf::zoomBlur(i, {10, 10}, 0);
         }},
        {"lanczosScale1", [](const QImage& i) { return gf::lanczosScaleTransform(i); }},
    };
    for (const auto& [name, filter] : identities) EXPECT_LE(maxDifference(filter(input), input), 0) << name;
}

// Soft colours that stay inside the RGB cube under hue turns and white-balance shifts (no clipping).
QImage pastel() {
    return gf::colorControls(gf::colorControls(pattern(32, 18), 0.25f, 0, 1), 1, 0, 0.5f);
}

TEST(ColourFilters, InvertTwiceAndHueAroundAreIdentities) {
    EXPECT_EQ(maxDifference(gf::colorInvert(gf::colorInvert(pattern(32, 18))), pattern(32, 18)), 0);
    const QImage input = pastel();
    EXPECT_LE(maxDifference(gf::hueAdjust(gf::hueAdjust(input, 1.1f), -1.1f), input), 1);
}

TEST(ColourFilters, KeepAlphaAndWorkOnUnpremultipliedColour) {
    // Half-transparent red: saturation 0 gives luma 54 at alpha 128, stored premultiplied (27).
    QImage input = filled(3, 3, qRgba(255, 0, 0, 128));
    const QImage out = gf::colorControls(input, 0, 0, 1);
    EXPECT_EQ(qAlpha(out.pixel(1, 1)), 128);
    EXPECT_NEAR(qRed(out.pixel(1, 1)), 27, 1);
    EXPECT_EQ(qRed(out.pixel(1, 1)), qBlue(out.pixel(1, 1)));
    // Fully transparent pixels stay transparent whatever the filter does to colour.
    const QImage clear = gf::colorControls(filled(2, 2, 0), 1, 0.5f, 1);
    EXPECT_EQ(clear.pixel(0, 0), 0u);
}

TEST(ColourFilters, TemperatureWarmsTowardsLowerTargetsAndCoolsTowardsHigher) {
    const QImage white = solid(qRgb(255, 255, 255));
    // The model's temperature slider: target 6500 - 3000 v.
    const QRgb warm = gf::temperatureAndTint(white, {6500, 0}, {3500, 0}).pixel(0, 0);
    const QRgb cool = gf::temperatureAndTint(white, {6500, 0}, {9500, 0}).pixel(0, 0);
    EXPECT_GT(qRed(warm), qGreen(warm));
    EXPECT_GT(qGreen(warm), qBlue(warm));
    EXPECT_LT(qBlue(warm), 200);
    EXPECT_GT(qBlue(cool), qRed(cool));
    // A tint moves white off the locus towards magenta (green drops below red and blue).
    const QRgb magenta = gf::temperatureAndTint(white, {6500, 0}, {6500, 60}).pixel(0, 0);
    EXPECT_LT(qGreen(magenta), qRed(magenta));
    EXPECT_LT(qGreen(magenta), qBlue(magenta));
    // Adapting there and back returns the picture.
    const QImage input = pastel();
    const QImage back =
        gf::temperatureAndTint(gf::temperatureAndTint(input, {6500, 0}, {5000, 0}), {5000, 0}, {6500, 0});
    EXPECT_LE(maxDifference(back, input), 3);
}

TEST(ColourFilters, SaturationAndBrightnessFollowTheModelsScaling) {
    // The model passes brightness x 0.3: a slider at 1 adds 0.3 (76.5 levels) to black.
    const QRgb p = gf::colorControls(solid(qRgb(0, 0, 0)), 1, 0.3f, 1).pixel(0, 0);
    EXPECT_NEAR(qRed(p), 77, 1);
    // Saturation 2 doubles the distance from luma: (0.6, 0.4, 0.4) has luma 0.44252.
    const QRgb s = gf::colorControls(solid(qRgb(153, 102, 102)), 2, 0, 1).pixel(0, 0);
    EXPECT_NEAR(qRed(s), int(std::lround((0.44252 + 2 * (0.6 - 0.44252)) * 255)), 1);
    EXPECT_NEAR(qGreen(s), int(std::lround((0.44252 + 2 * (0.4 - 0.44252)) * 255)), 1);
}

}  // namespace
