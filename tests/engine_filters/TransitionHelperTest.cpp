// ZQAVTransitionHelper: every transition code gives its named transition with the Part's parameters, runs
// from the "from" picture at progress 0 to the "to" picture at 1, and is clamped beyond.
#include "Veltrane/Edit/TimeLine/ZQAVTransitionType.h"
#include "Veltrane/Utils/Helper/ZQAVTransitionHelper.h"
#include "platform/graphics/NamedTransitions.h"
#include "tests/graphics_filters/FilterTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace transitions = graphics::transitions;
using filtertest::expectPixelNear;
using filtertest::filled;
using filtertest::maxDifference;

namespace {

// Two different pictures of the fixture's size (320 x 240): the fixture, and its mirror image tinted.
struct Pictures {
    QImage from;
    QImage to;
};
Pictures pictures() {
    QImage from(testsupport::fixture("picture.png"));
    EXPECT_FALSE(from.isNull());
    QImage to = from.mirrored(true, true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    to.invertPixels();
    return {from, to};
}

using Expected = std::function<QImage(const QImage& from, const QImage& to, double progress)>;

struct Case {
    int64_t code;
    Expected expected;
};

// The named transitions with the parameters of each code on a 320 x 240 picture: extent (0, 0, 320, 240),
// centre (160, 120).
std::vector<Case> cases() {
    const QRectF extent(0, 0, 320, 240);
    const QPointF centre(160, 120);
    return {
        {ZQAVTransitionTypeDissolve,
         [](auto& a, auto& b, double t) { return transitions::dissolve(a, b, t); }},
        {ZQAVTransitionTypeCopyMachine,
         [=](auto& a, auto& b, double t) {
             return transitions::copyMachine(a, b, t, extent, QColor::fromRgbF(0.6f, 1.0f, 0.8f), 0.0f, 20.0f,
                                             1.0f);
         }},
        {ZQAVTransitionTypePageCurl,
         [](auto& a, auto& b, double t) { return transitions::pageCurl(a, b, t, b, -0.7853981633974483f); }},
        {ZQAVTransitionTypeFlash,
         [=](auto& a, auto& b, double t) {
             return transitions::flash(a, b, t, centre, extent, QColor::fromRgbF(1.0f, 0.8f, 0.6f), 2.58f,
                                       0.5f, 1.38f, 0.85f);
         }},
        {ZQAVTransitionTypeMod,
         [=](auto& a, auto& b, double t) {
             return transitions::mod(a, b, t, centre, 0.3141592653589793f, 30.0f, 10.0f);
         }},
        {ZQAVTransitionTypeSwipe,
         [=](auto& a, auto& b, double t) {
             return transitions::swipe(a, b, t, extent, QColor::fromRgbF(0, 0, 0, 0), 0.9424777960769379f,
                                       80.0f, 0.0f);
         }},
    };
}

}  // namespace

TEST(TransitionHelperTest, EveryCodeRunsFromItsFromPictureToItsToPicture) {
    const auto [from, to] = pictures();
    for (const Case& c : cases()) {
        const std::string what = "code " + std::to_string(c.code);
        const auto start = ZQAVTransitionHelper::transitionWithType(c.code, from, to, 0.0);
        const auto middle = ZQAVTransitionHelper::transitionWithType(c.code, from, to, 0.5);
        const auto end = ZQAVTransitionHelper::transitionWithType(c.code, from, to, 1.0);
        ASSERT_TRUE(start && middle && end) << what;
        for (const QImage* frame : {&*start, &*middle, &*end}) {
            EXPECT_EQ(frame->size(), from.size()) << what;
            EXPECT_EQ(frame->format(), QImage::Format_ARGB32_Premultiplied) << what;
        }
        EXPECT_EQ(maxDifference(*start, from), 0) << what << " at 0";
        EXPECT_EQ(maxDifference(*end, to), 0) << what << " at 1";
        EXPECT_EQ(maxDifference(*middle, c.expected(from, to, 0.5)), 0) << what << " at 0.5";
        // Halfway is neither end: the progress reached the transition.
        EXPECT_GT(maxDifference(*middle, from), 8) << what << " at 0.5";
        EXPECT_GT(maxDifference(*middle, to), 8) << what << " at 0.5";
    }
}

TEST(TransitionHelperTest, ProgressIsAFractionOfTheWindowAndClampsBeyondIt) {
    // 1.5 s of a 2 s window is progress 0.75: black dissolving into white is 3/4 white.
    const QImage black = filled(4, 4, qRgb(0, 0, 0)), white = filled(4, 4, qRgb(255, 255, 255));
    const auto quarterLeft =
        ZQAVTransitionHelper::transitionWithType(ZQAVTransitionTypeDissolve, black, white, 0.75);
    ASSERT_TRUE(quarterLeft);
    expectPixelNear(*quarterLeft, 1, 1, qRgb(191, 191, 191), "dissolve at 0.75");

    // Beyond the ends the transition holds its end pictures.
    const auto [from, to] = pictures();
    for (const Case& c : cases()) {
        const auto over = ZQAVTransitionHelper::transitionWithType(c.code, from, to, 1.5);
        const auto under = ZQAVTransitionHelper::transitionWithType(c.code, from, to, -0.1);
        ASSERT_TRUE(over && under) << c.code;
        EXPECT_EQ(maxDifference(*over, to), 0) << "code " << c.code << " at 1.5";
        EXPECT_EQ(maxDifference(*under, from), 0) << "code " << c.code << " at -0.1";
    }
}

TEST(TransitionHelperTest, UnknownCodesAndAMissingFromPictureGiveNothing) {
    const QImage a = filled(8, 8, qRgb(200, 10, 10)), b = filled(8, 8, qRgb(10, 10, 200));
    for (int64_t code : {int64_t(0), int64_t(7), int64_t(101), int64_t(159), int64_t(-1)})
        EXPECT_FALSE(ZQAVTransitionHelper::transitionWithType(code, a, b, 0.5)) << code;
    EXPECT_FALSE(ZQAVTransitionHelper::transitionWithType(ZQAVTransitionTypeDissolve, QImage(), b, 0.5));
    // A missing "to" picture is transparent: the dissolve fades the "from" picture out.
    const auto fading =
        ZQAVTransitionHelper::transitionWithType(ZQAVTransitionTypeDissolve, a, QImage(), 0.5);
    ASSERT_TRUE(fading);
    expectPixelNear(*fading, 1, 1, qPremultiply(qRgba(200, 10, 10, 128)), "fading out");
}
