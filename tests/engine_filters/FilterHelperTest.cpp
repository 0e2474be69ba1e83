// ZQAVFilterHelper: every filter code and single adjustment gives the named filter with its parameters, pixel
// for pixel; the scalings and signs are checked once more on pixels computed by hand.
#include "Veltrane/Edit/TimeLine/ZQAVFilterType.h"
#include "Veltrane/Utils/Helper/ZQAVFilterHelper.h"
#include "platform/graphics/BitmapBoxConvolution.h"
#include "platform/graphics/NamedFilters.h"
#include "tests/graphics_filters/FilterTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace filters = graphics::filters;
using filtertest::expectPixelNear;
using filtertest::filled;
using filtertest::maxDifference;

namespace {

// The picture fixture: 320 x 240, opaque RGB32 as decoded (so every filter also meets a format it must
// convert).
QImage fixturePicture() {
    QImage image(testsupport::fixture("picture.png"));
    // A non-fatal check, because GoogleTest's ASSERT macros need a function returning void. When
    // the file does not load, the failure is recorded and the null image still goes back to the
    // caller.
    EXPECT_FALSE(image.isNull());
    return image;
}

// The checks run from the outside in: a value is present, it is a real image, it is premultiplied
// ARGB32, and its largest difference from the expected picture is 0. The first two are fatal
// because the later ones dereference the optional, but they leave only this helper; the calling
// test goes on with its next statement.
void expectSamePixels(const std::optional<QImage>& actual, const QImage& expected, const std::string& what) {
    ASSERT_TRUE(actual.has_value()) << what;
    ASSERT_FALSE(actual->isNull()) << what;
    EXPECT_EQ(actual->format(), QImage::Format_ARGB32_Premultiplied) << what;
    EXPECT_EQ(maxDifference(*actual, expected), 0) << what;
}

}  // namespace

// The table runs from 1 to 26 without a gap and uses plain numbers, so it pins the numeric codes
// themselves. A look that moves to another code fails here even if its enumerator moves with it.
TEST(FilterHelperTest, EveryFilterCodeGivesItsNamedFilterWithItsParameters) {
    const QImage image = fixturePicture();
    // Half of the 320 x 240 fixture. The two light tunnel cases capture it by reference, and the
    // droste insets are this point less and plus 100 on both axes: (60, 20) and (260, 220).
    const QPointF centre(160, 120);
    struct Case {
        int64_t code;
        // Called in the loop with the same picture the helper gets, so both sides filter identical
        // input.
        std::function<QImage(const QImage&)> expected;
    };
    const Case cases[] = {
        {1, [](const QImage& i) { return filters::photoEffectProcess(i); }},
        {2, [](const QImage& i) { return filters::photoEffectFade(i); }},
        {3, [](const QImage& i) { return filters::photoEffectMono(i); }},
        {4, [](const QImage& i) { return filters::boxBlur(i); }},
        {5, [](const QImage& i) { return filters::motionBlur(i); }},
        {6, [](const QImage& i) { return filters::zoomBlur(i); }},
        {7, [](const QImage& i) { return filters::linearToSRGBToneCurve(i); }},
        {8, [](const QImage& i) { return filters::sRGBToneCurveToLinear(i); }},
        {9, [](const QImage& i) { return filters::colorInvert(i); }},
        {10, [](const QImage& i) { return filters::dotScreen(i); }},
        {11, [](const QImage& i) { return filters::pixellate(i); }},
        {12, [](const QImage& i) { return filters::spotColor(i); }},
        {13, [](const QImage& i) { return filters::opTile(i); }},
        {14, [](const QImage& i) { return filters::photoEffectChrome(i); }},
        {15, [](const QImage& i) { return filters::photoEffectInstant(i); }},
        {16, [](const QImage& i) { return filters::photoEffectNoir(i); }},
        {17, [](const QImage& i) { return filters::photoEffectTransfer(i); }},
        {18, [](const QImage& i) { return filters::photoEffectTonal(i); }},
        {19, [](const QImage& i) { return filters::oldFilm(i); }},
        {20, [](const QImage& i) { return filters::discBlur(i); }},
        {21, [](const QImage& i) { return filters::whitePointAdjust(i, QColor(255, 0, 0)); }},
        {22, [](const QImage& i) { return filters::whitePointAdjust(i, QColor(0, 0, 255)); }},
        {23, [](const QImage& i) { return filters::whitePointAdjust(i, QColor(0, 255, 0)); }},
        {24, [&](const QImage& i) { return filters::lightTunnel(i, centre); }},
        {25, [&](const QImage& i) { return filters::lightTunnel(i, centre, 40.0f, 15.0f); }},
        {26,
         [](const QImage& i) {
             return filters::droste(i, {60, 20}, {260, 220}, 2, 3, 0, 2);
         }},
    };
    for (const Case& c : cases) {
        const std::string what = "code " + std::to_string(c.code);
        // The result is used twice: compared exactly with the named filter, then with the
        // unfiltered picture, from which it must differ by more than 8 somewhere.
        const auto filtered = ZQAVFilterHelper::filterImageWithType(image, c.code);
        expectSamePixels(filtered, c.expected(image), what);
        // Every look changes the picture (a code wired to the identity would pass the line above only if the
        // named filter were the identity too).
        EXPECT_GT(maxDifference(*filtered, image), 8) << what;
    }
}

// Pure white shows the effect without the named filter as a reference: white should turn into the
// chosen white point itself, so a red point gives (255, 0, 0). Blue comes before green, as codes
// 22 and 23 do in the table above.
TEST(FilterHelperTest, WhitePointCodesKeepOnlyTheirChannelOfWhite) {
    const QImage white = filled(4, 4, qRgb(255, 255, 255));
    const struct {
        int64_t code;
        QRgb expected;
    } cases[] = {{ZQAVFilterTypeWhitePointRed, qRgb(255, 0, 0)},
                 {ZQAVFilterTypeWhitePointBlue, qRgb(0, 0, 255)},
                 {ZQAVFilterTypeWhitePointGreen, qRgb(0, 255, 0)}};
    for (const auto& c : cases) {
        const auto out = ZQAVFilterHelper::filterImageWithType(white, c.code);
        // Fatal, since the next line dereferences the result; a missing picture ends the test and
        // leaves the remaining cases unchecked.
        ASSERT_TRUE(out) << c.code;
        expectPixelNear(*out, 1, 1, c.expected, "white point");
    }
}

// With the 320 x 240 fixture alone, a centre fixed at (160, 120) would pass. Other sizes show that
// it is derived from the input: 640 x 360 has its centre at (320, 180), and 100 either way gives
// the droste insets.
TEST(FilterHelperTest, CentredFiltersUseTheCentreOfTheirOwnPicture) {
    // Droste on 640 x 360: insets (220, 80) and (420, 280); the twisted light tunnel on 480 x 480: centre
    // (240, 240).
    const QImage wide = fixturePicture().scaled(640, 360);
    expectSamePixels(ZQAVFilterHelper::filterImageWithType(wide, ZQAVFilterTypeDroste),
                     filters::droste(wide, {220, 80}, {420, 280}, 2, 3, 0, 2), "droste 640 x 360");
    // QImage::scaled ignores the aspect ratio by default, so the 4:3 fixture is stretched to
    // exactly 480 x 480 and the centre is (240, 240) on both axes.
    const QImage square = fixturePicture().scaled(480, 480);
    expectSamePixels(ZQAVFilterHelper::filterImageWithType(square, ZQAVFilterTypeLightTunnelTwisted),
                     filters::lightTunnel(square, {240, 240}, 40.0f, 15.0f), "light tunnel 480 x 480");
}

TEST(FilterHelperTest, UnknownCodesAndMissingPicturesGiveNothing) {
    const QImage image = filled(8, 8, qRgb(10, 200, 30));
    // 0 and 27 lie directly outside the valid codes 1 to 26, so an off-by-one in the range shows
    // here; -1 covers negative codes.
    for (int64_t code : {int64_t(0), int64_t(27), int64_t(101), int64_t(128), int64_t(-1)})
        EXPECT_FALSE(ZQAVFilterHelper::filterImageWithType(image, code)) << code;
    // The code is a valid one, so only the null picture can be the reason for the empty result.
    // What is tested is the optional: one holding a null QImage would count as true and fail.
    EXPECT_FALSE(ZQAVFilterHelper::filterImageWithType(QImage(), ZQAVFilterTypePhotoEffectProcess));
    EXPECT_FALSE(ZQAVFilterHelper::oldFilmEffectWithCiimage(QImage()));
    EXPECT_FALSE(ZQAVFilterHelper::filterImageWithSaturationBrightnessContrast(QImage(), 1, 0, 1));
    EXPECT_FALSE(ZQAVFilterHelper::filterImageWithHighlightWithShadow(QImage(), 0.5f, 0.2f));
    EXPECT_FALSE(ZQAVFilterHelper::GaussianBlurImage(QImage(), 4));
    EXPECT_FALSE(ZQAVFilterHelper::blurryImage(QImage(), 0.5));
}

// The rows fix how arguments are mapped. Tint 1 gives 3500 and -1 gives 9500, which fits 6500 -
// 3000 x tint. A highlight of 0 becomes 1.0 and -0.5 becomes 0.5, while +0.5 becomes 2.5 and is
// the one case followed by a colour controls pass. The shadow amount goes through unchanged.
TEST(FilterHelperTest, SingleAdjustmentsGiveTheirNamedFilterWithScaledParameters) {
    const QImage image = fixturePicture();
    using Make = std::function<std::optional<QImage>()>;
    const struct {
        const char* what;
        // Run only in the loop below, whereas the expected picture beside it is already computed
        // when the table is built.
        Make actual;
        QImage expected;
    } cases[] = {
        {"colour controls",
         [&] {
             // Only the brightness is scaled: 0.5 x 0.3 = 0.15. Saturation 1.4 and contrast 1.2
             // reach the named filter as given.
             return ZQAVFilterHelper::filterImageWithSaturationBrightnessContrast(image, 1.4f, 0.5f, 1.2f);
         },
         filters::colorControls(image, 1.4f, 0.15f, 1.2f)},
        {"hue", [&] { return ZQAVFilterHelper::filterImageWithHue(image, 0.5f); },
         filters::hueAdjust(image, -0.5f)},
        {"gamma", [&] { return ZQAVFilterHelper::filterImageWithGamma(image, 1.7f); },
         filters::gammaAdjust(image, 1.7f)},
        {"vibrance", [&] { return ZQAVFilterHelper::filterImageWithVibrance(image, 0.6f); },
         filters::vibrance(image, 0.6f)},
        {"monochrome", [&] { return ZQAVFilterHelper::filterImageWithMonochrome(image, 0.7f); },
         filters::sepiaTone(image, 0.7f)},
        {"tint warm", [&] { return ZQAVFilterHelper::filterImageWithTint(image, 1.0f); },
         filters::temperatureAndTint(image, {6500, 0}, {3500, 0})},
        {"tint cool", [&] { return ZQAVFilterHelper::filterImageWithTint(image, -1.0f); },
         filters::temperatureAndTint(image, {6500, 0}, {9500, 0})},
        // Sharpness first, noise level second: the named filter takes them the other way round.
        {"sharpness and noise",
         [&] { return ZQAVFilterHelper::filterImageWithSharpnessWithNoiseLevel(image, 0.9f, 0.05f); },
         filters::noiseReduction(image, 0.05f, 0.9f)},
        {"vignette", [&] { return ZQAVFilterHelper::filterImageWithVignette(image, 0.8f); },
         filters::vignette(image, 0.8f, 1.0f)},
        {"disc blur", [&] { return ZQAVFilterHelper::filterImageWithDiscBlur(image, 5.0f); },
         filters::discBlur(image, 5.0f)},
        {"exposure", [&] { return ZQAVFilterHelper::filterImageWithExposure(image, -0.7f); },
         filters::exposureAdjust(image, -0.7f)},
        {"gaussian blur", [&] { return ZQAVFilterHelper::GaussianBlurImage(image, 3.0); },
         filters::gaussianBlur(image, 3.0f)},
        {"highlight up",
         [&] { return ZQAVFilterHelper::filterImageWithHighlightWithShadow(image, 0.5f, 0.3f); },
         filters::colorControls(filters::highlightShadowAdjust(image, 2.5f, 0.3f), 0.55f, 0.45f, 1.0f)},
        {"highlight down",
         [&] { return ZQAVFilterHelper::filterImageWithHighlightWithShadow(image, -0.5f, 0.3f); },
         filters::highlightShadowAdjust(image, 0.5f, 0.3f)},
        {"highlight zero",
         [&] { return ZQAVFilterHelper::filterImageWithHighlightWithShadow(image, 0.0f, -0.4f); },
         filters::highlightShadowAdjust(image, 1.0f, -0.4f)},
    };
    for (const auto& c : cases) expectSamePixels(c.actual(), c.expected, c.what);
}

TEST(FilterHelperTest, BrightnessIsScaledByThreeTenthsAndHueTurnsTheOtherWay) {
    // Grey 0.4 with brightness 1.0 becomes 0.4 + 0.3 = 0.7 (178.5); saturation and contrast 1 keep the rest.
    const auto brighter = ZQAVFilterHelper::filterImageWithSaturationBrightnessContrast(
        filled(4, 4, qRgb(102, 102, 102)), 1.0f, 1.0f, 1.0f);
    ASSERT_TRUE(brighter);
    // 0.7 x 255 = 178.5 falls halfway between two byte values; the expected grey takes the upper
    // one.
    expectPixelNear(*brighter, 2, 2, qRgb(179, 179, 179), "brightness 1.0");

    // A turn of +2π/3 takes red to green; the helper inverts the sign, so red goes to blue.
    const auto turned =
        ZQAVFilterHelper::filterImageWithHue(filled(4, 4, qRgb(255, 0, 0)), float(2 * std::numbers::pi / 3));
    ASSERT_TRUE(turned);
    // The table above compares with hueAdjust at the negated angle, so it would still match if
    // that filter itself turned the wrong way. A pure colour settles the actual direction.
    expectPixelNear(*turned, 2, 2, qRgb(0, 0, 255), "hue 2π/3");
}

// The rows fit n = level x 100 cut to a whole number, then n - n % 2 + 1, which keeps the kernel
// odd and so centred on a pixel: 0.25 gives 25 - 1 + 1 = 25, and 0.26 gives 26 - 0 + 1 = 27.
// Levels outside 0 to 1 behave like 0.5: 50 + 1 = 51.
TEST(FilterHelperTest, BoxBlurKernelFollowsTheLevel) {
    const QImage image = fixturePicture();
    const struct {
        double level;
        int kernel;
    } cases[] = {{0.0, 1}, {0.02, 3}, {0.25, 25}, {0.26, 27}, {1.0, 101}, {1.5, 51}, {-0.2, 51}};
    for (const auto& c : cases) {
        const auto blurred = ZQAVFilterHelper::blurryImage(image, c.level);
        const auto expected = graphics::BitmapBoxConvolution::convolve(image, c.kernel, c.kernel);
        ASSERT_TRUE(blurred && expected) << c.level;
        // Unlike the filters checked by expectSamePixels, the box blur keeps the format of this
        // 32-bit picture, so that helper, which demands premultiplied ARGB32, does not fit here.
        EXPECT_EQ(blurred->format(), image.format()) << c.level;
        EXPECT_EQ(*blurred, *expected) << "level " << c.level << " kernel " << c.kernel;
    }
    // Level 0 is a 1 x 1 kernel: an unblurred copy.
    EXPECT_EQ(*ZQAVFilterHelper::blurryImage(image, 0.0), image);
}

TEST(FilterHelperTest, BoxBlurAveragesTheKernelWithEdgesExtended) {
    // A white dot on black, kernel 3 (level 0.02): the dot's 3 x 3 neighbourhood holds 255 / 9 each.
    QImage dot = filled(5, 5, qRgb(0, 0, 0));
    // The dot sits in the middle of the 5 x 5 picture, so pixels 1 to 3 on both axes have it
    // within their kernel.
    dot.setPixel(2, 2, qRgb(255, 255, 255));
    const auto blurred = ZQAVFilterHelper::blurryImage(dot, 0.02);
    ASSERT_TRUE(blurred);
    // A diagonal neighbour of the dot: one white sample among nine, 255 / 9 = 28.3, stored as 28.
    expectPixelNear(*blurred, 1, 1, qRgb(28, 28, 28), "inside the kernel");
    // The kernel at the corner covers -1 to 1, and the extended edge maps -1 to 0, so it never
    // reaches the dot at 2.
    expectPixelNear(*blurred, 0, 0, qRgb(0, 0, 0), "outside the kernel");

    // Beyond the border the edge pixel repeats: at x = 0 a 3 x 3 kernel sees the white left column twice
    // and the black column beside it once, 2/3 white.
    QImage edge = filled(5, 5, qRgb(0, 0, 0));
    // The whole column is white, so averaging along y changes nothing and the result depends on
    // the horizontal extension alone.
    for (int y = 0; y < 5; ++y) edge.setPixel(0, y, qRgb(255, 255, 255));
    const auto edged = ZQAVFilterHelper::blurryImage(edge, 0.02);
    ASSERT_TRUE(edged);
    // Two white columns of three give 255 x 2 / 3 = 170. Were the outside taken as black, only one
    // would be white and the result 85.
    expectPixelNear(*edged, 0, 2, qRgb(170, 170, 170), "left edge");

    // A picture narrower than 32 bits a pixel is blurred as premultiplied ARGB32.
    const auto widened = ZQAVFilterHelper::blurryImage(dot.convertToFormat(QImage::Format_RGB888), 0.02);
    ASSERT_TRUE(widened);
    EXPECT_EQ(widened->format(), QImage::Format_ARGB32_Premultiplied);
    // The same 28 as for the 32-bit dot, so the conversion changes the format but not the blurred
    // value.
    expectPixelNear(*widened, 1, 1, qRgb(28, 28, 28), "widened");
}
