/*
 * Checks how attribute dictionaries, picture names and file paths are turned into finished layers.
 * Text and background layers start from defaults, and a dictionary entry overrides only its own
 * setting. Image layers come back even when no picture is found, just with empty contents, so
 * callers see a usable layer and not null. The gradient helper differs from the rest: it changes
 * the parent layer it is given and uses the text as a mask.
 */
#include "StackItemsTestSupport.h"

#include "Veltrane/Utils/Helper/ZQAVOverlayerHelper.h"
#include "platform/graphics/AttributedText.h"
#include "platform/graphics/FontCatalog.h"

namespace {

using stacktest::measured;

// The tests and the helper meet only through these strings, so their spelling is part of the
// contract. Changing a letter would make entries stored under the old text go unnoticed and the
// defaults appear instead.
TEST(OverlayerHelper, KeysAreTheSharedStrings) {
    EXPECT_EQ(kTextPerportyName, "text.perporty.name");
    EXPECT_EQ(kTextPerportyFont, "text.perporty.font");
    EXPECT_EQ(kTextPerportyFontSize, "text.perporty.fontSize");
    EXPECT_EQ(kTextPerportyColor, "text.perporty.color");
    EXPECT_EQ(kTextPerportyAlignmentMode, "text.perporty.alignmentMode");
    EXPECT_EQ(kTextPerportyShadow, "text.perporty.shadow");
    EXPECT_EQ(kTextPerportyOrigin, "text.perporty.origin");
    EXPECT_EQ(kBgPerportyColor, "bg.perporty.color");
}

TEST(OverlayerHelper, AnEmptyDictionaryShowsInputTextInWhiteHelvetica30Centred) {
    auto layer = ZQAVOverlayerHelper::createTextLayerWithTextAttributes({});
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->string(), "Input text");
    EXPECT_EQ(layer->fontFamily(), "Helvetica");
    EXPECT_EQ(layer->fontSize(), 30);
    EXPECT_EQ(layer->alignmentMode(), "center");
    EXPECT_EQ(layer->shadow().opacity, 0.0);
    const auto string = layer->attributedString();
    ASSERT_TRUE(string);
    EXPECT_EQ(string->attributes.foregroundColor, QColor(Qt::white));
    // The frame is the measured text plus 20 in width and 8 in height: a text of 140 × 36 would
    // get a frame of 160 × 44. Measuring with another font or size would give a different frame.
    const QSizeF size = measured("Input text", *graphics::FontCatalog::fontWithName("Helvetica", 30));
    EXPECT_EQ(layer->frame(), QRectF(0, 0, size.width() + 20, size.height() + 8));
}

TEST(OverlayerHelper, TheSizeKeyCountsOnlyWithoutAFont) {
    const graphics::Font small = *graphics::FontCatalog::fontWithName("Helvetica", 12);
    auto withFont = ZQAVOverlayerHelper::createTextLayerWithTextAttributes(
        {{kTextPerportyFont, QVariant::fromValue(small)}, {kTextPerportyFontSize, 40}});
    // A font brings its own size, so 12 wins and the 40 is ignored. The size key is used only to
    // build the default font.
    EXPECT_EQ(withFont->fontSize(), 12);
    auto withSize = ZQAVOverlayerHelper::createTextLayerWithTextAttributes({{kTextPerportyFontSize, 40}});
    EXPECT_EQ(withSize->fontSize(), 40);
}

TEST(OverlayerHelper, AlignmentColourTextAndShadowComeFromTheDictionary) {
    // The colour is mostly transparent on purpose: its alpha of 60 must stay in the colour and not
    // be turned into the shadow's opacity, which is simply 1 when a shadow is given and 0 when
    // not.
    const ZQAVTextShadow shadow{QColor(0, 0, 255, 60), QPointF(2, -2), 4};
    auto layer = ZQAVOverlayerHelper::createTextLayerWithTextAttributes(
        {{kTextPerportyName, "Hello"},
         {kTextPerportyColor, QColor(Qt::red)},
         {kTextPerportyAlignmentMode, "right"},
         {kTextPerportyShadow, QVariant::fromValue(shadow)}});
    EXPECT_EQ(layer->string(), "Hello");
    EXPECT_EQ(layer->attributedString()->attributes.foregroundColor, QColor(Qt::red));
    EXPECT_EQ(layer->alignmentMode(), "right");
    EXPECT_EQ(layer->shadow().opacity, 1.0);  // whatever the colour's alpha
    EXPECT_EQ(layer->shadow().offset, QPointF(2, -2));
    EXPECT_EQ(layer->shadow().radius, 4);
    EXPECT_EQ(layer->shadow().color, shadow.color);

    // Empty strings count as absent, so the layer never ends up without text or without an
    // alignment.
    auto empty = ZQAVOverlayerHelper::createTextLayerWithTextAttributes(
        {{kTextPerportyName, ""}, {kTextPerportyAlignmentMode, ""}});
    EXPECT_EQ(empty->string(), "Input text");
    EXPECT_EQ(empty->alignmentMode(), "center");
}

TEST(OverlayerHelper, BackgroundLayerTakesTheContextFrameAndColour) {
    auto context = graphics::Layer::create();
    context->setFrame(QRectF(3, 4, 50, 20));
    auto plain = ZQAVOverlayerHelper::createBackgroundLayerWithBgAttributes({}, context);
    // The background takes over the whole frame, origin included, so it lies exactly over the
    // context layer when both share a parent.
    EXPECT_EQ(plain->frame(), QRectF(3, 4, 50, 20));
    EXPECT_FALSE(plain->backgroundColor().isValid());
    auto coloured = ZQAVOverlayerHelper::createBackgroundLayerWithBgAttributes(
        {{kBgPerportyColor, QColor(Qt::blue)}}, nullptr);
    // Without a context there is no size to copy: the colour is still applied but the frame stays
    // empty, and the caller has to set one before anything can be seen.
    EXPECT_EQ(coloured->frame(), QRectF());
    EXPECT_EQ(coloured->backgroundColor(), QColor(Qt::blue));
}

TEST(OverlayerHelper, ImageLayersShowTheirPictureOrNothing) {
    stacktest::ResourceScope resources;
    resources.addImage("169overlayFilmFrame", QSize(32, 18));
    auto named = ZQAVOverlayerHelper::createImageLayerWithImageName("169overlayFilmFrame");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->contents().size(), QSize(32, 18));
    // The picture's 32 × 18 size does not become the layer's frame; placing and sizing the layer
    // is left to the caller.
    EXPECT_EQ(named->frame(), QRectF());
    EXPECT_TRUE(ZQAVOverlayerHelper::createImageLayerWithImageName("missing")->contents().isNull());
    // The plain name was found above, so it is the folder in front that makes the lookup fail:
    // names are not treated as paths.
    EXPECT_TRUE(ZQAVOverlayerHelper::createImageLayerWithImageName("images/169overlayFilmFrame")
                    ->contents()
                    .isNull());

    const QString file = stacktest::writePicture(resources.path(), "sticker.png", QSize(10, 20));
    // This variant takes a complete file path where the one above takes a resource name. A missing
    // file again gives an empty layer, not null.
    EXPECT_EQ(ZQAVOverlayerHelper::createImageLayerWithFilePath(file)->contents().size(), QSize(10, 20));
    EXPECT_TRUE(ZQAVOverlayerHelper::createImageLayerWithFilePath(resources.path() + "/nothing.png")
                    ->contents()
                    .isNull());
}

TEST(OverlayerHelper, SampleTextLayerAndGradientAnimation) {
    auto holder = ZQAVOverlayerHelper::createTextLayerWithText("Sample", QSizeF(1, 1));
    EXPECT_EQ(holder->backgroundColor(), QColor(Qt::yellow));
    ASSERT_EQ(holder->sublayers().size(), 1);
    EXPECT_EQ(holder->sublayers().first()->frame(), holder->frame());

    auto animation = ZQAVOverlayerHelper::createGradientChromatoKeyAnimation();
    EXPECT_EQ(animation->keyPath(), "colors");
    // Values and key times are matched by index, so the fifth value belongs to 0.35, a fraction of
    // the 2 s length, that is 0.7 s. Adding a colour means adding its key time as well.
    EXPECT_EQ(animation->values().size(), 13);
    EXPECT_EQ(animation->keyTimes()[4], 0.35);
    EXPECT_EQ(animation->duration(), 2.0);

    auto parent = graphics::Layer::create();
    parent->setFrame(QRectF(10, 10, 100, 40));
    auto text = graphics::Layer::create();
    ZQAVOverlayerHelper::addGradientChromatoAnimationWithParenLayer(parent, text);
    // Only the gradient becomes a sublayer. The text serves as its mask, so the moving colours
    // show just where the text has ink; adding the text to the parent too would draw it a second
    // time.
    ASSERT_EQ(parent->sublayers().size(), 1);
    const auto gradient = parent->sublayers().first();
    // The gradient fills the parent in the parent's own coordinates, so its origin is (0, 0) and
    // not the parent's (10, 10).
    EXPECT_EQ(gradient->frame(), QRectF(0, 0, 100, 40));
    EXPECT_EQ(gradient->mask(), text);
    EXPECT_TRUE(gradient->animationForKey("chromateAnimate"));
}

}  // namespace
