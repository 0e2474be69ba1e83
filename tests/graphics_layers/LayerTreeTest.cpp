// The tree: frames, sublayer order and moves, refused loops, hit testing and snapshots.
#include "LayerTestSupport.h"

#include "platform/graphics/BasicAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace graphics;

namespace {

// Exercises the layer tree without comparing pixels: geometry, ownership of sublayers and masks,
// hit testing, and the snapshots that rendering reads. A layer hangs in one place at a time, as a
// sublayer or as a mask, so attaching it somewhere detaches it from where it was. Attachments that
// would close a loop return false and leave the tree as it was. Hit tests go by the frontmost
// layer at a point, while a snapshot freezes state, animations and sublayers for a reader that
// runs apart from later edits.
TEST(LayerGeometry, FrameFollowsPositionAnchorAndTransform) {
    auto layer = Layer::create();
    layer->setFrame({100, 50, 200, 40});
    EXPECT_EQ(layer->bounds(), QRectF(0, 0, 200, 40));
    // The position is where the anchor point lands, by default the centre: 100 + 200 / 2 = 200 and
    // 50 + 40 / 2 = 70.
    EXPECT_EQ(layer->position(), QPointF(200, 70));
    EXPECT_EQ(layer->frame(), QRectF(100, 50, 200, 40));

    // Changing the anchor keeps the position, so the frame moves instead: its origin now sits at
    // (200, 70).
    layer->setAnchorPoint({0, 0});
    EXPECT_EQ(layer->frame(), QRectF(200, 70, 200, 40));

    layer->setAnchorPoint({0.5, 0.5});
    layer->setAffineTransform(QTransform().rotateRadians(M_PI / 2));
    // The frame is the box around the transformed bounds. A quarter turn about (200, 70) swaps the
    // sides to 40 x 200, so the origin becomes 200 - 20 = 180 and 70 - 100 = -30.
    const QRectF turned = layer->frame();
    EXPECT_NEAR(turned.x(), 180, 1e-9);
    EXPECT_NEAR(turned.y(), -30, 1e-9);
    EXPECT_NEAR(turned.width(), 40, 1e-9);
    EXPECT_NEAR(turned.height(), 200, 1e-9);
}

TEST(LayerTree, SublayersKeepOrderAndMoveBetweenSuperlayers) {
    auto a = Layer::create(), b = Layer::create();
    auto x = Layer::create(), y = Layer::create(), z = Layer::create();
    EXPECT_TRUE(a->addSublayer(x));
    EXPECT_TRUE(a->addSublayer(y));
    EXPECT_TRUE(a->insertSublayer(z, 1));
    // The parentheses around the braced list keep its commas from being read as macro arguments.
    EXPECT_EQ(a->sublayers(), (QList<std::shared_ptr<Layer>>{x, z, y}));
    EXPECT_EQ(z->superlayer(), a);

    EXPECT_TRUE(b->insertSublayer(z, 99));  // index clamped; z leaves a
    EXPECT_EQ(a->sublayers(), (QList<std::shared_ptr<Layer>>{x, y}));
    EXPECT_EQ(b->sublayers(), (QList<std::shared_ptr<Layer>>{z}));
    EXPECT_EQ(z->superlayer(), b);

    z->removeFromSuperlayer();
    EXPECT_TRUE(b->sublayers().isEmpty());
    EXPECT_EQ(z->superlayer(), nullptr);
    z->removeFromSuperlayer();  // twice is harmless
}

TEST(LayerTree, LoopsAreRefused) {
    auto top = Layer::create(), middle = Layer::create(), bottom = Layer::create();
    top->addSublayer(middle);
    middle->addSublayer(bottom);
    EXPECT_FALSE(bottom->addSublayer(top));
    EXPECT_FALSE(bottom->addSublayer(bottom));
    EXPECT_FALSE(bottom->addSublayer(nullptr));
    // A mask link is checked like a sublayer link: top is an ancestor of bottom, so using it as
    // the mask would close a loop.
    EXPECT_FALSE(bottom->setMask(top));
    EXPECT_FALSE(middle->setMask(middle));

    auto mask = Layer::create();
    EXPECT_TRUE(bottom->setMask(mask));
    EXPECT_FALSE(mask->addSublayer(top));  // the mask's owner chain counts as ancestry
    // The refused call above did not disturb the mask that was already set.
    EXPECT_EQ(bottom->mask(), mask);
    EXPECT_EQ(top->snapshot()->sublayers.size(), 1u);  // the tree is still whole and finite
}

TEST(LayerTree, AMaskLeavesItsSuperlayer) {
    auto layer = Layer::create(), other = Layer::create(), mask = Layer::create();
    other->addSublayer(mask);
    layer->setMask(mask);
    EXPECT_TRUE(other->sublayers().isEmpty());
    // The mask link is kept apart from the superlayer link, so a mask reports no superlayer.
    EXPECT_EQ(mask->superlayer(), nullptr);
    other->addSublayer(mask);  // and adding it elsewhere takes it off as a mask
    EXPECT_EQ(layer->mask(), nullptr);
}

TEST(LayerHitTest, FindsTheFrontmostDeepestShownLayer) {
    auto root = layertest::rootLayer({200, 200});
    auto back = layertest::box({0, 0, 100, 100}, Qt::red);
    auto front = layertest::box({50, 50, 100, 100}, Qt::blue);
    auto child = layertest::box({10, 10, 20, 20}, Qt::green);  // at (60–80, 60–80) in root space
    front->addSublayer(child);
    root->addSublayer(back);
    root->addSublayer(front);

    EXPECT_EQ(root->hitTest({20, 20}), back);
    // The point lies in back, front and child alike. Front wins over back because it was added
    // later, and its child wins over front itself.
    EXPECT_EQ(root->hitTest({70, 70}), child);
    EXPECT_EQ(root->hitTest({90, 90}), front);
    EXPECT_EQ(root->hitTest({300, 300}), nullptr);

    front->setHidden(true);
    // Hiding front takes its child out of the search as well, so the hit falls through to back.
    EXPECT_EQ(root->hitTest({70, 70}), back);
    front->setHidden(false);

    // A turned layer is hit where it is drawn.
    front->setAffineTransform(QTransform().rotateRadians(M_PI / 4));
    // The turn is about the centre of front, (100, 100), so this point stays inside at any angle.
    EXPECT_EQ(root->hitTest({100, 100}), front);
    // Seen from the centre this point is 45 * sqrt(2), about 64, along the diagonal, which after
    // the turn is the direction of a side only 50 away. Back ends at 100, so only root is left.
    EXPECT_EQ(root->hitTest({145, 145}), root);  // the corner turned away
}

TEST(LayerHitTest, SublayersOutsideAClippingLayerAreNotHit) {
    auto root = layertest::rootLayer({200, 200});
    auto clip = layertest::box({0, 0, 50, 50}, Qt::red);
    auto outside = layertest::box({60, 0, 20, 20}, Qt::blue);
    clip->addSublayer(outside);
    root->addSublayer(clip);
    // Without clipping, a sublayer is hit even where it lies beyond its superlayer: x 70 is past
    // the 50 wide clip.
    EXPECT_EQ(root->hitTest({70, 10}), outside);
    clip->setMasksToBounds(true);
    EXPECT_EQ(root->hitTest({70, 10}), root);
}

TEST(LayerSnapshot, IsACopyThatLaterEditsDoNotReach) {
    auto root = layertest::rootLayer();
    auto layer = layertest::box({0, 0, 10, 10}, Qt::red);
    root->addSublayer(layer);
    auto fade = BasicAnimation::create("opacity");
    fade->setFromValue(0.0);
    layer->addAnimation(fade, "fade");
    const auto before = root->snapshot();

    layer->setBackgroundColor(Qt::blue);
    layer->removeAllAnimations();
    root->addSublayer(Layer::create());

    // Must hold before the element access below. The layer added after the snapshot is not counted
    // here.
    ASSERT_EQ(before->sublayers.size(), 1u);
    EXPECT_EQ(before->sublayers[0].state.backgroundColor, QColor(Qt::red));
    EXPECT_EQ(before->sublayers[0].animations.size(), 1u);
    EXPECT_EQ(root->snapshot()->sublayers.size(), 2u);
}

TEST(LayerSnapshot, TransactionsNestOnTheEditingThread) {
    auto layer = Layer::create();
    {
        LayerTransaction outer;
        layer->setOpacity(0.5);
        {
            LayerTransaction inner;
            layer->setHidden(true);
        }
        EXPECT_TRUE(layer->isHidden());  // reading inside an edit does not wait for itself
        // A snapshot taken while the outer transaction is still open already sees the edits made
        // so far.
        EXPECT_EQ(layer->snapshot()->state.opacity, 0.5);
    }
    EXPECT_TRUE(layer->snapshot()->state.hidden);
}

}  // namespace
