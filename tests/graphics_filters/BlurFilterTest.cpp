// Blurs and noise reduction: what a kernel does to a single bright pixel, that flat pictures and the mean
// survive, and that edges repeat the border rather than fading.
#include "FilterTestSupport.h"
#include "platform/graphics/NamedFilters.h"

#include <string>
#include <vector>

namespace gf = graphics::filters;
using namespace filtertest;

namespace {

// A black picture with one white pixel at (cx, cy).
QImage impulse(int w, int h, int cx, int cy) {
    QImage image = filled(w, h, qRgb(0, 0, 0));
    image.setPixel(cx, cy, qRgb(255, 255, 255));
    return image;
}

const std::vector<std::pair<const char*, Filter>>& blurs() {
    static const std::vector<std::pair<const char*, Filter>> list = {
        {"box", [](const QImage& i) { return gf::boxBlur(i, 4); }},
        {"disc", [](const QImage& i) { return gf::discBlur(i, 5); }},
        {"gaussian", [](const QImage& i) { return gf::gaussianBlur(i, 3); }},
        {"motionHorizontal", [](const QImage& i) { return gf::motionBlur(i, 6, 0); }},
        {"motionDiagonal", [](const QImage& i) { return gf::motionBlur(i, 6, 0.7f); }},
        {"zoom",
         [](const QImage& i) {
             return gf::zoomBlur(i, {10, 12}, 40);
         }},
        {"noiseReduction", [](const QImage& i) { return gf::noiseReduction(i); }},
    };
    return list;
}

TEST(Blurs, LeaveAFlatPictureFlat) {
    const QImage flat = filled(41, 27, qRgba(200, 100, 40, 255));
    for (const auto& [name, blur] : blurs()) EXPECT_EQ(maxDifference(blur(flat), flat), 0) << name;
}

TEST(Blurs, KeepTheMeanOfAPicture) {
    const QImage input = pattern(96, 64);
    for (const auto& [name, blur] : blurs()) {
        if (std::string(name) == "zoom") continue;  // its streaks all lean towards the centre
        const QImage out = blur(input);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(channelMean(out, c), channelMean(input, c), 2.5) << name << " channel " << c;
    }
}

TEST(Blurs, ImpulseResponses) {
    // Box radius 1: a 3 x 3 square of 255 / 9 = 28.3.
    const QImage box = gf::boxBlur(impulse(7, 7, 3, 3), 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_NEAR(qRed(box.pixel(x, y)), (std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1) ? 28 : 0, 1)
                << x << "," << y;
    // Disc radius 1: the centre and its four neighbours, 255 / 5 = 51; the diagonals stay black.
    const QImage disc = gf::discBlur(impulse(7, 7, 3, 3), 1);
    EXPECT_NEAR(qRed(disc.pixel(3, 3)), 51, 1);
    EXPECT_NEAR(qRed(disc.pixel(4, 3)), 51, 1);
    EXPECT_NEAR(qRed(disc.pixel(3, 2)), 51, 1);
    EXPECT_EQ(qRed(disc.pixel(4, 4)), 0);
    // Horizontal motion radius 2: five pixels of the row, 255 / 5, nothing above or below.
    const QImage motion = gf::motionBlur(impulse(9, 5, 4, 2), 2, 0);
    for (int x = 2; x <= 6; ++x) EXPECT_NEAR(qRed(motion.pixel(x, 2)), 51, 1) << x;
    EXPECT_EQ(qRed(motion.pixel(4, 1)), 0);
    // A quarter turn blurs the column instead.
    const QImage upright = gf::motionBlur(impulse(5, 9, 2, 4), 2, float(M_PI / 2));
    EXPECT_NEAR(qRed(upright.pixel(2, 6)), 51, 1);
    EXPECT_EQ(qRed(upright.pixel(3, 4)), 0);
}

TEST(Blurs, AngledMotionBlurFollowsItsLine) {
    // An eighth turn (y up): the dot spreads up-right and down-left, never across.
    const QImage diagonal = gf::motionBlur(impulse(21, 21, 10, 10), 6, float(M_PI / 4));
    EXPECT_GT(qRed(diagonal.pixel(13, 7)), 0);
    EXPECT_GT(qRed(diagonal.pixel(7, 13)), 0);
    EXPECT_EQ(qRed(diagonal.pixel(13, 13)), 0);
    EXPECT_EQ(qRed(diagonal.pixel(7, 7)), 0);
    // Against a plain reference on a smooth picture: the mean of bilinear samples one x-step apart along
    // the line (slope tan 0.4 upwards), 2 round(8 cos 0.4) + 1 of them.
    const QImage input = gf::gaussianBlur(pattern(60, 40), 2);
    const float a = 0.4f, slope = -std::tan(a);
    const int reach = int(std::lround(8 * std::cos(a)));
    const QImage out = gf::motionBlur(input, 8, a);
    const auto at = [&](int x, float y) {
        x = std::clamp(x, 0, 59);
        const float fy = std::floor(y), t = y - fy;
        const QRgb p = input.pixel(x, std::clamp(int(fy), 0, 39)),
                   q = input.pixel(x, std::clamp(int(fy) + 1, 0, 39));
        return qRed(p) * (1 - t) + qRed(q) * t;
    };
    for (QPoint p : {QPoint(30, 20), QPoint(12, 30), QPoint(45, 8)}) {
        double sum = 0;
        for (int k = -reach; k <= reach; ++k) sum += at(p.x() + k, p.y() + k * slope);
        EXPECT_NEAR(qRed(out.pixel(p)), sum / (2 * reach + 1), 4) << p.x() << "," << p.y();
    }
}

TEST(Blurs, GaussianSpreadMatchesItsRadius) {
    // The variance of the response to an impulse along x is sigma^2 (three matched box passes).
    for (float sigma : {2.0f, 5.0f, 9.0f}) {
        const QImage out = gf::gaussianBlur(impulse(121, 1, 60, 0), sigma);
        double sum = 0, moment = 0;
        for (int x = 0; x < 121; ++x) {
            const double v = qRed(out.pixel(x, 0));
            sum += v;
            moment += v * (x - 60) * (x - 60);
        }
        EXPECT_NEAR(std::sqrt(moment / sum), sigma, 0.15 * sigma) << sigma;
    }
}

TEST(Blurs, EdgesRepeatTheBorderPixel) {
    // Left half white, right half black: the outermost columns keep their colour under a box blur.
    QImage halves = filled(20, 6, qRgb(0, 0, 0));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) halves.setPixel(x, y, qRgb(255, 255, 255));
    const QImage out = gf::boxBlur(halves, 3);
    EXPECT_EQ(qRed(out.pixel(0, 0)), 255);
    EXPECT_EQ(qRed(out.pixel(19, 5)), 0);
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 255);  // no fade to transparent at the frame's edge
}

TEST(Blurs, ZoomBlurStreaksAlongTheRayAndSparesTheCentre) {
    // White vertical line through x = 30 of a 61 x 61 picture, zoom centre on the left edge's middle (y up).
    QImage lines = filled(61, 61, qRgb(0, 0, 0));
    for (int y = 0; y < 61; ++y) lines.setPixel(30, y, qRgb(255, 255, 255));
    const QImage out = gf::zoomBlur(lines, {0.5, 30.5}, 100);
    // On the horizontal ray through the centre the line is smeared left-right, not up-down.
    EXPECT_GT(qRed(out.pixel(40, 30)), 0);
    EXPECT_LT(qRed(out.pixel(30, 30)), 255);
    // Pixels at the centre have no streak length.
    QImage dot = filled(21, 21, qRgb(0, 0, 0));
    dot.setPixel(10, 10, qRgb(255, 255, 255));
    EXPECT_EQ(qRed(gf::zoomBlur(dot, {10.5, 10.5}, 100).pixel(10, 10)), 255);
}

TEST(Blurs, NoiseReductionSmoothsSmallNoiseAndKeepsStrongEdges) {
    // Grey 128 with +-2 levels of checker noise: at level 0.05 the noise goes.
    QImage noisy = filled(16, 16, qRgb(128, 128, 128));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x + y) % 2) noisy.setPixel(x, y, qRgb(130, 130, 130));
    const QImage smooth = gf::noiseReduction(noisy, 0.05f, 0);
    EXPECT_LE(std::abs(qRed(smooth.pixel(5, 5)) - qRed(smooth.pixel(6, 5))), 1);
    // A hard black-white edge is well above the level and stays (sharpened, not softened).
    QImage edge = filled(16, 4, qRgb(0, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 8; x < 16; ++x) edge.setPixel(x, y, qRgb(255, 255, 255));
    const QImage kept = gf::noiseReduction(edge, 0.05f, 0.4f);
    EXPECT_EQ(qRed(kept.pixel(7, 1)), 0);
    EXPECT_EQ(qRed(kept.pixel(8, 1)), 255);
}

}  // namespace
