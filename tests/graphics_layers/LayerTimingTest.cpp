// When layers and animations are shown: begin time, duration, fill modes, repeats and reversal.
#include "LayerTestSupport.h"

#include "platform/graphics/BasicAnimation.h"
#include "platform/graphics/LayerTiming.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace graphics;

namespace {

// Checks how a point on the timeline becomes a time local to a layer or animation, with an empty
// optional meaning that nothing is shown. Two tables drive parameterized tests: one feeds
// LayerTiming::localTime, the other an animation's cycleTime, which also folds repeats and
// reversal into one cycle. In both, the begin time is subtracted first, and the fill mode then
// decides what holds outside the active range. The rendering test joins the two steps, since the
// fade runs on the local time of the layer that carries it.
struct VisibilityCase {
    FillMode fill;
    double time;
    std::optional<double> localTime;
};

class LayerVisibility : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(LayerVisibility, FollowsBeginTimeDurationAndFill) {
    const auto& c = GetParam();
    LayerTiming timing{1.0, 2.0, c.fill};  // shown over [1, 3)
    const auto local = timing.localTime(c.time);
    // Stops here on a mismatch, so once local holds a value the expected one can be dereferenced
    // too.
    ASSERT_EQ(local.has_value(), c.localTime.has_value()) << "time " << c.time;
    if (local) {
        EXPECT_DOUBLE_EQ(*local, *c.localTime);
    }
}

// The start is inclusive and the end exclusive: 1.0 maps to 0.0, while 3.0 already counts as
// after. Filling clamps to the nearer end, so with Forwards 3.5 gives the duration 2.0, not 2.5.
INSTANTIATE_TEST_SUITE_P(Table, LayerVisibility, ::testing::Values(
    VisibilityCase{FillMode::Removed, 0.5, std::nullopt},
    VisibilityCase{FillMode::Removed, 1.0, 0.0},
    VisibilityCase{FillMode::Removed, 2.5, 1.5},
    VisibilityCase{FillMode::Removed, 3.0, std::nullopt},
    VisibilityCase{FillMode::Backwards, 0.5, 0.0},
    VisibilityCase{FillMode::Backwards, 3.5, std::nullopt},
    VisibilityCase{FillMode::Forwards, 0.5, std::nullopt},
    VisibilityCase{FillMode::Forwards, 3.5, 2.0},
    VisibilityCase{FillMode::Both, 0.5, 0.0},
    VisibilityCase{FillMode::Both, 9.0, 2.0}));

TEST(LayerTiming, ZeroDurationShowsNothingEvenWhenFilling) {
    for (FillMode fill : {FillMode::Removed, FillMode::Forwards, FillMode::Backwards, FillMode::Both}) {
        LayerTiming timing{1.0, 0.0, fill};
        for (double t : {0.0, 1.0, 2.0}) EXPECT_FALSE(timing.localTime(t)) << "time " << t;
    }
    // A NaN duration counts as no duration, even with Both. The extra parentheses keep the macro
    // from splitting the braced list at its commas.
    EXPECT_FALSE((LayerTiming{0.0, std::nan(""), FillMode::Both}.localTime(0.0)));
}

TEST(LayerTiming, LayerWithoutDurationShowsForever) {
    LayerTiming timing;
    EXPECT_EQ(timing.localTime(0.0), 0.0);
    EXPECT_EQ(timing.localTime(1e9), 1e9);
}

TEST(LayerTiming, BeginTimeAtZeroIsTheStartOfTheTimeline) {
    // A layer starting at the 0.05 s the engine substitutes for 0 is hidden at 0 and shown from 0.05 s; an
    // animation that begins "at zero" starts at the layer's own start.
    auto root = layertest::rootLayer();
    auto layer = layertest::box({0, 0, 100, 100}, Qt::red);
    layer->setBeginTime(30.0 / 600.0);
    layer->setDuration(1.0);
    auto fade = BasicAnimation::create("opacity");
    fade->setFromValue(0.0);
    fade->setToValue(1.0);
    fade->setDuration(1.0);
    fade->setBeginTime(kBeginTimeAtZero);
    fade->setRemovedOnCompletion(false);
    layer->addAnimation(fade, "animation");
    root->addSublayer(layer);

    EXPECT_TRUE(layertest::near(layertest::at(layertest::render(root, 0.0), 50, 50), layertest::kClear));
    EXPECT_EQ(layertest::at(layertest::render(root, 0.05), 50, 50).alpha(), 0);  // opacity 0 at the start
    // Layer time is 0.55 - 0.05 = 0.5, so the fade is half way and alpha is about 255 * 0.5.
    EXPECT_NEAR(layertest::at(layertest::render(root, 0.55), 50, 50).alpha(), 128, layertest::kTolerance);
    EXPECT_TRUE(layertest::near(layertest::at(layertest::render(root, 1.049), 50, 50), QColor(Qt::red)));
    EXPECT_TRUE(layertest::near(layertest::at(layertest::render(root, 1.06), 50, 50), layertest::kClear));
}

struct CycleCase {
    const char* name;
    // Zero plays the cycle once, as the "inside" row shows.
    float repeatCount;
    bool autoreverses;
    FillMode fill;
    bool removedOnCompletion;
    double time;
    // Position within the 2 s cycle, or empty when the animation has no effect at that time.
    std::optional<double> cycleTime;
};

class AnimationCycle : public ::testing::TestWithParam<CycleCase> {};

TEST_P(AnimationCycle, MapsTimeIntoOneCycle) {
    const auto& c = GetParam();
    auto animation = BasicAnimation::create("opacity");
    animation->setBeginTime(1.0);
    animation->setDuration(2.0);
    animation->setRepeatCount(c.repeatCount);
    animation->setAutoreverses(c.autoreverses);
    animation->setFillMode(c.fill);
    animation->setRemovedOnCompletion(c.removedOnCompletion);
    const auto t = animation->cycleTime(c.time);
    ASSERT_EQ(t.has_value(), c.cycleTime.has_value()) << c.name;
    if (t) {
        EXPECT_NEAR(*t, *c.cycleTime, 1e-9) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AnimationCycle, ::testing::Values(
    CycleCase{"inside", 0, false, FillMode::Removed, true, 2.5, 1.5},
    CycleCase{"before, no fill", 0, false, FillMode::Removed, true, 0.5, std::nullopt},
    CycleCase{"before, backwards", 0, false, FillMode::Backwards, true, 0.5, 0.0},
    CycleCase{"after, forwards but removed", 0, false, FillMode::Forwards, true, 3.5, std::nullopt},
    CycleCase{"after, forwards kept", 0, false, FillMode::Forwards, false, 3.5, 2.0},
    CycleCase{"after, backwards only", 0, false, FillMode::Backwards, false, 3.5, std::nullopt},
    CycleCase{"second repeat", 2, false, FillMode::Removed, true, 3.5, 0.5},
    CycleCase{"after two repeats", 2, false, FillMode::Both, false, 6.0, 2.0},
    CycleCase{"half a repeat more", 1.5, false, FillMode::Forwards, false, 9.0, 1.0},
    CycleCase{"reversing", 0, true, FillMode::Removed, true, 3.5, 1.5},
    CycleCase{"reversed at its end", 0, true, FillMode::Forwards, false, 6.0, 0.0},
    CycleCase{"forever", kRepeatForever, false, FillMode::Removed, true, 1001.5, 0.5},
    CycleCase{"largest float is forever too", FLT_MAX, false, FillMode::Removed, true, 1001.5, 0.5}));

TEST(AnimationTiming, ZeroDurationUsesTheDefault) {
    auto animation = BasicAnimation::create("opacity");
    EXPECT_DOUBLE_EQ(animation->effectiveDuration(), kDefaultAnimationDuration);
    // The two probes bracket the default duration: still running at 0.2, over by 0.3.
    EXPECT_TRUE(animation->cycleTime(0.2));
    EXPECT_FALSE(animation->cycleTime(0.3));
}

}  // namespace
