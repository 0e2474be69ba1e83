// The renderer, a few pixels per property. Pictures are 100 x 100 over layer space 100 x 100; pixels are
// read in y-up layer coordinates (layertest::at).
#include "LayerTestSupport.h"

#include "platform/graphics/BasicAnimation.h"
#include "platform/graphics/GradientLayer.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

using namespace graphics;
using layertest::at;
using layertest::kClear;
using layertest::near;

namespace {

const QColor kRed(Qt::red), kBlue(Qt::blue), kGreen(Qt::green), kWhite(Qt::white), kBlack(Qt::black);

TEST(LayerRenderer, LayerSpaceIsYUpWithPositionAndAnchorPoint) {
    auto root = layertest::rootLayer();
    // This box covers y 0 to 10, which is rows 90 to 99 of the picture. The first two checks below
    // read raw rows, so they test the flip itself without relying on the y-up helper.
    auto bottom = layertest::box({0, 0, 100, 10}, kBlue);  // the bottom rows of the picture
    auto centred = Layer::create();
    // A layer's near edge is its position less anchor times size: 50 - 0.5 * 20 = 40 across and 50
    // - 0.5 * 10 = 45 up. With the anchor at (0, 0) further down, the position is the lower left
    // corner itself.
    centred->setBounds({0, 0, 20, 10});
    centred->setPosition({50, 50});                     // anchor (0.5, 0.5): covers x 40–60, y 45–55
    centred->setBackgroundColor(kRed);
    auto cornered = Layer::create();
    cornered->setBounds({0, 0, 10, 10});
    cornered->setAnchorPoint({0, 0});
    cornered->setPosition({80, 80});                    // covers x 80–90, y 80–90
    cornered->setBackgroundColor(kGreen);
    for (const auto& l : {bottom, centred, cornered}) root->addSublayer(l);

    const QImage image = layertest::render(root, 0);
    EXPECT_TRUE(near(image.pixelColor(50, 95), kBlue));  // row 95 from the top is y = 4 from the bottom
    EXPECT_TRUE(near(image.pixelColor(50, 5), kClear));
    EXPECT_TRUE(near(at(image, 41, 46), kRed));
    EXPECT_TRUE(near(at(image, 58, 53), kRed));
    EXPECT_TRUE(near(at(image, 38, 50), kClear));
    EXPECT_TRUE(near(at(image, 50, 57), kClear));
    EXPECT_TRUE(near(at(image, 81, 81), kGreen));
    EXPECT_TRUE(near(at(image, 78, 85), kClear));
}

TEST(LayerRenderer, RotationTurnsCounterClockwiseAboutTheAnchor) {
    auto root = layertest::rootLayer();
    auto arm = Layer::create();
    arm->setBounds({0, 0, 30, 4});
    // The anchor is the middle of the left edge, so the unturned arm covers x 50 to 80 and y 48 to
    // 52. Turning about that point moves it to x 48 to 52 and y 50 to 80. The last check, at y 30,
    // would find red if the turn went clockwise.
    arm->setAnchorPoint({0, 0.5});
    arm->setPosition({50, 50});  // points right from the centre
    arm->setBackgroundColor(kRed);
    arm->setAffineTransform(QTransform().rotateRadians(M_PI / 2));
    root->addSublayer(arm);

    const QImage image = layertest::render(root, 0);
    EXPECT_TRUE(near(at(image, 50, 70), kRed));  // now points up
    EXPECT_TRUE(near(at(image, 70, 50), kClear));
    EXPECT_TRUE(near(at(image, 50, 30), kClear));
}

TEST(LayerRenderer, ShearSlantsTheLayer) {
    auto root = layertest::rootLayer();
    auto slanted = Layer::create();
    slanted->setBounds({0, 0, 10, 40});
    slanted->setAnchorPoint({0, 0});
    slanted->setPosition({20, 20});
    slanted->setBackgroundColor(kRed);
    // The third argument is the share of y added to x. The anchor at the lower left corner is the
    // fixed point, so (63, 58) is 43 right and 38 up of it and comes from x = 43 - 38 = 5, inside
    // the 10 wide layer. (25, 58) would come from x = 5 - 38 = -33, outside it.
    slanted->setAffineTransform(QTransform(1, 0, 1, 1, 0, 0));  // x' = x + y
    root->addSublayer(slanted);

    const QImage image = layertest::render(root, 0);
    EXPECT_TRUE(near(at(image, 25, 21), kRed));   // bottom edge unmoved
    EXPECT_TRUE(near(at(image, 63, 58), kRed));   // 38 up, 38 to the right
    EXPECT_TRUE(near(at(image, 25, 58), kClear));
}

// The sublayers have to be drawn together first and faded once. Half red over white leaves 255 /
// 2, about 127, in green and blue. Fading each box on its own would leave about 64 where they
// overlap, at x 30 to 50.
TEST(LayerRenderer, OpacityBlendsTheLayerAsOneGroup) {
    auto root = layertest::rootLayer();
    root->setBackgroundColor(kWhite);
    auto group = Layer::create();
    group->setFrame({0, 0, 100, 100});
    group->setOpacity(0.5);
    group->addSublayer(layertest::box({10, 10, 40, 40}, kRed));
    group->addSublayer(layertest::box({30, 10, 40, 40}, kRed));  // overlaps the first over x 30–50
    root->addSublayer(group);

    const QImage image = layertest::render(root, 0);
    const QColor half(255, 127, 127);
    EXPECT_TRUE(near(at(image, 20, 20), half));
    EXPECT_TRUE(near(at(image, 40, 20), half));  // no darker where the two overlap
    EXPECT_TRUE(near(at(image, 80, 80), kWhite));
}

TEST(LayerRenderer, HiddenLayersAndTheirSublayersAreNotDrawn) {
    auto root = layertest::rootLayer();
    auto parent = layertest::box({0, 0, 50, 50}, kRed);
    // The blue box is not hidden itself. The check at (5, 5) shows that it goes with its parent,
    // and the one at (30, 30) covers a spot where the parent alone would draw.
    parent->addSublayer(layertest::box({0, 0, 10, 10}, kBlue));
    parent->setHidden(true);
    root->addSublayer(parent);
    const QImage image = layertest::render(root, 0);
    EXPECT_TRUE(near(at(image, 5, 5), kClear));
    EXPECT_TRUE(near(at(image, 30, 30), kClear));
}

TEST(LayerRenderer, MaskKeepsOnlyWhereTheMaskIsOpaque) {
    auto root = layertest::rootLayer();
    auto layer = layertest::box({20, 20, 60, 60}, kRed);
    // Placed in the layer's own space, the mask covers x 20 to 50 of the picture, so x 30 is kept
    // and x 70 is cut. Its colour plays no part: a black mask leaves the layer red, as its opacity
    // alone decides.
    auto mask = layertest::box({0, 0, 30, 60}, kBlack);  // left half of the layer, in its bounds space
    layer->setMask(mask);
    root->addSublayer(layer);
    QImage image = layertest::render(root, 0);
    EXPECT_TRUE(near(at(image, 30, 50), kRed));
    EXPECT_TRUE(near(at(image, 70, 50), kClear));

    // A mask that draws nothing masks the whole layer out.
    auto empty = Layer::create();
    empty->setFrame({0, 0, 60, 60});
    layer->setMask(empty);
    image = layertest::render(root, 0);
    EXPECT_TRUE(near(at(image, 30, 50), kClear));

    // A null mask means no masking, unlike the empty mask above, which hides everything. The right
    // half, cut by the first mask, shows again.
    layer->setMask(nullptr);
    EXPECT_TRUE(near(at(layertest::render(root, 0), 70, 50), kRed));
}

// The layer covers 40 to 60 both ways, so the sharp shadow covers x 50 to 70 and y 30 to 50. (65,
// 35) lies in the shadow alone, and (50, 50) shows the layer drawn over it. (35, 65) would be
// black if the offset were applied with its signs turned round.
TEST(LayerRenderer, ShadowFallsByItsOffsetAndSoftensWithItsRadius) {
    auto root = layertest::rootLayer();
    auto layer = layertest::box({40, 40, 20, 20}, kRed);
    layer->setShadowOpacity(1.0);
    layer->setShadowColor(kBlack);
    layer->setShadowOffset({10, -10});  // right and down
    layer->setShadowRadius(0);
    root->addSublayer(layer);

    QImage image = layertest::render(root, 0);
    EXPECT_TRUE(near(at(image, 50, 50), kRed));
    EXPECT_TRUE(near(at(image, 65, 35), kBlack));
    EXPECT_TRUE(near(at(image, 35, 65), kClear));
    EXPECT_TRUE(near(at(image, 55, 35), kBlack));

    layer->setShadowRadius(8);
    image = layertest::render(root, 0);
    // The sample is on the right edge and midway up the shadow, where a blur leaves about half the
    // opacity. The wide range from 60 to 200 checks the softening without tying the test to one
    // exact falloff.
    const int edge = at(image, 70, 40).alpha();  // on the shadow's right edge: half covered
    EXPECT_GT(edge, 60);
    EXPECT_LT(edge, 200);
    EXPECT_GT(at(image, 74, 40).alpha(), 0);     // the blur spreads beyond the sharp edge
}

TEST(LayerRenderer, ContentsGravityStretchesOrFitsUpright) {
    // A 20 x 10 picture, red on its top half and blue on its bottom half.
    QImage picture(20, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(kBlue);
    // The temporary painter is destroyed at the end of this statement, which finishes the painting
    // before the picture is handed to the layers. A named painter would stay active on the image
    // and need an explicit end.
    QPainter(&picture).fillRect(0, 0, 20, 5, kRed);

    auto root = layertest::rootLayer();
    // The gravity is left at its default here, which ignores the picture's proportions: 20 x 10
    // fills 40 x 40, with red from y 20 to 40 and blue below.
    auto stretched = Layer::create();
    stretched->setFrame({0, 0, 40, 40});
    stretched->setContents(picture);
    auto fitted = Layer::create();
    fitted->setFrame({50, 0, 40, 40});
    fitted->setContents(picture);
    // The scale is the smaller of 40 / 20 and 40 / 10, so 2. That leaves bands of 10 above and
    // below, which the checks at y 35 and y 5 expect to be clear, and the colours meet at y 20.
    fitted->setContentsGravity(ContentsGravity::ResizeAspect);  // 40 x 20, centred: y 10–30
    root->addSublayer(stretched);
    root->addSublayer(fitted);

    const QImage image = layertest::render(root, 0);
    EXPECT_TRUE(near(at(image, 20, 35), kRed));   // upright: the top half is on top
    EXPECT_TRUE(near(at(image, 20, 5), kBlue));
    EXPECT_TRUE(near(at(image, 70, 25), kRed));
    EXPECT_TRUE(near(at(image, 70, 15), kBlue));
    EXPECT_TRUE(near(at(image, 70, 35), kClear));
    EXPECT_TRUE(near(at(image, 70, 5), kClear));
}

TEST(LayerRenderer, BackgroundCornerRadiusBorderAndClipping) {
    auto root = layertest::rootLayer();
    // The card covers 10 to 90. The corner arc is centred at (30, 30) with radius 20, and (12, 12)
    // is about 25 away from it, so it is cut off. The border takes the outermost 4 units inside
    // the edge, y 10 to 14 along the bottom.
    auto card = layertest::box({10, 10, 80, 80}, kBlue);
    card->setCornerRadius(20);
    card->setBorderWidth(4);
    card->setBorderColor(kGreen);
    // In the picture this box starts at (70, 70) and runs past the card's edge at 90. Rounded
    // corners shape the card's own background and border, but until clipping is switched on they
    // do not cut its sublayers.
    auto overflow = layertest::box({60, 60, 40, 40}, kRed);  // reaches out of the card
    card->addSublayer(overflow);
    root->addSublayer(card);

    QImage image = layertest::render(root, 0);
    EXPECT_TRUE(near(at(image, 12, 12), kClear));  // cut corner
    EXPECT_TRUE(near(at(image, 50, 11), kGreen));  // border inside the edge
    EXPECT_TRUE(near(at(image, 50, 20), kBlue));
    EXPECT_TRUE(near(at(image, 95, 95), kRed));    // not clipped yet

    card->setMasksToBounds(true);
    image = layertest::render(root, 0);
    EXPECT_TRUE(near(at(image, 95, 95), kClear));
    // This point is inside both the sublayer and the rounded corner, about 7 from the arc's centre
    // at (70, 70), so clipping must leave it alone.
    EXPECT_TRUE(near(at(image, 75, 75), kRed));
}

TEST(LayerRenderer, SublayersDrawInOrderInTheirSuperlayersSpace) {
    auto root = layertest::rootLayer();
    auto parent = Layer::create();
    parent->setFrame({50, 50, 50, 50});
    // The parent's origin is at (50, 50), so the boxes cover 50 to 70 and 60 to 80 in the picture.
    // (55, 55) is in the red one alone and (65, 65) is in both, where the order of adding decides.
    parent->addSublayer(layertest::box({0, 0, 20, 20}, kRed));
    parent->addSublayer(layertest::box({10, 10, 20, 20}, kBlue));
    root->addSublayer(parent);
    const QImage image = layertest::render(root, 0);
    EXPECT_TRUE(near(at(image, 55, 55), kRed));
    EXPECT_TRUE(near(at(image, 65, 65), kBlue));  // the later one is on top
}

TEST(LayerRenderer, DrawHookPaintsTopDownInTheBounds) {
    auto root = layertest::rootLayer();
    auto layer = Layer::create();
    layer->setFrame({20, 20, 60, 40});
    // Starts at a value no render here passes, so the time check also fails if the hook is never
    // called. The hook holds this variable by reference, so the layer must not be rendered after
    // it goes out of scope.
    double seenTime = -1;
    layer->setBeginTime(1.0);
    layer->setDrawHook([&seenTime](QPainter& painter, const LayerState& state, double localTime) {
        seenTime = localTime;
        painter.fillRect(QRectF(0, 0, state.bounds.width(), 10), Qt::red);  // a band along the top
    });
    root->addSublayer(layer);
    // The layer's clock starts at its begin time, so the hook sees 1.5 - 1.0 = 0.5. The layer
    // covers y 20 to 60, and the band at the painter's top lands at y 50 to 60; without the flip
    // for the hook it would show at y 20 to 30.
    const QImage image = layertest::render(root, 1.5);
    EXPECT_DOUBLE_EQ(seenTime, 0.5);
    EXPECT_TRUE(near(at(image, 50, 55), kRed));
    EXPECT_TRUE(near(at(image, 50, 25), kClear));
}

TEST(LayerRenderer, GradientRunsFromStartToEndPoint) {
    auto root = layertest::rootLayer();
    auto gradient = GradientLayer::create();
    gradient->setFrame({0, 0, 100, 100});
    gradient->setColors({kRed, kBlue});
    // The points are fractions of the bounds, not layer units, so (1, 0) is the right edge of the
    // 100 wide layer. The tolerance of 6 is needed because even the outermost pixels have their
    // centres slightly inside the ends and are already mixed a little.
    gradient->setStartPoint({0, 0});
    gradient->setEndPoint({1, 0});
    root->addSublayer(gradient);
    QImage image = layertest::render(root, 0);
    EXPECT_TRUE(near(at(image, 0, 50), kRed, 6));
    EXPECT_TRUE(near(at(image, 99, 50), kBlue, 6));

    gradient->setStartPoint({0.5, 0});  // the default direction: bottom to top
    gradient->setEndPoint({0.5, 1});
    image = layertest::render(root, 0);
    EXPECT_TRUE(near(at(image, 50, 0), kRed, 6));
    EXPECT_TRUE(near(at(image, 50, 99), kBlue, 6));
}

// Scaling goes about the position at 50. At time 0 the layer covers 30 to 70, and at 1.0 the scale
// of 1.5 gives 35 to 65, so 63 is inside and 67 outside. At 2.5 the animation is over and the
// model's 40 to 60 leaves 62 clear.
TEST(LayerRenderer, AnimationsDrawAtTheRenderTime) {
    auto root = layertest::rootLayer();
    auto layer = layertest::box({40, 40, 20, 20}, kRed);  // position (50, 50)
    auto grow = BasicAnimation::create("transform.scale");
    grow->setFromValue(2.0);
    grow->setToValue(1.0);
    grow->setDuration(2.0);
    layer->addAnimation(grow, "animation");
    root->addSublayer(layer);
    EXPECT_TRUE(near(at(layertest::render(root, 0.0), 68, 50), kRed));  // 40 wide at the start
    EXPECT_TRUE(near(at(layertest::render(root, 1.0), 63, 50), kRed));  // 30 wide halfway
    EXPECT_TRUE(near(at(layertest::render(root, 1.0), 67, 50), kClear));
    EXPECT_TRUE(near(at(layertest::render(root, 2.5), 62, 50), kClear));
}

TEST(LayerRenderer, PainterScaleMapsLayerSpaceOntoTheTarget) {
    auto root = layertest::rootLayer();
    root->addSublayer(layertest::box({0, 0, 50, 50}, kRed));
    // Here 200 pixels span 100 units, so each unit is 2 pixels and the box fills columns 0 to 99
    // and rows 100 to 199. Pixel (90, 190) is layer point (45, 5), while (110, 190) and (90, 90)
    // fall just beyond its right and top edges.
    const QImage image = LayerRenderer::renderImage(*root->snapshot(), 0, QSize(200, 200), QSizeF(100, 100));
    EXPECT_TRUE(near(image.pixelColor(90, 190), kRed));
    EXPECT_TRUE(near(image.pixelColor(110, 190), kClear));
    EXPECT_TRUE(near(image.pixelColor(90, 90), kClear));
    // A target with no width has no pixels to draw, and the answer is a null image, so callers
    // that compute their size must be ready for one.
    EXPECT_TRUE(LayerRenderer::renderImage(*root->snapshot(), 0, QSize(0, 10), QSizeF(100, 100)).isNull());
}

}  // namespace
