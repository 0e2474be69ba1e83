// Stylize and distortion filters and the photo looks: properties that hold whatever the exact look
// (monochrome looks are grey, pixellate is flat per cell, the tunnel keeps its disc) and the vignette's
// fall-off computed by hand.
#include "FilterTestSupport.h"
#include "platform/graphics/NamedFilters.h"

#include <set>
#include <vector>

namespace gf = graphics::filters;
using namespace filtertest;

namespace {

TEST(Looks, MonochromeLooksAreGrey) {
    const QImage input = pattern(40, 30);
    EXPECT_TRUE(isGrey(gf::photoEffectMono(input)));
    EXPECT_TRUE(isGrey(gf::photoEffectNoir(input)));
    EXPECT_TRUE(isGrey(gf::photoEffectTonal(input)));
    EXPECT_TRUE(isGrey(gf::minimumComponent(input)));
    EXPECT_TRUE(isGrey(gf::dotScreen(input)));
}

TEST(Looks, EveryLookChangesColourButKeepsSizeAndAlpha) {
    QImage input = pattern(40, 30);
    input.setPixel(0, 0, qPremultiply(qRgba(200, 40, 40, 100)));
    const std::vector<std::pair<const char*, Filter>> looks = {
        {"process", gf::photoEffectProcess},
        {"fade", gf::photoEffectFade},
        {"mono", gf::photoEffectMono},
        {"chrome", gf::photoEffectChrome},
        {"instant", gf::photoEffectInstant},
        {"noir", gf::photoEffectNoir},
        {"transfer", gf::photoEffectTransfer},
        {"tonal", gf::photoEffectTonal},
        {"oldFilm", gf::oldFilm},
        {"spotColor", [](const QImage& i) { return gf::spotColor(i); }},
    };
    for (const auto& [name, look] : looks) {
        const QImage out = look(input);
        ASSERT_EQ(out.size(), input.size()) << name;
        EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied) << name;
        EXPECT_GT(maxDifference(out, input), 10) << name;
        if (std::string(name) != "oldFilm") {
            EXPECT_EQ(qAlpha(out.pixel(0, 0)), 100) << name;
        }
        EXPECT_EQ(maxDifference(look(input), out), 0) << name << " is not the same twice";
    }
}

TEST(Looks, FadeLiftsBlackAndNoirHardensContrast) {
    EXPECT_GT(qRed(gf::photoEffectFade(solid(qRgb(0, 0, 0))).pixel(0, 0)), 20);
    EXPECT_LT(qRed(gf::photoEffectFade(solid(qRgb(255, 255, 255))).pixel(0, 0)), 240);
    // A dark grey gets darker and a light grey lighter under noir than under plain mono.
    EXPECT_LT(qRed(gf::photoEffectNoir(solid(qRgb(70, 70, 70))).pixel(0, 0)),
              qRed(gf::photoEffectMono(solid(qRgb(70, 70, 70))).pixel(0, 0)));
    EXPECT_GT(qRed(gf::photoEffectNoir(solid(qRgb(185, 185, 185))).pixel(0, 0)),
              qRed(gf::photoEffectMono(solid(qRgb(185, 185, 185))).pixel(0, 0)));
}

TEST(Looks, OldFilmIsSepiaDarkenedByVerticalScratchesTheSameEveryFrame) {
    const QImage input = filled(120, 100, qRgb(180, 160, 140));
    const QImage sepia = gf::sepiaTone(input, 0.8f);
    const QImage film = gf::oldFilm(input);
    int darker = 0;
    double verticalChange = 0, horizontalChange = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x) {
            const int f = qRed(film.pixel(x, y)), s = qRed(sepia.pixel(x, y));
            EXPECT_LE(f, s);
            darker += f < s - 10;
            if (y > 0) verticalChange += std::abs(f - qRed(film.pixel(x, y - 1)));
            if (x > 0) horizontalChange += std::abs(f - qRed(film.pixel(x - 1, y)));
        }
    // A quarter of the noise lies below 0.25; interpolation between noise pixels leaves fewer that low.
    EXPECT_GT(darker, 120 * 100 / 20);
    // Stretched 25 times vertically and 1.5 times across: scratches change far faster across.
    EXPECT_GT(horizontalChange, 4 * verticalChange);
    EXPECT_EQ(maxDifference(gf::oldFilm(input), film), 0);
}

TEST(Stylize, VignetteFallsOffAsComputedByHand) {
    // 4 x 4 white, intensity 1, radius 1: half-diagonal^2 = 8. Pixel (1, 1) lies 0.5 from the centre
    // squared: s = 0.0625, smoothstep 0.01123, 255 x 0.98877 = 252.1. Pixel (0, 0): s = 4.5 / 8 = 0.5625,
    // smoothstep 0.59326, 255 x 0.40674 = 103.7.
    const QImage out = gf::vignette(solid(qRgb(255, 255, 255)), 1, 1);
    expectPixelNear(out, 1, 1, qRgb(252, 252, 252), "near centre");
    expectPixelNear(out, 0, 0, qRgb(104, 104, 104), "corner");
    expectPixelNear(out, 3, 3, qRgb(104, 104, 104), "opposite corner");
    // Negative intensity lightens the corners.
    EXPECT_GT(qRed(gf::vignette(solid(qRgb(100, 100, 100)), -1, 1).pixel(0, 0)), 100);
}

TEST(Stylize, PixellateIsFlatPerCellAlignedOnTheCentre) {
    const QImage input = pattern(16, 8);
    // Cells 4 wide from x = 2 (y up, so rows from the bottom edge: 8 rows split 4 / 4).
    const QImage out = gf::pixellate(input, {2, 0}, 4);
    const auto cellX = [](int x) { return x < 2 ? 0 : (x - 2) / 4 + 1; };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const int nx = x + 1, ny = y + 1;
            if (nx < 16 && cellX(nx) == cellX(x)) {
                EXPECT_EQ(out.pixel(x, y), out.pixel(nx, y)) << x << "," << y;
            }
            if (ny < 8 && ny != 4) {
                EXPECT_EQ(out.pixel(x, y), out.pixel(x, ny)) << x << "," << y;
            }
        }
    EXPECT_NE(out.pixel(1, 0), out.pixel(2, 0));
    EXPECT_NE(out.pixel(0, 3), out.pixel(0, 4));
    // The cell's colour is the mean of its pixels: columns 2..5 of the bottom half.
    double sum = 0;
    for (int y = 4; y < 8; ++y)
        for (int x = 2; x < 6; ++x) sum += qRed(input.pixel(x, y));
    EXPECT_NEAR(qRed(out.pixel(3, 5)), sum / 16, 0.5);
}

TEST(Stylize, DotScreenTurnsWhiteWhiteAndBlackBlack) {
    EXPECT_EQ(gf::dotScreen(solid(qRgb(255, 255, 255))).pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(gf::dotScreen(solid(qRgb(0, 0, 0))).pixel(1, 1) & 0xFFFFFF, 0u);
    // Mid grey becomes a pattern of dots: both dark and light pixels appear.
    const QImage dots = gf::dotScreen(filled(30, 30, qRgb(128, 128, 128)), {0, 0}, 0, 6, 0.7f);
    std::set<int> values;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) values.insert(qRed(dots.pixel(x, y)));
    EXPECT_TRUE(values.count(0) && values.count(255));
}

TEST(Stylize, LightTunnelKeepsItsDiscAndDrawsTheRimOutwards) {
    const QImage input = pattern(64, 64);
    // Centre (32, 32), radius 10, no twist: inside the disc unchanged; outside, along the ray to the
    // right, every pixel repeats the same rim colour.
    const QImage out = gf::lightTunnel(input, {32, 32.5}, 0, 10);  // row 31 runs through the centre
    EXPECT_EQ(out.pixel(32, 31), input.pixel(32, 31));
    EXPECT_EQ(out.pixel(36, 29), input.pixel(36, 29));
    EXPECT_EQ(out.pixel(50, 31), out.pixel(60, 31));
    EXPECT_NE(out.pixel(60, 31), input.pixel(60, 31));
}

TEST(Stylize, DrosteRepeatsThePictureInsideTheInsetAndSurvivesBadInsets) {
    const QImage input = pattern(160, 90);
    // The parameters the filter library passes for a 160 x 90 picture.
    const QImage out = gf::droste(input, {80 - 30, 45 - 30}, {80 + 30, 45 + 30}, 2, 3, 0, 2);
    ASSERT_EQ(out.size(), input.size());
    EXPECT_GT(maxDifference(out, input), 30);
    // An empty inset or one as large as the picture has nothing to recurse into.
    EXPECT_EQ(maxDifference(gf::droste(input, {10, 10}, {10, 10}), input), 0);
    EXPECT_EQ(maxDifference(gf::droste(input, {0, 0}, {160, 90}), input), 0);
}

TEST(Stylize, OpTileRepeatsSmallCopies) {
    const QImage input = pattern(130, 130);
    // Tiles 26 wide from a centre on a pixel corner: the middle of a tile (13, 13) from the centre, pixel
    // (78, 51) with y down, shows the picture at its own place; its neighbours show a shrunken view.
    const QImage out = gf::opTile(input, {65.5, 65.5}, 2.8f, 0, 26);
    EXPECT_EQ(out.pixel(78, 51), input.pixel(78, 51));
    EXPECT_GT(maxDifference(out, input), 30);
}

}  // namespace
