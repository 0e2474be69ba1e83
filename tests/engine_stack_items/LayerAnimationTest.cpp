/*
 * Checks the animations built from motion codes, and the shortcuts that attach ready-made ones.
 * The helper reads a layer's bounds, position and host to work out the start and end values, and
 * returns an animation the caller still has to add. Codes 1 to 8 differ between the stack variant,
 * which enters from beyond the host's edge, and the photo variant, which drifts about its
 * position; codes 9 to 12 give the same scale or rotation in both. Snapshots then show what is
 * displayed before, during and after the motion.
 */
#include "StackItemsTestSupport.h"

#include "Veltrane/Utils/Helper/ZQAVLayerAnimationHelper.h"
#include "platform/graphics/LayerSnapshot.h"

#include <numbers>

namespace {

// A 100 × 50 layer at (200, 150), inside a 640 × 360 host unless `hosted` is false.
struct Scene {
    std::shared_ptr<graphics::Layer> host = graphics::Layer::create();
    std::shared_ptr<graphics::Layer> layer = graphics::Layer::create();
    explicit Scene(bool hosted = true, QSizeF hostSize = {640, 360}) {
        host->setFrame(QRectF(QPointF(0, 0), hostSize));
        // Bounds and position are set instead of a frame, so (200, 150) is the centre and the
        // layer covers (150, 125) to (250, 175). The expected start points are centres too.
        layer->setBounds(QRectF(0, 0, 100, 50));
        layer->setPosition(QPointF(200, 150));
        if (hosted) host->addSublayer(layer);
    }
};

// One row of the table below: a motion code and the point its move has to start from.
struct StartCase {
    int64_t code;
    QPointF from;
};

// The start puts the layer's centre half its size outside the host: right 640 + 50 = 690, left
// −50, top −25, bottom 360 + 25 = 385. Codes 1 to 4 change one coordinate and keep the other;
// codes 5 to 8 combine two edges into a corner.
TEST(LayerAnimationHelper, StackMovesStartJustBeyondTheEdgeAndEndAtThePosition) {
    // W = 640, H = 360, w = 100, h = 50, p = (200, 150).
    const StartCase cases[] = {
        {1, {690, 150}}, {2, {-50, 150}}, {3, {200, -25}}, {4, {200, 385}},
        {5, {690, -25}}, {6, {690, 385}}, {7, {-50, -25}}, {8, {-50, 385}},
    };
    Scene scene;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto animation = ZQAVLayerAnimationHelper::animationWithType(c.code, *scene.layer);
        ASSERT_TRUE(animation);
        EXPECT_EQ(animation->keyPath(), "position");
        EXPECT_EQ(animation->fromValue().toPointF(), c.from);
        EXPECT_EQ(animation->toValue().toPointF(), QPointF(200, 150));
        EXPECT_EQ(animation->duration(), 2.0);
        EXPECT_EQ(animation->beginTime(), graphics::kBeginTimeAtZero);
        EXPECT_EQ(animation->fillMode(), graphics::FillMode::Backwards);
        EXPECT_FALSE(animation->isRemovedOnCompletion());
        EXPECT_FALSE(animation->autoreverses());
    }
}

TEST(LayerAnimationHelper, ScaleAndRotationCodesAreTheSameInBothVariants) {
    struct Case {
        int64_t code;
        const char* keyPath;
        double from;
    };
    const Case cases[] = {{9, "transform.scale", 1.2},
                          {10, "transform.scale", 0.8},
                          {11, "transform.rotation.z", std::numbers::pi / 4},
                          {12, "transform.rotation.z", -std::numbers::pi / 4}};
    Scene scene;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        for (const auto& animation :
             {ZQAVLayerAnimationHelper::animationWithType(c.code, *scene.layer),
              ZQAVLayerAnimationHelper::photoAnimationWithType(c.code, *scene.layer)}) {
            ASSERT_TRUE(animation);
            EXPECT_EQ(animation->keyPath(), c.keyPath);
            EXPECT_DOUBLE_EQ(animation->fromValue().toDouble(), c.from);
            // All four codes end at the neutral value, scale 1 or angle 0, so the layer finishes
            // as if it had no transform.
            EXPECT_DOUBLE_EQ(animation->toValue().toDouble(), c.code >= 11 ? 0.0 : 1.0);
        }
    }
}

TEST(LayerAnimationHelper, CodesWithoutAnimationGiveNone) {
    Scene scene;
    // The valid range is 1 to 12. These codes touch both ends of it and go beyond, and the answer
    // is a null pointer, which callers have to expect before adding the animation.
    for (int64_t code : {0, 13, -1, 100}) {
        EXPECT_FALSE(ZQAVLayerAnimationHelper::animationWithType(code, *scene.layer)) << code;
        EXPECT_FALSE(ZQAVLayerAnimationHelper::photoAnimationWithType(code, *scene.layer)) << code;
    }
}

TEST(LayerAnimationHelper, UnhostedLayerMeasuresAgainstThePlayFrameSize) {
    stacktest::RatioScope wide(ZQAVEditFrameRatio16_9);
    // With no host to measure, the helper takes the play frame of the current ratio, here 640 ×
    // 360, and so reaches the same 690 as the hosted layer.
    Scene loose(false);
    EXPECT_EQ(ZQAVLayerAnimationHelper::animationWithType(1, *loose.layer)->fromValue().toPointF(),
              QPointF(690, 150));
    // A host without a width counts as none as well.
    Scene flat(true, QSizeF(0, 0));
    EXPECT_EQ(ZQAVLayerAnimationHelper::animationWithType(4, *flat.layer)->fromValue().toPointF(),
              QPointF(200, 385));
    stacktest::RatioScope tall(ZQAVEditFrameRatio9_16);
    // The same layer is asked again under the tall ratio and now starts at 360 + 50 = 410: the
    // play frame is read at each call, not remembered by the layer.
    EXPECT_EQ(ZQAVLayerAnimationHelper::animationWithType(1, *loose.layer)->fromValue().toPointF(),
              QPointF(410, 150));
}

// The drift is 120 / 12 = 10 to either side of the position (300, 200), so code 1 runs from x =
// 310 to 290. The width of 80 has no part in it, and the host is not needed.
TEST(LayerAnimationHelper, PhotoVariantDriftsByATwelfthOfTheHeight) {
    auto layer = graphics::Layer::create();
    layer->setBounds(QRectF(0, 0, 80, 120));
    layer->setPosition(QPointF(300, 200));
    struct Case {
        int64_t code;
        QPointF from, to;
    };
    const Case cases[] = {{1, {310, 200}, {290, 200}},
                          {3, {300, 190}, {300, 210}},
                          {6, {310, 210}, {290, 190}},
                          {7, {290, 190}, {310, 210}},
                          {8, {290, 210}, {310, 190}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto animation = ZQAVLayerAnimationHelper::photoAnimationWithType(c.code, *layer);
        ASSERT_TRUE(animation);
        EXPECT_EQ(animation->fromValue().toPointF(), c.from);
        EXPECT_EQ(animation->toValue().toPointF(), c.to);
        EXPECT_EQ(animation->fillMode(), graphics::FillMode::Forwards);
    }
}

TEST(LayerAnimationHelper, StackVariantShowsItsStartBeforeItsTimeAndPhotoVariantItsEndAfter) {
    Scene scene;
    scene.layer->setBeginTime(3.0);
    // Bounds and position have to be in place before the helper is called, because its from and to
    // values are worked out from them at that moment.
    scene.layer->addAnimation(ZQAVLayerAnimationHelper::animationWithType(1, *scene.layer), "animation");
    auto photo = graphics::Layer::create();
    photo->setBounds(QRectF(0, 0, 80, 120));
    photo->setPosition(QPointF(300, 200));
    photo->addAnimation(ZQAVLayerAnimationHelper::photoAnimationWithType(7, *photo), "animation");

    const auto stack = scene.layer->snapshot();
    EXPECT_EQ(stack->presentation(-1.0).position, QPointF(690, 150));  // before its begin: the from value
    // The time passed here is the layer's own, so the begin time of 3.0 does not shift it: 1.0 is
    // half of the 2 s move, giving x = (690 + 200) / 2 = 445.
    EXPECT_EQ(stack->presentation(1.0).position, QPointF(445, 150));   // half way
    EXPECT_EQ(stack->presentation(5.0).position, QPointF(200, 150));
    // Long after its 2 s the photo still stands at the end of its drift. Without the forward fill
    // it would jump back to its position (300, 200).
    EXPECT_EQ(photo->snapshot()->presentation(10.0).position, QPointF(310, 210));
}

TEST(LayerExtension, ShortcutsAddTheirAnimationUnderTheirKeys) {
    auto layer = graphics::Layer::create();
    LayerExtension::makePositionAnimationWithFormPoint(*layer, {0, 0}, {10, 10});
    LayerExtension::makeScaleAnimationWithFromScale(*layer, 1, 2);
    LayerExtension::makeOpacityAnimationWithFromOpacity(*layer, 0, 1);
    LayerExtension::makeRotateAnimationWithToRotation(*layer, 1);
    LayerExtension::makeShakeAnimation(*layer);
    // Each shortcut uses a key of its own, so all five can run on one layer together; adding a
    // second one of the same kind would replace the first. The keys come back in the order they
    // were added.
    EXPECT_EQ(layer->animationKeys(), QStringList({"positionAnimation", "scaleAnimation", "opacityAnimation",
                                                   "rotateAnimation", "shakeAnimation"}));
    const auto shake = std::dynamic_pointer_cast<const graphics::KeyframeAnimation>(
        layer->animationForKey("shakeAnimation"));
    ASSERT_TRUE(shake);
    EXPECT_EQ(shake->values().size(), 3);
    EXPECT_NEAR(shake->values()[1].toDouble(), 0.0698132, 1e-6);
    EXPECT_EQ(layer->animationForKey("scaleAnimation")->duration(), 1.0);
}

}  // namespace
