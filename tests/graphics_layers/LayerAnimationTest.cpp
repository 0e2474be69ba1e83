// Animations evaluated at a time: basic, keyframe (incl. contents at key times), groups, key paths and
// replacement by key.
#include "LayerTestSupport.h"

#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/BasicAnimation.h"
#include "platform/graphics/GradientLayer.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/LayerGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace graphics;

namespace {

// The layer as presented at its local time `t`.
LayerState presented(const std::shared_ptr<Layer>& layer, double t) { return layer->snapshot()->presentation(t); }

// With the default duration of 2 s and a begin time of 0, layer time 1.0 is the halfway point the
// tests sample. Turning off removal keeps the animation attached once it is over, but what then
// shows still depends on its fill mode.
std::shared_ptr<BasicAnimation> basic(const QString& keyPath, QVariant from, QVariant to, double duration = 2.0) {
    auto animation = BasicAnimation::create(keyPath);
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(duration);
    animation->setRemovedOnCompletion(false);
    return animation;
}

// The slide is active from 1.0 to 3.0 on the layer's clock. At 2.0 it is half done, so x = 690 +
// 0.5 * (200 - 690) = 445. Backwards fill covers just the time before 1.0. At 3.5 nothing is
// filled and the model position shows, which equals the to value, so the slide ends without a
// jump.
TEST(BasicAnimation, EntranceSlideFillsBackwardsAndEndsAtTheModelPosition) {
    auto layer = Layer::create();
    layer->setFrame({150, 125, 100, 50});  // position (200, 150)
    auto slide = basic("position", QPointF(690, 150), QPointF(200, 150));
    slide->setBeginTime(1.0);
    slide->setFillMode(FillMode::Backwards);
    layer->addAnimation(slide, "animation");

    EXPECT_EQ(presented(layer, 0.0).position, QPointF(690, 150));  // before the begin time: from value
    EXPECT_EQ(presented(layer, 2.0).position, QPointF(445, 150));
    EXPECT_EQ(presented(layer, 3.5).position, QPointF(200, 150));  // after: the model value
    EXPECT_EQ(layer->position(), QPointF(200, 150));                 // the model never moves
}

TEST(BasicAnimation, MissingFromValueStartsAtTheCurrentValue) {
    auto layer = Layer::create();
    layer->setAffineTransform(QTransform().rotateRadians(0.5));
    // With no from value set, the start is read from the layer's own rotation of 0.5. Halfway to
    // 1.5 that gives (0.5 + 1.5) / 2 = 1.0; a start from zero would give 0.75.
    auto turn = BasicAnimation::create("transform.rotation.z");
    turn->setToValue(1.5);
    turn->setDuration(1.0);
    layer->addAnimation(turn, "rotateAnimation");
    const auto parts = TransformComponents::fromTransform(presented(layer, 0.5).transform);
    EXPECT_NEAR(parts.rotation, 1.0, 1e-9);
}

TEST(BasicAnimation, ScaleAndRotationReplaceOnlyTheirComponent) {
    auto layer = Layer::create();
    layer->setAffineTransform(QTransform().rotateRadians(0.3).scale(1.2, 1.2));
    // The single number 2.0 drives both axes. At time 0 it replaces the model scale of 1.2 rather
    // than multiplying it, which would give 2.4, and the model rotation of 0.3 has to survive the
    // matrix being taken apart and rebuilt.
    layer->addAnimation(basic("transform.scale", 2.0, 1.0), "scale");
    auto parts = TransformComponents::fromTransform(presented(layer, 0.0).transform);
    EXPECT_NEAR(parts.scaleX, 2.0, 1e-9);
    EXPECT_NEAR(parts.scaleY, 2.0, 1e-9);
    EXPECT_NEAR(parts.rotation, 0.3, 1e-9);

    // The scale animation is still attached, so both run together at 1.0: the angle is half of
    // pi/4, and the scale is halfway from 2.0 to 1.0, that is 1.5. The second animation must build
    // on the first one's result instead of starting again from the model transform.
    layer->addAnimation(basic("transform.rotation.z", M_PI / 4, 0.0), "turn");
    parts = TransformComponents::fromTransform(presented(layer, 1.0).transform);
    EXPECT_NEAR(parts.rotation, M_PI / 8, 1e-9);
    EXPECT_NEAR(parts.scaleX, 1.5, 1e-9);
}

TEST(BasicAnimation, ColoursInterpolateComponentwise) {
    auto layer = Layer::create();
    layer->addAnimation(basic("backgroundColor", QColor(0, 0, 0), QColor(200, 100, 50)), "colour");
    // Halfway from black each channel is half its end value: 200, 100, 50 become 100, 50, 25. The
    // tolerance of 1 leaves room for rounding to 8-bit channels.
    EXPECT_TRUE(layertest::near(presented(layer, 1.0).backgroundColor, QColor(100, 50, 25), 1));

    auto gradient = GradientLayer::create();
    gradient->setColors({Qt::red, Qt::blue});
    // Lists of colours blend entry by entry, so the first stop goes towards red and the second
    // towards blue. The black start values differ from the model's red and blue, which shows that
    // the animated list replaces the model's.
    gradient->addAnimation(basic("colors", QVariant::fromValue(QList<QColor>{QColor(0, 0, 0), QColor(0, 0, 0)}),
                                 QVariant::fromValue(QList<QColor>{QColor(200, 0, 0), QColor(0, 0, 200)})),
                           "chromateAnimate");
    // std::get throws if the state holds another kind of content, so this also checks that a
    // gradient layer's presentation still carries gradient content. The size is asserted before
    // the entries are indexed.
    const auto colors = std::get<GradientLayerContent>(presented(gradient, 1.0).content).colors;
    ASSERT_EQ(colors.size(), 2);
    EXPECT_TRUE(layertest::near(colors[0], QColor(100, 0, 0), 1));
    EXPECT_TRUE(layertest::near(colors[1], QColor(0, 0, 100), 1));
}

// Time 1.0 lies inside the 2 s duration of all four animations, so the model values show because
// the animations are passed over, not because they have ended. For the unknown path and the text
// colour on a plain layer, the point is that evaluation gets through them without disturbing the
// other properties.
TEST(BasicAnimation, ValuesOfTheWrongKindChangeNothing) {
    auto layer = Layer::create();
    layer->setPosition({5, 5});
    layer->setOpacity(0.7);
    layer->addAnimation(basic("position", QStringLiteral("left"), QStringLiteral("right")), "a");
    layer->addAnimation(basic("opacity", QPointF(1, 1), QPointF(0, 0)), "b");
    layer->addAnimation(basic("no.such.path", 0.0, 1.0), "c");
    layer->addAnimation(basic("foregroundColor", QColor(Qt::red), QColor(Qt::blue)), "d");  // not a text layer
    const LayerState s = presented(layer, 1.0);
    EXPECT_EQ(s.position, QPointF(5, 5));
    EXPECT_DOUBLE_EQ(s.opacity, 0.7);
}

// Three frames of 0.1, 0.2 and 0.1 s, as an animated picture's frame animation builds them.
std::shared_ptr<KeyframeAnimation> pictureFrames(const QList<QImage>& frames) {
    // Key times are the running start of each frame divided by the total of 0.4 s: 0, 0.1 / 0.4 =
    // 0.25 and 0.3 / 0.4 = 0.75. The last frame has no end time of its own and holds until the
    // cycle ends at 1.0. The list passed in must hold at least three pictures.
    auto animation = KeyframeAnimation::create("contents");
    animation->setValues({frames[0], frames[1], frames[2]});
    animation->setKeyTimes({0.0, double(0.1f / 0.4f), double(0.3f / 0.4f)});
    animation->setDuration(0.4);
    animation->setRepeatCount(kRepeatForever);
    animation->setRemovedOnCompletion(false);
    return animation;
}

TEST(KeyframeAnimation, ContentsShowEachFrameFromItsKeyTime) {
    const QList<QImage> frames{layertest::solid(Qt::red), layertest::solid(Qt::green), layertest::solid(Qt::blue)};
    auto layer = Layer::create();
    layer->addAnimation(pictureFrames(frames), "gifAnimation");
    struct Case { double time; int frame; };
    // Times past 0.4 wrap round: 0.5 is 0.1 into the second cycle, and 10.3 is 0.3 into the cycle
    // that starts at 10.0. Times such as 0.3 and 0.4 have no exact binary form, so a frame
    // boundary has to select the frame starting there even when the quotient lands a hair below
    // its key time.
    for (const Case c : {Case{0.0, 0}, Case{0.0999, 0}, Case{0.1, 1}, Case{0.2999, 1}, Case{0.3, 2},
                         Case{0.4, 0}, Case{0.5, 1}, Case{10.3, 2}}) {
        EXPECT_EQ(presented(layer, c.time).contents, frames[c.frame]) << "time " << c.time;
    }
}

TEST(KeyframeAnimation, LinearValuesAndTheKeyTimesUsed) {
    auto layer = Layer::create();
    auto fly = KeyframeAnimation::create("opacity");
    // Four values with five key times, as the per-character fly-in makes them: the surplus one is ignored.
    fly->setValues({0.0, 0.0, 1.0, 1.0});
    // Values pair with key times by index, so opacity rises from 0 to 1 between 0.2 and 0.6 and is
    // 0.5 at 0.4. The fifth time has no value to go with it.
    fly->setKeyTimes({0.0, 0.2, 0.6, 0.8, 1.0});
    fly->setDuration(1.0);
    layer->addAnimation(fly, "fly");
    EXPECT_NEAR(presented(layer, 0.1).opacity, 0.0, 1e-9);
    EXPECT_NEAR(presented(layer, 0.4).opacity, 0.5, 1e-9);
    EXPECT_NEAR(presented(layer, 0.7).opacity, 1.0, 1e-9);

    // The drop from 0.9 to 0.5 makes the whole list unusable. Four linear values bound three equal
    // stretches, hence steps of 1/3. Four discrete values each need a stretch to be held in, hence
    // steps of 1/4 with the last starting at 0.75.
    fly->setKeyTimes({0.0, 0.9, 0.5, 1.0});  // not rising: spread evenly instead
    EXPECT_EQ(fly->effectiveKeyTimes(), (QList<double>{0.0, 1.0 / 3, 2.0 / 3, 1.0}));
    fly->setCalculationMode(KeyframeAnimation::CalculationMode::Discrete);
    EXPECT_EQ(fly->effectiveKeyTimes(), (QList<double>{0.0, 0.25, 0.5, 0.75}));
    // The layer kept its own copy: changing the original afterwards does not reach it.
    EXPECT_NEAR(presented(layer, 0.4).opacity, 0.5, 1e-9);
}

TEST(KeyframeAnimation, DiscreteModeHoldsEachValue) {
    auto layer = Layer::create();
    auto steps = KeyframeAnimation::create("position");
    // No key times are given, so three values share the 3 s in holds of 1 s each. At 0.9 the first
    // is still held, and at 1.5 the second shows unblended, where linear mode would already be
    // moving between neighbours.
    steps->setValues({QPointF(0, 0), QPointF(10, 0), QPointF(20, 0)});
    steps->setCalculationMode(KeyframeAnimation::CalculationMode::Discrete);
    steps->setDuration(3.0);
    layer->addAnimation(steps, "steps");
    EXPECT_EQ(presented(layer, 0.9).position, QPointF(0, 0));
    EXPECT_EQ(presented(layer, 1.5).position, QPointF(10, 0));
    EXPECT_EQ(presented(layer, 2.5).position, QPointF(20, 0));
}

TEST(AnimationGroup, MembersRunOnTheGroupsTimeAndStopWithIt) {
    auto layer = Layer::create();
    layer->setOpacity(0.25);
    auto fade = basic("opacity", 0.0, 1.0, 1.0);
    fade->setBeginTime(0.5);
    fade->setFillMode(FillMode::Both);
    auto group = AnimationGroup::create();
    group->setAnimations({fade});
    group->setBeginTime(1.0);
    group->setDuration(2.0);
    layer->addAnimation(group, "fixedShowAnimation");

    EXPECT_DOUBLE_EQ(presented(layer, 0.5).opacity, 0.25);  // group not started, no group fill
    EXPECT_DOUBLE_EQ(presented(layer, 1.2).opacity, 0.0);   // member fills backwards inside the group
    EXPECT_DOUBLE_EQ(presented(layer, 2.0).opacity, 0.5);
    EXPECT_DOUBLE_EQ(presented(layer, 2.9).opacity, 1.0);   // member fills forwards inside the group
    EXPECT_DOUBLE_EQ(presented(layer, 3.5).opacity, 0.25);  // group over, removed

    group->setFillMode(FillMode::Forwards);
    group->setRemovedOnCompletion(false);
    // The group has to be added again for the new settings to count, since the layer runs a copy;
    // the same key replaces the earlier one. At 3.5 the group is then held at its end, where the
    // member's forward fill gives 1.0.
    layer->addAnimation(group, "fixedShowAnimation");
    EXPECT_DOUBLE_EQ(presented(layer, 3.5).opacity, 1.0);
}

TEST(LayerAnimations, AddingUnderAKeyReplacesTheAnimationThere) {
    auto layer = Layer::create();
    layer->setPosition({0, 0});
    layer->addAnimation(basic("position", QPointF(100, 0), QPointF(0, 0)), "animation");
    layer->addAnimation(basic("opacity", 0.0, 1.0), "other");
    layer->addAnimation(basic("position", QPointF(0, 100), QPointF(0, 0)), "animation");
    // Replacing counts as removing and adding: the key moves behind "other" instead of keeping its
    // first place. That matters because later animations win over earlier ones on the same path.
    EXPECT_EQ(layer->animationKeys(), (QStringList{"other", "animation"}));
    EXPECT_EQ(presented(layer, 0.0).position, QPointF(0, 100));

    // The layer keeps a copy: the caller's object may change without touching what runs.
    auto kept = basic("position", QPointF(50, 50), QPointF(0, 0));
    layer->addAnimation(kept, "animation");
    kept->setBeginTime(100.0);
    EXPECT_DOUBLE_EQ(layer->animationForKey("animation")->beginTime(), 0.0);
    EXPECT_NE(layer->animationForKey("animation").get(), kept.get());

    // Once the animation is gone its key gives a null pointer, and the presentation falls back to
    // the model position.
    layer->removeAnimation("animation");
    EXPECT_EQ(layer->animationForKey("animation"), nullptr);
    EXPECT_EQ(presented(layer, 0.0).position, QPointF(0, 0));
    layer->removeAllAnimations();
    EXPECT_TRUE(layer->animationKeys().isEmpty());
}

// An empty key names no slot, so the second animation joins the first instead of replacing it, and
// neither appears among the keys. From and to are equal in both, which makes the result a plain
// choice: 0.6 means the later one overrides, with no summing to 0.8 or averaging to 0.4.
TEST(LayerAnimations, LaterAnimationsOfOnePathWinAndAnonymousOnesStack) {
    auto layer = Layer::create();
    layer->addAnimation(basic("opacity", 0.2, 0.2), "");
    layer->addAnimation(basic("opacity", 0.6, 0.6), "");
    EXPECT_DOUBLE_EQ(presented(layer, 1.0).opacity, 0.6);
    EXPECT_TRUE(layer->animationKeys().isEmpty());
}

}  // namespace
