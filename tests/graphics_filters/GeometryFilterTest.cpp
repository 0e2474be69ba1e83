// Generators, compositing and geometry: the fixed noise field, Porter-Duff blends computed by hand, the
// Lanczos fill-then-crop that the compositor relies on, crops measured from the bottom-left corner, and
// the contract every filter shares (null in, null out; any format in, premultiplied ARGB32 out).
#include "FilterTestSupport.h"
#include "platform/graphics/NamedFilters.h"

#include <vector>

namespace gf = graphics::filters;
using namespace filtertest;

namespace {

TEST(RandomGenerator, IsAFixedUniformFieldAnchoredBottomLeft) {
    const QImage small = gf::randomGenerator({20, 10});
    const QImage large = gf::randomGenerator({50, 30});
    ASSERT_EQ(small.format(), QImage::Format_ARGB32);
    EXPECT_EQ(small, gf::randomGenerator({20, 10}));
    // The bottom row of both is the same field row.
    for (int x = 0; x < 20; ++x) EXPECT_EQ(small.pixel(x, 9), large.pixel(x, 29));
    double mean = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) mean += qAlpha(large.pixel(x, y));
    EXPECT_NEAR(mean / 1500, 127.5, 8);
    EXPECT_NEAR(gf::randomValue(3, 4, 0) * 255, qRed(small.pixel(3, 9 - 4)), 0.5);
}

TEST(Compositing, SourceOverAndMultiplyAsComputedByHand) {
    const QImage blue = solid(qRgb(0, 0, 255));
    // Half-transparent red (premultiplied 128, 0, 0, 128) over blue: blue keeps 1 - 128/255 = 0.498 -> 127.
    expectPixelNear(gf::sourceOverCompositing(solid(qRgba(255, 0, 0, 128)), blue), 0, 0, qRgb(128, 0, 127),
                    "over");
    expectPixelNear(gf::sourceOverCompositing(solid(qRgba(0, 0, 0, 0)), blue), 0, 0, qRgb(0, 0, 255),
                    "clear over");
    // Multiply of opaque colours: (200, 100, 50) x (128, 255, 0) / 255 = (100.4, 100, 0).
    expectPixelNear(gf::multiplyCompositing(solid(qRgb(200, 100, 50)), solid(qRgb(128, 255, 0))), 0, 0,
                    qRgb(100, 100, 0), "multiply");
    // Over a transparent background a multiply leaves the picture itself.
    expectPixelNear(gf::multiplyCompositing(solid(qRgb(200, 100, 50)), solid(0)), 0, 0, qRgb(200, 100, 50),
                    "multiply clear");
}

TEST(Compositing, ResultCoversBothPicturesFromTheBottomLeft) {
    const QImage over =
        gf::sourceOverCompositing(filled(2, 2, qRgb(255, 0, 0)), filled(4, 3, qRgb(0, 0, 255)));
    ASSERT_EQ(over.size(), QSize(4, 3));
    EXPECT_EQ(over.pixel(0, 2), qRgb(255, 0, 0));  // bottom-left is the small picture
    EXPECT_EQ(over.pixel(0, 0), qRgb(0, 0, 255));  // the top row lies above it
    EXPECT_EQ(over.pixel(3, 2), qRgb(0, 0, 255));
}

TEST(LanczosAndCrop, FillThenCropKeepsTheBottomLeftOfTheRenderSize) {
    // A 10 x 10 picture brought to 640 x 360: fill scale max(64, 36) = 64, then crop (0, 0, 640, 360).
    QImage input = filled(10, 10, qRgb(0, 0, 255));
    for (int x = 0; x < 10; ++x) input.setPixel(x, 9, qRgb(255, 0, 0));  // bottom row red
    const QImage scaled = gf::lanczosScaleTransform(input, 64, 1);
    ASSERT_EQ(scaled.size(), QSize(640, 640));
    const QImage cropped = gf::crop(scaled, QRectF(0, 0, 640, 360));
    ASSERT_EQ(cropped.size(), QSize(640, 360));
    EXPECT_EQ(cropped.pixel(300, 359), scaled.pixel(300, 639));  // the crop's bottom is the picture's bottom
    EXPECT_GT(qRed(cropped.pixel(300, 359)), 250);
    EXPECT_EQ(qRed(cropped.pixel(300, 0)), 0);
    // A flat picture stays flat under any scale, up or down, and an aspect ratio scales width only.
    const QImage flat = filled(33, 17, qRgb(90, 140, 200));
    for (float s : {0.3f, 1.7f, 5.0f})
        EXPECT_EQ(maxDifference(gf::lanczosScaleTransform(flat, s),
                                filled(int(std::ceil(33 * s - 1e-6)), int(std::ceil(17 * s - 1e-6)),
                                       qRgb(90, 140, 200))),
                  0)
            << s;
    EXPECT_EQ(gf::lanczosScaleTransform(flat, 2, 0.5f).size(), QSize(33, 34));
}

TEST(LanczosAndCrop, CropMeasuresFromTheBottomLeft) {
    QImage rows(4, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) rows.setPixel(x, y, qRgb(y * 60, x * 60, 0));
    const QImage bottom = gf::crop(rows, QRectF(1, 0, 2, 2));
    ASSERT_EQ(bottom.size(), QSize(2, 2));
    EXPECT_EQ(bottom.pixel(0, 1), rows.pixel(1, 3));
    EXPECT_EQ(bottom.pixel(1, 0), rows.pixel(2, 2));
    // Partly outside: only the overlap; wholly outside: null.
    EXPECT_EQ(gf::crop(rows, QRectF(-2, -2, 4, 4)).size(), QSize(2, 2));
    EXPECT_TRUE(gf::crop(rows, QRectF(10, 10, 4, 4)).isNull());
}

TEST(FilterContract, NullInNullOutAndAnyFormatIn) {
    const std::vector<std::pair<const char*, Filter>> filters = {
        {"colorControls", [](const QImage& i) { return gf::colorControls(i, 0.5f); }},
        {"hueAdjust", [](const QImage& i) { return gf::hueAdjust(i, 1); }},
        {"exposure", [](const QImage& i) { return gf::exposureAdjust(i, 1); }},
        {"gamma", [](const QImage& i) { return gf::gammaAdjust(i, 2); }},
        {"highlightShadow", [](const QImage& i) { return gf::highlightShadowAdjust(i, 2.5f, 0.3f); }},
        {"vibrance", [](const QImage& i) { return gf::vibrance(i, 0.5f); }},
        {"sepia", [](const QImage& i) { return gf::sepiaTone(i, 0.8f); }},
        {"temperature",
         [](const QImage& i) {
             return gf::temperatureAndTint(i, {6500, 0}, {3500, 0});
         }},
        {"whitePoint", [](const QImage& i) { return gf::whitePointAdjust(i, Qt::blue); }},
        {"invert", gf::colorInvert},
        {"linearToSrgb", gf::linearToSRGBToneCurve},
        {"srgbToLinear", gf::sRGBToneCurveToLinear},
        {"colorMatrix", [](const QImage& i) { return gf::colorMatrix(i); }},
        {"minimumComponent", gf::minimumComponent},
        {"spotColor", [](const QImage& i) { return gf::spotColor(i); }},
        {"process", gf::photoEffectProcess},
        {"oldFilm", gf::oldFilm},
        {"box", [](const QImage& i) { return gf::boxBlur(i); }},
        {"disc", [](const QImage& i) { return gf::discBlur(i); }},
        {"gaussian", [](const QImage& i) { return gf::gaussianBlur(i); }},
        {"motion", [](const QImage& i) { return gf::motionBlur(i); }},
        {"zoom", [](const QImage& i) { return gf::zoomBlur(i); }},
        {"noise", [](const QImage& i) { return gf::noiseReduction(i); }},
        {"vignette", [](const QImage& i) { return gf::vignette(i, 1); }},
        {"dotScreen", [](const QImage& i) { return gf::dotScreen(i); }},
        {"pixellate", [](const QImage& i) { return gf::pixellate(i); }},
        {"opTile", [](const QImage& i) { return gf::opTile(i); }},
        {"lightTunnel",
         [](const QImage& i) {
             return gf::lightTunnel(i, {20, 10}, 40, 15);
         }},
        {"droste",
         [](const QImage& i) {
             return gf::droste(i, {10, 5}, {30, 15}, 2, 3, 0, 2);
         }},
        {"lanczos", [](const QImage& i) { return gf::lanczosScaleTransform(i, 0.5f); }},
    };
    const QImage rgb888 = pattern(40, 20).convertToFormat(QImage::Format_RGB888);
    for (const auto& [name, filter] : filters) {
        EXPECT_TRUE(filter(QImage()).isNull()) << name;
        const QImage out = filter(rgb888);
        ASSERT_FALSE(out.isNull()) << name;
        EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied) << name;
        // Odd parameters never crash: NaN and huge values are clamped.
        EXPECT_FALSE(filter(filled(1, 1, qRgb(1, 2, 3))).isNull()) << name;
    }
    EXPECT_FALSE(gf::boxBlur(rgb888, NAN).isNull());
    EXPECT_FALSE(gf::discBlur(rgb888, 1e9f).isNull());
    EXPECT_FALSE(gf::gaussianBlur(rgb888, 1e9f).isNull());
    EXPECT_FALSE(gf::motionBlur(rgb888, 1e9f, NAN).isNull());
    EXPECT_FALSE(gf::pixellate(rgb888, {NAN, NAN}, -3).isNull());
    EXPECT_TRUE(gf::lanczosScaleTransform(rgb888, 1e6f).isNull());  // larger than any bitmap may be
}

}  // namespace
