/*
 * Follows a text item from creation through styling, copying and archiving. The item owns a
 * content layer with a text layer inside it, and the tests check that a style change reaches the
 * item's attributes, the text layer's string and, where the text is laid out again, both frames.
 * Expected sizes are measured with the same font instead of being written as numbers, so they hold
 * on machines with different fonts. Layouts also seek the player, which a RecordingBuilder makes
 * visible.
 */
#include "StackItemsTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "platform/graphics/FontCatalog.h"

#include <cmath>

namespace {

using stacktest::RecordingBuilder;

using stacktest::measured;

// The start is fixed at 2 seconds, and the seek test below relies on that value.
std::shared_ptr<ZQAVTextLayerItem> makeText(const QString& text = "Hello", double size = 40) {
    return ZQAVTextLayerItem::create(text, size, media::Time::makeWithSeconds(2, 600));
}

TEST(TextLayerItem, ANewItemHasTheDefaultStyleAndItsOwnLayers) {
    auto item = makeText();
    EXPECT_EQ(item->fontName(), "Helvetica");
    EXPECT_EQ(item->font().pointSize(), 40);
    EXPECT_EQ(item->color(), QColor(Qt::white));
    EXPECT_EQ(item->alignmentMode(), "center");
    EXPECT_EQ(item->timeRange(),
              media::TimeRange::make(media::Time::zero(), ZQAVDefaultSettings::GetDefaultLayerDuration()));
    EXPECT_EQ(item->startTime(), media::Time::makeWithSeconds(2, 600));
    // Attributes and the attributed string are not made at creation; they stay empty until a style
    // setter needs them.
    EXPECT_FALSE(item->attributes());
    EXPECT_FALSE(item->attributedString());

    ASSERT_TRUE(item->contentLayer());
    EXPECT_EQ(item->contentLayer()->type(), ZQAVContentLayerTypeText);
    ASSERT_TRUE(item->textLayer());
    EXPECT_EQ(item->contentLayer()->sublayers().first(), item->textLayer());
    const QSizeF size = measured("Hello", *graphics::FontCatalog::fontWithName("Helvetica", 40));
    // The frame is the measured text plus 20 in width and 8 in height, placed at the origin.
    EXPECT_EQ(item->frame(), QRectF(0, 0, size.width() + 20, size.height() + 8));
    EXPECT_EQ(item->contentLayer()->frame(), item->frame());
}

TEST(TextLayerItem, LayingOutGrowsTheFrameAndKeepsItsOrigin) {
    RecordingBuilder builder;
    auto item = makeText("Hi");
    // The frame is far too small for the text on purpose, so that the layout must replace the size
    // while keeping (30, 40).
    item->setFrame(QRectF(30, 40, 10, 10));
    const double before = item->frame().width();
    item->setText("Hi there, a longer text");
    const QSizeF size = measured("Hi there, a longer text", item->font());
    EXPECT_EQ(item->frame(), QRectF(30, 40, size.width() + 20, size.height() + 8));
    EXPECT_GT(item->frame().width(), before);
    // The text layer sits inside the content layer, so it has the same size but starts at (0, 0)
    // and not at the item's origin.
    EXPECT_EQ(item->textLayer()->frame(), QRectF(0, 0, size.width() + 20, size.height() + 8));
    EXPECT_EQ(item->contentLayer()->frame(), item->frame());
    EXPECT_EQ(item->textLayer()->string(), "Hi there, a longer text");
    // Every layout seeks the player to the item's start.
    ASSERT_EQ(builder.count("seek"), 1);
    // The value is the item's start from makeText. Reading the last notice works because no other
    // notice follows the seek.
    EXPECT_EQ(builder.notices.back().value, 2.0);
}

TEST(TextLayerItem, BoldAddsTheStrokeInTheTextColourAndUnderlineItsStyle) {
    auto item = makeText();
    item->setColor(Qt::red);
    item->setIsBoldFont(true);
    ASSERT_TRUE(item->attributes());
    // Bold is expressed as a stroke of width -3 in the current text colour, here red, and it must
    // show up in the text layer's string as well.
    EXPECT_EQ(item->attributes()->strokeWidth, -3);
    EXPECT_EQ(item->attributes()->strokeColor, QColor(Qt::red));
    EXPECT_EQ(item->textLayer()->attributedString()->attributes.strokeWidth, -3);
    item->setIsBoldFont(false);
    EXPECT_EQ(item->attributes()->strokeWidth, 0);
    // Switching bold off has to remove the stroke colour too, not just set the width to 0.
    EXPECT_FALSE(item->attributes()->strokeColor);
    item->setHaveUnderLine(true);
    EXPECT_TRUE(item->attributes()->underline);
    EXPECT_EQ(item->textLayer()->attributedString()->attributes.underlineStyle, 1);
}

TEST(TextLayerItem, AnUnknownFontKeepsTheColour) {
    auto item = makeText();
    item->setColor(Qt::green);
    item->setFontName("No Such Font Family 123");
    EXPECT_EQ(item->fontName(), "No Such Font Family 123");
    // The requested name is kept although no font was found, so callers can meet a null font next
    // to a non-empty name.
    EXPECT_TRUE(item->font().isNull());
    ASSERT_TRUE(item->attributes());
    EXPECT_EQ(item->attributes()->color, QColor(Qt::green));
    // The colour must still reach the drawn string when there is no font to put beside it.
    EXPECT_EQ(item->textLayer()->attributedString()->attributes.foregroundColor, QColor(Qt::green));
}

TEST(TextLayerItem, ItalicSizeChangesGiveASlantedFontAtTheNewSize) {
    auto item = makeText();
    item->setIsItalicFont(true);
    // The size is changed after italic is on, so the font has to be rebuilt with both the new size
    // and the slant.
    item->setFontSize(60);
    EXPECT_EQ(item->fontSize(), 60);
    EXPECT_EQ(item->font().pointSize(), 60);
    // 0.41887903 radians is 24 degrees, so the slant is about 0.445. It has to agree between the
    // font matrix and the shear of the drawn string.
    EXPECT_NEAR(item->font().matrix().m21(), std::tan(0.41887903), 1e-6);
    EXPECT_NEAR(item->textLayer()->attributedString()->attributes.shear, std::tan(0.41887903), 1e-6);
    EXPECT_EQ(item->textLayer()->fontSize(), 60);
    item->setIsItalicFont(false);
    EXPECT_TRUE(item->font().matrix().isIdentity());
}

TEST(TextLayerItem, AlignmentChangesTheLayerWithoutALayout) {
    RecordingBuilder builder;
    auto item = makeText();
    item->setAlignmentMode("right");
    EXPECT_EQ(item->textLayer()->alignmentMode(), "right");
    EXPECT_EQ(item->alignmentMode(), "right");
    // Alignment goes straight to the text layer: no attributes are made and no seek is sent, which
    // shows that no layout ran.
    EXPECT_FALSE(item->attributes());
    EXPECT_EQ(builder.count("seek"), 0);
    item->setBgColor(Qt::blue);
    // The background belongs to the content layer, not to the text layer inside it.
    EXPECT_EQ(item->contentLayer()->backgroundColor(), QColor(Qt::blue));
}

TEST(TextLayerItem, ACopyKeepsTheStyleAndTheMotionCodeWithoutAnAnimation) {
    // Nearly every setting is moved away from its default, so a property forgotten by copy() shows
    // up as a difference.
    auto item = makeText();
    item->setFrame(QRectF(50, 60, 1, 1));
    item->setTimeRange(media::TimeRange::make(media::Time::zero(), media::Time::makeWithSeconds(6, 600)));
    item->setColor(Qt::yellow);
    item->setScale(1.5);
    item->setRotateAngles(0.3);
    item->setCenter(QPointF(4, 5));
    item->setStrokeColor(Qt::black);
    item->setStrokeWidth(2);
    item->setIsItalicFont(true);
    item->setIsBoldFont(true);
    item->setHaveUnderLine(true);
    item->setAlignmentMode("left");
    item->setTextShadow(ZQAVTextShadow{Qt::black, QPointF(1, 1), 2});
    item->setBgRadius(3);
    item->setAnimationType(4);

    // Shared by both generations of copies. Each is compared with the first item, and a failed
    // ASSERT in here leaves the lambda only, not the test.
    const auto check = [&](const std::shared_ptr<ZQAVTextLayerItem>& copy) {
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, item);
        EXPECT_EQ(copy->text(), item->text());
        EXPECT_EQ(copy->fontSize(), item->fontSize());
        EXPECT_EQ(copy->startTime(), item->startTime());
        EXPECT_EQ(copy->frame(), item->frame());
        EXPECT_EQ(copy->timeRange(), item->timeRange());
        EXPECT_EQ(copy->color(), item->color());
        EXPECT_EQ(copy->scale(), 1.5);
        EXPECT_EQ(copy->rotateAngles(), 0.3);
        EXPECT_EQ(copy->center(), QPointF(4, 5));
        EXPECT_EQ(copy->strokeColor(), QColor(Qt::black));
        EXPECT_EQ(copy->strokeWidth(), 2);
        EXPECT_EQ(copy->fontName(), item->fontName());
        EXPECT_EQ(copy->font(), item->font());
        EXPECT_TRUE(copy->isItalicFont());
        EXPECT_TRUE(copy->isBoldFont());
        EXPECT_TRUE(copy->haveUnderLine());
        EXPECT_EQ(copy->alignmentMode(), "left");
        EXPECT_EQ(copy->textShadow(), item->textShadow());
        EXPECT_EQ(copy->bgRadius(), 3);
        EXPECT_EQ(copy->animationType(), 4);
        // The motion code is copied, but the animation built for the original by setAnimationType
        // is not.
        EXPECT_FALSE(copy->animation());
        EXPECT_NE(copy->contentLayer(), item->contentLayer());
    };
    auto copy = std::static_pointer_cast<ZQAVTextLayerItem>(item->copy());
    check(copy);
    // Copying the copy shows that nothing is lost or applied twice in the second generation.
    check(std::static_pointer_cast<ZQAVTextLayerItem>(copy->copy()));
}

TEST(TextLayerItem, ADecodedItemShowsTheSameTextAtTheEncodedOrigin) {
    auto item = makeText("Archived");
    item->setFrame(QRectF(70, 80, 1, 1));
    item->setColor(QColor(10, 200, 30));
    item->setAlignmentMode("right");
    item->setIsBoldFont(true);
    item->setScale(2);
    item->setStrokeWidth(1.5);
    item->setStrokeColor(Qt::red);
    item->setBgColor(Qt::blue);
    item->setCenter(QPointF(3, 3));
    item->setTextShadow(ZQAVTextShadow{});
    item->setBgRadius(2);
    // This stores the code without building an animation, so the one found on the decoded layer
    // below must come from decoding.
    item->updateAnimationType(2);

    auto decoded = stacktest::roundTrip<ZQAVTextLayerItem>(item);
    // The round trip answers null when archiving or reading fails, so the test stops here before
    // using the result.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->text(), "Archived");
    EXPECT_EQ(decoded->fontName(), "Helvetica");
    EXPECT_EQ(decoded->font().pointSize(), 40);
    EXPECT_EQ(decoded->color(), item->color());
    EXPECT_EQ(decoded->alignmentMode(), "right");
    EXPECT_TRUE(decoded->isBoldFont());
    EXPECT_EQ(decoded->scale(), 2);
    EXPECT_EQ(decoded->strokeWidth(), 1.5);
    EXPECT_EQ(decoded->strokeColor(), QColor(Qt::red));
    EXPECT_EQ(decoded->bgColor(), QColor(Qt::blue));
    // Both the origin (70, 80) and the size from the layout must come back, not the 1 by 1 set at
    // the start.
    EXPECT_EQ(decoded->frame(), item->frame());
    EXPECT_EQ(decoded->textLayer()->string(), "Archived");
    EXPECT_EQ(decoded->textLayer()->alignmentMode(), "right");
    EXPECT_EQ(decoded->animationType(), 2);
    EXPECT_TRUE(decoded->contentLayer()->animationForKey(ZQAVContentLayer::kAnimationKey));
    // Not archived.
    EXPECT_EQ(decoded->center(), QPointF(0, 0));
    EXPECT_FALSE(decoded->textShadow());
    EXPECT_EQ(decoded->bgRadius(), 0);
}

TEST(TextLayerItem, ADecodedItalicItemHasTheSlantedFaceAndTheSizeItWasSavedWith) {
    auto item = makeText("Slanted");
    item->setFrame(QRectF(20, 30, 1, 1));
    item->setIsItalicFont(true);
    // Makes sure the slant is really there, as two upright fonts would also compare equal below.
    // The expected value is about 0.445, well above the limit.
    ASSERT_GT(item->font().matrix().m21(), 0.3);

    auto decoded = stacktest::roundTrip<ZQAVTextLayerItem>(item);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->isItalicFont());
    EXPECT_EQ(decoded->font(), item->font()) << "the same slanted face";
    EXPECT_EQ(decoded->attributes(), item->attributes());
    // The frame size depends on the font's measurements, so a decoded item laid out with another
    // face or size would differ here.
    EXPECT_EQ(decoded->frame(), item->frame()) << "laid out as wide as before";
}

}  // namespace
