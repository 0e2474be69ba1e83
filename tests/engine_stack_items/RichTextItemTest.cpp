/*
 * Checks the title template that joins an optional background picture with several text items.
 * Dictionary entries become text descriptions, and the template places them relative to the
 * background box or, without one, to a point a sixth into the render size, which follows the
 * current frame ratio. Later changes of start time and length go through the template, which
 * passes them on to the background and every text. Copying has to produce new parts, so that
 * editing a copy leaves the template alone.
 */
#include "StackItemsTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"

namespace {

using stacktest::RecordingBuilder;

using stacktest::seconds;

// Position values stay QVariants because the item stores them as given and converts them only when
// they are read.
std::shared_ptr<ZQAVTextItem> entry(QVariant x, QVariant y, double size, const QString& text,
                                    const QString& color = "0xFF0000") {
    return ZQAVTextItem::createWithDictionary(
        {{"x", x}, {"y", y}, {"fontSize", size}, {"textHexColor", color}, {"defaultText", text}});
}

TEST(TextItem, DictionaryEntriesBecomeFieldsAndSlashNBreaksLines) {
    auto item = entry(20, 10, 36, "Main/nTitle", "0x00FF00");
    EXPECT_EQ(item->x().toInt(), 20);
    EXPECT_EQ(item->y().toInt(), 10);
    EXPECT_EQ(item->fontSize().toDouble(), 36);
    EXPECT_EQ(item->textHexColor(), "0x00FF00");
    // The line break is written as a slash and an n, two ordinary characters, and replaced by a
    // real line feed when the entry is read.
    EXPECT_EQ(item->defaultText(), "Main\nTitle");
    // Null values are ignored instead of clearing the field, so an entry with gaps cannot wipe out
    // what was already set.
    item->setValueForKey(QVariant(), "defaultText");
    item->setValueForKey(QVariant(), "x");
    EXPECT_EQ(item->defaultText(), "Main\nTitle");
    EXPECT_EQ(item->x().toInt(), 20);
}

TEST(RichTextItem, WithoutABackgroundTextsArePlacedFromASixthOfTheRender) {
    stacktest::RatioScope wide(ZQAVEditFrameRatio16_9);  // 640 × 360
    // Qt tells a null string from an empty one; both have to mean "no background" here, or one of
    // them would lead to a search for a picture with no name.
    for (const QString& name : {QString(), QString("")}) {
        auto item = ZQAVRichTextItem::create("Simple", name, {entry(20, 10, 40, "Title")}, seconds(2));
        EXPECT_FALSE(item->photoLayer());
        ASSERT_EQ(item->textArray().size(), 1);
        const auto text = item->textArray().first();
        // The base point is a sixth of each side, 640 / 6 = 106.67 and 360 / 6 = 60, and the
        // entry's offset (20, 10) is added: 126.67 and 70.
        EXPECT_NEAR(text->frame().x(), 640.0 / 6 + 20, 1e-9);
        EXPECT_NEAR(text->frame().y(), 70, 1e-9);
        EXPECT_EQ(text->color(), QColor(Qt::red));
        EXPECT_EQ(text->fontSize(), 40);
        EXPECT_EQ(item->startTime(), seconds(2));
        EXPECT_EQ(item->title(), "Simple");
    }
}

TEST(RichTextItem, OffsetsScaleWithTheRenderWidthButFontSizesDoNot) {
    stacktest::RatioScope tall(ZQAVEditFrameRatio9_16);  // 360 × 640, k = 0.5625
    auto item =
        ZQAVRichTextItem::create("Tall", "", {entry(100, 0, 30, "A"), entry(20.9, 0, 30, "B")}, seconds(0));
    const auto texts = item->textArray();
    ASSERT_EQ(texts.size(), 2);
    // The base is 360 / 6 = 60 and the offset 100 × 0.5625 = 56.25, where 0.5625 is the render
    // width 360 over the reference width 640.
    EXPECT_NEAR(texts[0]->frame().x() - 60, 56.25, 1e-9);
    // The offset is cut to a whole number before scaling: 20.9 becomes 20 and gives 11.25, where
    // scaling first would give 11.76.
    EXPECT_NEAR(texts[1]->frame().x() - 60, 20 * 0.5625, 1e-9);  // the whole-number part of the offset
    EXPECT_EQ(texts[0]->fontSize(), 30);
    EXPECT_EQ(item->startTime(), media::Time::zero());  // the constructor stores the start as given
}

TEST(RichTextItem, TheBackgroundIsTwoThirdsOfTheWidthAndCentred) {
    stacktest::RatioScope wide(ZQAVEditFrameRatio16_9);
    stacktest::ResourceScope resources;
    resources.addImage("bg", QSize(300, 200));
    auto item = ZQAVRichTextItem::create("Boxed", "bg", {entry(10, 5, 20, "x")}, seconds(1));
    ASSERT_TRUE(item->photoLayer());
    const QRectF rect = item->photoLayer()->frame();
    // The width is 640 × 2 / 3 = 426.67 and the height follows the 300 × 200 picture, 426.67 × 200
    // / 300 = 284.44. Centring leaves (640 − 426.67) / 2 = 106.67 at the side and (360 − 284.44) /
    // 2 = 37.78 above.
    EXPECT_NEAR(rect.x(), 106.67, 0.01);
    EXPECT_NEAR(rect.y(), 37.78, 0.01);
    EXPECT_NEAR(rect.width(), 426.67, 0.01);
    EXPECT_NEAR(rect.height(), 284.44, 0.01);
    // With a background the text offsets count from the corner of its box, not from a sixth of the
    // render; at 640 wide the scale is 1, so 10 stays 10.
    EXPECT_NEAR(item->textArray().first()->frame().x(), rect.x() + 10, 1e-9);

    // A background whose picture is missing is sized as if it had the render's aspect, never by zero.
    auto missing = ZQAVRichTextItem::create("Boxed", "noSuchImage", {}, seconds(1));
    ASSERT_TRUE(missing->photoLayer());
    const QRectF fallback = missing->photoLayer()->frame();
    EXPECT_NEAR(fallback.width(), 640.0 * 2 / 3, 1e-9);
    // The height is 426.67 × 360 / 640 = 240. Taking the aspect from the absent picture would mean
    // dividing by its zero width.
    EXPECT_NEAR(fallback.height(), 240, 1e-9);
    EXPECT_NEAR(fallback.x(), 640.0 / 6, 1e-9);
    EXPECT_NEAR(fallback.y(), 60, 1e-9);
}

TEST(RichTextItem, MovingAndRetimingReachEveryLayer) {
    stacktest::ResourceScope resources;
    resources.addImage("bg", QSize(30, 20));
    auto item =
        ZQAVRichTextItem::create("T", "bg", {entry(0, 0, 20, "a"), entry(0, 40, 20, "b")}, seconds(1));
    // The background gets a content layer by hand here so that the begin time and length passed on
    // to it can be read back.
    item->photoLayer()->setContentLayer(ZQAVContentLayer::create());
    const auto defaultRange = item->textArray().first()->timeRange();

    item->setStartTime(media::Time::zero());
    // A start of zero is raised to 30 units, which is 0.05 s at 600 units per second, and the
    // background, the texts and their content layers must all receive this raised value.
    EXPECT_EQ(item->startTime().value, 30);
    EXPECT_EQ(item->photoLayer()->startTime().value, 30);
    EXPECT_DOUBLE_EQ(item->photoLayer()->contentLayer()->beginTime(), 0.05);
    for (const auto& text : item->textArray()) {
        EXPECT_EQ(text->startTime().value, 30);
        EXPECT_DOUBLE_EQ(text->contentLayer()->beginTime(), 0.05);
    }

    // The new length reaches the content layers, which decide how long things show, while each
    // text item's own time range stays as it was. Code that needs the shown length must not read
    // it from the text items.
    item->setTimeRange(media::TimeRange::make(media::Time::zero(), seconds(6)));
    EXPECT_EQ(item->photoLayer()->contentLayer()->duration(), 6.0);
    for (const auto& text : item->textArray()) {
        EXPECT_EQ(text->contentLayer()->duration(), 6.0);
        EXPECT_EQ(text->timeRange(), defaultRange);
    }

    // The builder is not passed to anything, so it has to exist before the removal to record it.
    // The three removals are the background and the two texts.
    RecordingBuilder builder;
    item->removeFromSuperLayer();
    EXPECT_EQ(builder.removedLayers.size(), 3u);
}

TEST(RichTextItem, ACopyHoldsCopiesOfTheBackgroundAndTexts) {
    stacktest::ResourceScope resources;
    resources.addImage("bg", QSize(30, 20));
    auto item =
        ZQAVRichTextItem::create("T", "bg", {entry(0, 0, 20, "a"), entry(0, 40, 20, "b")}, seconds(0));
    item->setTimeRange(media::TimeRange::make(media::Time::zero(), seconds(8)));
    auto copy = std::static_pointer_cast<ZQAVRichTextItem>(item->copy());
    EXPECT_EQ(copy->title(), "T");
    EXPECT_EQ(copy->startTime().value, 30);  // a template at 0 s is copied at 0.05 s
    EXPECT_EQ(copy->timeRange(), item->timeRange());
    ASSERT_TRUE(copy->photoLayer());
    // The pointers must differ while frames and texts agree: a shared part would move in the
    // template whenever the copy is moved.
    EXPECT_NE(copy->photoLayer(), item->photoLayer());
    EXPECT_EQ(copy->photoLayer()->frame(), item->photoLayer()->frame());
    ASSERT_EQ(copy->textArray().size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copy->textArray()[i], item->textArray()[i]);
        EXPECT_EQ(copy->textArray()[i]->text(), item->textArray()[i]->text());
        EXPECT_EQ(copy->textArray()[i]->frame(), item->textArray()[i]->frame());
        // The parts keep their own times.
        EXPECT_EQ(copy->textArray()[i]->startTime(), item->textArray()[i]->startTime());
    }
}

}  // namespace
