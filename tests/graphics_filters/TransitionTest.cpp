// Transitions: progress 0 gives the first picture and 1 the second, pixel for pixel; the middle is
// neither; times outside 0..1 are clamped; and a few frames that can be worked out by hand.
#include "FilterTestSupport.h"
#include "platform/graphics/NamedTransitions.h"

#include <vector>

namespace gt = graphics::transitions;
using namespace filtertest;

namespace {

using Transition = std::function<QImage(const QImage&, const QImage&, double)>;

// Render size 160 x 90; every transition with the parameters the transition helper passes for it.
const QSize kSize(160, 90);
const QRectF kExtent(0, 0, 160, 90);

const std::vector<std::pair<const char*, Transition>>& transitions() {
    static const std::vector<std::pair<const char*, Transition>> list = {
        {"dissolve", [](const QImage& a, const QImage& b, double t) { return gt::dissolve(a, b, t); }},
        {"copyMachine",
         [](const QImage& a, const QImage& b, double t) {
             return gt::copyMachine(a, b, t, kExtent, QColor::fromRgbF(0.6f, 1, 0.8f, 1), 0, 20, 1.0f);
         }},
        {"pageCurl",
         [](const QImage& a, const QImage& b, double t) { return gt::pageCurl(a, b, t, b, -M_PI / 4); }},
        {"pageCurlDefaults",
         [](const QImage& a, const QImage& b, double t) { return gt::pageCurl(a, b, t); }},
        {"flash",
         [](const QImage& a, const QImage& b, double t) {
             return gt::flash(a, b, t, {80, 45}, kExtent, QColor::fromRgbF(1, 0.8f, 0.6f, 1), 2.58f, 0.5f,
                              1.38f, 0.85f);
         }},
        {"mod",
         [](const QImage& a, const QImage& b, double t) {
             return gt::mod(a, b, t, {80, 45}, M_PI / 10, 30, 10);
         }},
        {"swipe",
         [](const QImage& a, const QImage& b, double t) {
             return gt::swipe(a, b, t, kExtent, QColor::fromRgbF(0, 0, 0, 0), 0.3 * M_PI, 80, 0);
         }},
    };
    return list;
}

QImage fromPicture() {
    return pattern(kSize.width(), kSize.height());
}
QImage toPicture() {
    return filled(kSize.width(), kSize.height(), qRgb(20, 200, 90));
}

// How many pixels of `image` differ from `other`.
int differing(const QImage& image, const QImage& other) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != other.pixel(x, y);
    return n;
}

TEST(Transitions, StartAtTheFirstPictureAndEndAtTheSecond) {
    const QImage a = fromPicture(), b = toPicture();
    for (const auto& [name, transition] : transitions()) {
        EXPECT_EQ(maxDifference(transition(a, b, 0.0), a), 0) << name;
        EXPECT_EQ(maxDifference(transition(a, b, 1.0), b), 0) << name;
        // Outside 0..1 the progress is clamped: the frame compositor's 2-second window ends at b.
        EXPECT_EQ(maxDifference(transition(a, b, -0.5), a), 0) << name;
        EXPECT_EQ(maxDifference(transition(a, b, 1.9667), b), 0) << name;
    }
}

TEST(Transitions, TheMiddleIsNeitherPicture) {
    const QImage a = fromPicture(), b = toPicture();
    const int pixels = kSize.width() * kSize.height();
    for (const auto& [name, transition] : transitions()) {
        const QImage mid = transition(a, b, 0.5);
        ASSERT_EQ(mid.size(), kSize) << name;
        EXPECT_EQ(mid.format(), QImage::Format_ARGB32_Premultiplied) << name;
        EXPECT_GT(differing(mid, a), pixels / 10) << name;
        EXPECT_GT(differing(mid, b), pixels / 10) << name;
    }
}

TEST(Transitions, FramesWorkedOutByHand) {
    // Dissolve halfway between red and blue: 255 x 128/256 rounded.
    expectPixelNear(gt::dissolve(solid(qRgb(255, 0, 0)), solid(qRgb(0, 0, 255)), 0.5), 2, 2,
                    qRgb(128, 0, 128), "dissolve");
    // A swipe at angle 0 with a 10-pixel edge over 100 pixels: the edge's front at 0.5 x 110 = 55, so x < 45
    // already shows `to`, x >= 55 still `from`.
    const QImage swiped = gt::swipe(filled(100, 4, qRgb(255, 0, 0)), filled(100, 4, qRgb(0, 0, 255)), 0.5, {},
                                    Qt::white, 0, 10, 0);
    EXPECT_EQ(swiped.pixel(44, 1), qRgb(0, 0, 255));
    EXPECT_EQ(swiped.pixel(55, 1), qRgb(255, 0, 0));
    EXPECT_NE(swiped.pixel(50, 1), qRgb(255, 0, 0));
    EXPECT_NE(swiped.pixel(50, 1), qRgb(0, 0, 255));
    // The copier's bar (width 20) at 0.5 over 100 pixels has its middle at -20 + 0.5 x 140 = 50: full bar
    // colour there at opacity 1, `to` well behind it, `from` well ahead.
    const QImage copied = gt::copyMachine(filled(100, 4, qRgb(255, 0, 0)), filled(100, 4, qRgb(0, 0, 255)),
                                          0.5, {}, QColor::fromRgbF(0.6f, 1, 0.8f), 0, 20, 1);
    // Pixel 49 (centre 49.5) lies half a pixel behind the middle: profile 1 - 0.5 / 10 = 0.95 of the way
    // from `to` (0, 0, 255) to the colour (153, 255, 204): (145.4, 242.3, 206.6).
    expectPixelNear(copied, 49, 1, qRgb(145, 242, 207), "copier bar middle");
    EXPECT_EQ(copied.pixel(20, 1), qRgb(0, 0, 255));
    EXPECT_EQ(copied.pixel(80, 1), qRgb(255, 0, 0));
}

TEST(Transitions, FlashFillsTheFrameWithItsColourAtTheThreshold) {
    const QImage at = gt::flash(fromPicture(), toPicture(), 0.85, {80, 45}, {},
                                QColor::fromRgbF(1, 0.8f, 0.6f), 2.58f, 0.5f, 1.38f, 0.85f);
    for (QPoint p : {QPoint(0, 0), QPoint(80, 45), QPoint(159, 89)})
        expectPixelNear(at, p.x(), p.y(), qRgb(255, 204, 153), "flash");
}

TEST(Transitions, PageCurlUncoversFromTheFarEndFirst) {
    // Angle 0: the fold starts at the right edge and moves left; early on the right shows `to`, the left
    // is still the page.
    const QImage early =
        gt::pageCurl(filled(200, 20, qRgb(255, 0, 0)), filled(200, 20, qRgb(0, 0, 255)), 0.3, {}, 0, 10);
    EXPECT_EQ(early.pixel(199, 10), qRgb(0, 0, 255));
    EXPECT_EQ(early.pixel(0, 10), qRgb(255, 0, 0));
}

TEST(Transitions, ATargetOfAnotherSizeIsReadFromTheBottomLeft) {
    const QImage a = filled(20, 10, qRgb(255, 0, 0));
    const QImage out = gt::dissolve(a, filled(10, 5, qRgb(0, 0, 255)), 1.0);
    ASSERT_EQ(out.size(), QSize(20, 10));
    EXPECT_EQ(out.pixel(0, 9), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(19, 0), 0u);  // transparent beyond the target
    EXPECT_TRUE(gt::dissolve(QImage(), a, 0.5).isNull());
    EXPECT_FALSE(gt::dissolve(a, QImage(), 0.5).isNull());
}

}  // namespace
