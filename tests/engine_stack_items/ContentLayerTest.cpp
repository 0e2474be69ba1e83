/*
 * Checks the content layer in two halves: the values it keeps (length across hiding, motion codes,
 * mask pictures) and the picture frames pushed into it. The frame tests mostly put the layer under
 * a 40 × 40 root, push solid colours stamped with a time and a render target, then render a
 * snapshot and read single pixels, so the colour tells which frame was picked. A RenderTargetScope
 * alive during the rendering supplies target and time; without one the layer uses the player
 * target and its composition time. Handing the preview's image over also needs the main queue to
 * run.
 */
#include "StackItemsTestSupport.h"

#include "TestSupport.h"
#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"
#include "platform/graphics/LayerRenderer.h"

#include <cmath>

namespace {

// The small default size is enough where only the colour is compared; the gravity test passes its
// own size because there the shape of the picture decides the result.
QImage solid(QColor color, QSize size = {4, 4}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The colour the layer tree shows at the centre of a 40 × 40 area, drawn for `target` at `time`.
QColor drawnFor(const std::shared_ptr<graphics::Layer>& root, ZQAVContentLayer::RenderTarget target,
                double time) {
    // Neither snapshot() nor renderImage() takes a target, so the scope is the only way `target`
    // reaches the layer and it has to stay alive across both calls.
    ZQAVContentLayer::RenderTargetScope scope(target, time);
    const QImage out =
        graphics::LayerRenderer::renderImage(*root->snapshot(), time, QSize(40, 40), QSizeF(40, 40));
    return out.pixelColor(20, 20);
}

// Root and layer get the same 40 × 40 area, so a pushed frame covers the centre pixel that the
// tests read.
std::shared_ptr<graphics::Layer> hostOf(const std::shared_ptr<ZQAVContentLayer>& layer) {
    auto root = graphics::Layer::create();
    root->setFrame(QRectF(0, 0, 40, 40));
    layer->setFrame(QRectF(0, 0, 40, 40));
    root->addSublayer(layer);
    return root;
}

TEST(ContentLayer, HidingKeepsTheLastNonZeroDuration) {
    auto layer = ZQAVContentLayer::create();
    // The length goes 5.0, then 0 while hidden, then 5.0 again: hiding is expressed through the
    // duration, and the earlier value has to be remembered for showing to restore it.
    layer->setDuration(5.0);
    layer->setHidden(true);
    EXPECT_EQ(layer->duration(), 0.0);
    EXPECT_FALSE(layer->isHidden());  // the layer's own flag is not used
    layer->setHidden(false);
    EXPECT_EQ(layer->duration(), 5.0);

    // A plain setDuration(0) must not overwrite the remembered length either, so nowDuration()
    // still says 5.0 and showing the layer brings that back.
    layer->setDuration(0);
    EXPECT_EQ(layer->nowDuration(), 5.0);
    layer->setHidden(false);
    EXPECT_EQ(layer->duration(), 5.0);
}

TEST(ContentLayer, ALayerNeverGivenALengthShowsForEverWhenShownAgain) {
    auto layer = ZQAVContentLayer::create();
    layer->setHidden(true);
    EXPECT_EQ(layer->duration(), 0.0);
    // With no non-zero length on record there is nothing to restore, so showing falls back to the
    // endless duration instead of leaving the layer at 0.
    layer->setHidden(false);
    EXPECT_EQ(layer->duration(), graphics::kDurationForever);
}

TEST(ContentLayer, MotionCodeReplacesTheAnimationUnderItsKey) {
    auto layer = ZQAVContentLayer::create();
    layer->setFrame(QRectF(10, 10, 100, 50));
    layer->setAnimationType(3);
    ASSERT_TRUE(layer->animation());
    EXPECT_TRUE(layer->animationForKey(ZQAVContentLayer::kAnimationKey));
    // Code 0 has no motion, so it must clear both the stored animation and the one attached under
    // the key; leaving either would keep the old motion alive.
    layer->setAnimationType(0);
    EXPECT_FALSE(layer->animation());
    EXPECT_FALSE(layer->animationForKey(ZQAVContentLayer::kAnimationKey));
    EXPECT_EQ(layer->animationType(), 0);
}

TEST(ContentLayer, PhotoMotionKindStartsScaledAndResetsForCodeZero) {
    auto layer = ZQAVContentLayer::create();
    layer->setType(ZQAVContentLayerTypePhotoMotion);
    layer->setFrame(QRectF(0, 0, 120, 120));
    layer->setAnimationType(9);
    // For the photo kind the layer's own transform takes the start scale of code 9, 1.2, in
    // addition to the animation. Code 0 must therefore put the transform back to identity, or the
    // photo would stay enlarged.
    EXPECT_EQ(layer->affineTransform(), QTransform::fromScale(1.2, 1.2));
    EXPECT_EQ(layer->animation()->fillMode(), graphics::FillMode::Forwards);  // the photo variant
    layer->setAnimationType(0);
    EXPECT_TRUE(layer->affineTransform().isIdentity());
}

TEST(ContentLayer, MaskFromAnApplicationImageAndNoMaskWithoutOne) {
    stacktest::ResourceScope resources;
    resources.addImage("maskCircle", QSize(16, 16));
    auto layer = ZQAVContentLayer::create();
    layer->setFrame(QRectF(5, 5, 60, 30));
    layer->setAnimationType(1);

    layer->setMaskImageName("maskCircle");
    ASSERT_TRUE(layer->mask());
    // The mask lies in the layer's own coordinates: the layer's origin (5, 5) is dropped and only
    // its size 60 × 30 is carried over.
    EXPECT_EQ(layer->mask()->frame(), QRectF(0, 0, 60, 30));
    EXPECT_FALSE(layer->maskImageRef().isNull());
    EXPECT_EQ(layer->maskImageName(), "maskCircle");

    // A name whose picture cannot be found no longer masks out the whole layer.
    layer->setMaskImageName("noSuchMask");
    // Only the mask goes away; the requested name is still stored, so maskImageName() does not
    // tell whether a mask is in place.
    EXPECT_FALSE(layer->mask());
    EXPECT_EQ(layer->maskImageName(), "noSuchMask");

    layer->setMaskImageName("maskCircle");
    // The motion is taken off by hand first, so that finding it again below can only be the work
    // of setMaskImageName(), which reapplies the motion of code 1 even when the name is empty.
    layer->removeAnimation(ZQAVContentLayer::kAnimationKey);
    layer->setMaskImageName("");
    EXPECT_FALSE(layer->mask());
    EXPECT_TRUE(layer->animationForKey(ZQAVContentLayer::kAnimationKey));  // the motion is applied again

    // A path is never looked up outside the resource folders.
    layer->setMaskImageName("../images/maskCircle");
    EXPECT_FALSE(layer->mask());
}

TEST(ContentLayer, PlainValuesAreStored) {
    auto layer = ZQAVContentLayer::create();
    layer->setOpaque(true);
    EXPECT_TRUE(layer->isOpaque());
    layer->setTextScale(2.5);
    EXPECT_EQ(layer->nowScale(), 2.5);
    layer->setTrackID(7);
    EXPECT_EQ(layer->trackID(), 7);
}

TEST(ContentLayerFrames, EachRenderTargetDrawsItsOwnFrameForTheSameTime) {
    auto layer = ZQAVContentLayer::create();
    auto root = hostOf(layer);
    const auto exportTarget = ZQAVContentLayer::makeRenderTarget();
    // If both targets were equal, the second push at 1.0 would replace the first and the two
    // colours could not be told apart.
    ASSERT_NE(exportTarget, ZQAVContentLayer::kPlayerRenderTarget);

    layer->disPlayWithCGImageRef(solid(Qt::red), 1.0, ZQAVContentLayer::kPlayerRenderTarget);
    layer->disPlayWithCGImageRef(solid(Qt::blue), 1.0, exportTarget);

    EXPECT_EQ(drawnFor(root, ZQAVContentLayer::kPlayerRenderTarget, 1.0), QColor(Qt::red));
    EXPECT_EQ(drawnFor(root, exportTarget, 1.0), QColor(Qt::blue));
    // A target that pushed nothing draws nothing.
    EXPECT_EQ(drawnFor(root, ZQAVContentLayer::makeRenderTarget(), 1.0).alpha(), 0);
}

TEST(ContentLayerFrames, ATargetDrawsItsNewestFrameAtOrBeforeItsTime) {
    auto layer = ZQAVContentLayer::create();
    auto root = hostOf(layer);
    const auto target = ZQAVContentLayer::kPlayerRenderTarget;
    // Rendering ahead: frames for later times arrive before the earlier time is drawn.
    layer->disPlayWithCGImageRef(solid(Qt::red), 1.0, target);
    // The stamps are 1/30 s apart. The time 1.0 + 1.5/30 falls between the second and third stamp
    // and so yields the second, green; 5.0 lies past them all and yields the newest, blue.
    layer->disPlayWithCGImageRef(solid(Qt::green), 1.0 + 1.0 / 30, target);
    layer->disPlayWithCGImageRef(solid(Qt::blue), 1.0 + 2.0 / 30, target);

    EXPECT_EQ(drawnFor(root, target, 1.0), QColor(Qt::red));
    EXPECT_EQ(drawnFor(root, target, 1.0 + 1.5 / 30), QColor(Qt::green));
    EXPECT_EQ(drawnFor(root, target, 5.0), QColor(Qt::blue));
    EXPECT_EQ(drawnFor(root, target, 0.5).alpha(), 0);  // nothing stamped that early
    // A frame pushed again for a held time replaces it.
    layer->disPlayWithCGImageRef(solid(Qt::yellow), 1.0, target);
    EXPECT_EQ(drawnFor(root, target, 1.0), QColor(Qt::yellow));
}

TEST(ContentLayerFrames, RingsHoldTheRenderAheadPlusOne) {
    auto layer = ZQAVContentLayer::create();
    const auto target = ZQAVContentLayer::makeRenderTarget();
    const std::size_t depth = ZQAVContentLayerFrameRings::kDepth;
    EXPECT_EQ(depth, std::size_t(media::PlayerFrameRenderer::kAhead + 1));
    // Times 0 to depth + 4 are pushed into a ring of `depth` places, so the first five, 0 to 4,
    // are pushed out and 5 is the oldest one left. The checks at 4.0 and 5.0 sit on either side of
    // that border.
    for (std::size_t i = 0; i < depth + 5; ++i)
        layer->disPlayWithCGImageRef(solid(Qt::red), double(i), target);
    // The oldest frames are gone: time 0 has nothing any more, the newest kDepth times remain.
    EXPECT_FALSE(layer->frameForTarget(target, 0.0));
    EXPECT_FALSE(layer->frameForTarget(target, 4.0));
    EXPECT_TRUE(layer->frameForTarget(target, 5.0));
    layer->clearFramesForTarget(target);
    // The time 100.0 is later than the frame held for 5.0, so a lookup would find something if
    // clearing had left any frame behind.
    EXPECT_FALSE(layer->frameForTarget(target, 100.0));
}

TEST(ContentLayerFrames, TargetsBeyondTheLimitDropTheLeastRecentlyPushed) {
    ZQAVContentLayerFrameRings rings;
    // Two targets more than the limit are pushed, once each, so 100 and 101 are the least recently
    // pushed and must go. The last one, 100 + kMaxTargets + 1, has to survive.
    for (ZQAVContentLayerFrameRings::RenderTarget t = 100;
         t < 100 + ZQAVContentLayerFrameRings::kMaxTargets + 2; ++t)
        ASSERT_TRUE(rings.push(t, solid(Qt::red), 1.0));
    EXPECT_EQ(rings.targetCount(), ZQAVContentLayerFrameRings::kMaxTargets);
    EXPECT_FALSE(rings.frameAt(100, 1.0));
    EXPECT_TRUE(rings.frameAt(100 + ZQAVContentLayerFrameRings::kMaxTargets + 1, 1.0));
    // A null image and a time that is not a number are both refused with false. NaN compares false
    // with every time, so such a frame could not be placed before or after another.
    EXPECT_FALSE(rings.push(1, QImage(), 1.0));
    EXPECT_FALSE(rings.push(1, solid(Qt::red), std::nan("")));
}

TEST(ContentLayerFrames, WithoutAScopeTheLayerDrawsThePreviewAtItsCompositionTime) {
    auto layer = ZQAVContentLayer::create();
    auto root = hostOf(layer);
    // The begin time shows which clock the stamps follow. Counted from the layer's begin, 2.2
    // would be 0.2, earlier than both stamps, and nothing would be drawn; red appears because the
    // lookup uses composition time.
    layer->setBeginTime(2.0);
    layer->disPlayWithCGImageRef(solid(Qt::red), 2.0);
    layer->disPlayWithCGImageRef(solid(Qt::blue), 2.5);
    const auto draw = [&](double time) {
        return graphics::LayerRenderer::renderImage(*root->snapshot(), time, QSize(40, 40), QSizeF(40, 40))
            .pixelColor(20, 20);
    };
    EXPECT_EQ(draw(2.2), QColor(Qt::red));
    EXPECT_EQ(draw(2.6), QColor(Qt::blue));
}

TEST(ContentLayerFrames, AspectGravityFitsTheFrameAndCentresIt) {
    auto layer = ZQAVContentLayer::create();
    auto root = hostOf(layer);
    layer->setContentsGravity(graphics::ContentsGravity::ResizeAspect);
    // A 40 × 20 picture already fits the width of the 40 × 40 layer, so it is centred with (40 −
    // 20) / 2 = 10 empty rows above and below. Rows 3 and 36 fall in those gaps.
    layer->disPlayWithCGImageRef(solid(Qt::red, QSize(40, 20)), 0.0);
    ZQAVContentLayer::RenderTargetScope scope(ZQAVContentLayer::kPlayerRenderTarget, 0.0);
    const QImage out =
        graphics::LayerRenderer::renderImage(*root->snapshot(), 0.0, QSize(40, 40), QSizeF(40, 40));
    EXPECT_EQ(out.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(20, 3).alpha(), 0);   // above the fitted 40 × 20 band
    EXPECT_EQ(out.pixelColor(20, 36).alpha(), 0);  // below it
}

TEST(ContentLayerFrames, ThePreviewsFrameIsHandedOverOnTheMainQueue) {
    auto layer = ZQAVContentLayer::create();
    const auto exportTarget = ZQAVContentLayer::makeRenderTarget();
    layer->disPlayWithCGImageRef(solid(Qt::blue), 1.0, exportTarget);
    // The wait below ends at the first image that arrives, which has to be the preview's red and
    // not the export target's blue. The last argument is what autoRelease() reports afterwards.
    layer->disPlayWithCGImageRef(solid(Qt::red), 1.0, ZQAVContentLayer::kPlayerRenderTarget, false);
    EXPECT_TRUE(layer->imageRef().isNull());  // not before the main queue runs
    ASSERT_TRUE(testsupport::waitUntil([&] { return !layer->imageRef().isNull(); }));
    EXPECT_EQ(layer->imageRef().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(layer->autoRelease());
}

}  // namespace
