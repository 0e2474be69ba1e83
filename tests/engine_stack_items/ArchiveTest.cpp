// Archive round trips of every item class of the stack items, and decoding of archives that lack keys.
#include "StackItemsTestSupport.h"

#include "TestSupport.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVLayerAnimationConfig.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/ZQWatermarkRemoverItem.h"

namespace {

using stacktest::seconds;
using stacktest::range;

// An archive holding one object of class `className` with only the given fields.
class BareObject : public core::Codable {
  public:
    BareObject(QString name, QVariantMap fields) : name_(std::move(name)), fields_(std::move(fields)) {}
    // The archive carries the given name, so decoding builds the real class from these fields and
    // not another BareObject.
    QString archivedClassName() const override { return name_; }
    void encode(core::KeyedArchiver& coder) const override {
        // Values go in as objects, numbers included, so a test can store a type the item itself
        // would not write, such as a real where a code is expected.
        for (auto it = fields_.begin(); it != fields_.end(); ++it) coder.encodeObject(it.value(), it.key());
    }

  private:
    QString name_;
    QVariantMap fields_;
};

template <class T>
std::shared_ptr<T> decodeBare(const QString& className, const QVariantMap& fields) {
    // The class name must be the one T is registered under, since the decoder picks the class by
    // that name and the result is then taken as a T.
    return stacktest::roundTrip<T>(std::make_shared<BareObject>(className, fields));
}

// The second half decodes an archive holding nothing but the filter code, so the missing title,
// times and track must not stop the item from loading.
TEST(StackItemArchive, FilterItemKeepsItsFieldsAndReadsRealCodes) {
    auto item = ZQAVFilterItem::create("GL", 101, seconds(3));
    item->setTrackID(5);
    auto decoded = stacktest::roundTrip<ZQAVFilterItem>(item);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->filterType(), 101);
    EXPECT_EQ(decoded->title(), "GL");
    EXPECT_EQ(decoded->startTime(), seconds(3));
    EXPECT_EQ(decoded->timeRange(), item->timeRange());
    EXPECT_EQ(decoded->trackID(), 5);
    // A code stored as a real is cut to an integer.
    EXPECT_EQ(
        decodeBare<ZQAVFilterItem>("ZQAVFilterItem", {{"avitem.property.filterType", 12.7}})->filterType(),
        12);
}

TEST(StackItemArchive, OverlayItemKeepsItsNameFrameAndMotion) {
    auto item = ZQAVOverLayerItem::create("overlayVignette", seconds(2));
    item->setFrame(QRectF(1, 2, 3, 4));
    item->updateAnimationType(7);
    auto decoded = stacktest::roundTrip<ZQAVOverLayerItem>(item);
    ASSERT_TRUE(decoded);
    // Compared with the original item and not with the literal, so the test does not depend on how
    // create stores the name.
    EXPECT_EQ(decoded->sourceName(), item->sourceName());
    EXPECT_EQ(decoded->frame(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(decoded->animationType(), 7);
    // The layer is not part of what decoding restores, so a decoded item has none until one is
    // made for it.
    EXPECT_FALSE(decoded->contentLayer());

    // With no keys at all the item still decodes, with an empty frame and animation type 0.
    auto bare = decodeBare<ZQAVOverLayerItem>("ZQAVOverLayerItem", {});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->frame(), QRectF());
    EXPECT_EQ(bare->animationType(), 0);
}

TEST(StackItemArchive, WatermarkRemoverAndAnimationConfig) {
    auto item = ZQWatermarkRemoverItem::create(QRectF(1, 1, 2, 2), 2, seconds(4));
    auto decoded = stacktest::roundTrip<ZQWatermarkRemoverItem>(item);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->startTime(), seconds(4));

    auto config = ZQAVLayerAnimationConfig::create();
    // Sets a value other than the default, so that the 0.0 read back shows it was left out of the
    // archive.
    config->setLayerDuration(5);
    auto decodedConfig = stacktest::roundTrip<ZQAVLayerAnimationConfig>(config);
    ASSERT_TRUE(decodedConfig);
    EXPECT_EQ(decodedConfig->layerDuration(), 0.0);  // the archive form is empty
}

TEST(StackItemArchive, VideoStackItemKeepsItsSoundAndMask) {
    auto item = ZQAVVideoStackItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")),
                                           range(0.5, 1), seconds(2));
    // This level is hidden by the mute set below: the decoded item answers 0.0, not 0.25, while
    // the fades come back unchanged.
    item->setVolume(0.25);
    item->setFadeIn(0.5);
    item->setFadeOut(0.75);
    item->setMuted(true);
    item->setMaskImageName("maskStar");
    item->setFrame(QRectF(3, 4, 50, 60));
    auto decoded = stacktest::roundTrip<ZQAVVideoStackItem>(item);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->volume(), 0.0);
    EXPECT_TRUE(decoded->muted());
    EXPECT_EQ(decoded->fadeIn(), 0.5);
    EXPECT_EQ(decoded->fadeOut(), 0.75);
    // No speed was set on the item, so this is the default passing through the archive unchanged.
    EXPECT_EQ(decoded->speed(), 1.0);
    EXPECT_TRUE(decoded->containAudio());
    EXPECT_EQ(decoded->maskImageName(), "maskStar");
    EXPECT_EQ(decoded->frame(), QRectF(3, 4, 50, 60));
    EXPECT_EQ(decoded->timeRange(), range(0.5, 1));
    EXPECT_TRUE(decoded->assetThumb());
    // The decoded item has a thumb object of its own and does not share the one held by the
    // original.
    EXPECT_NE(decoded->assetThumb(), item->assetThumb());
    EXPECT_FALSE(decoded->contentLayer());

    // A damaged speed would give a clip of endless length.
    auto bare = decodeBare<ZQAVVideoStackItem>("ZQAVVideoStackItem", {{"avitem.property.speed", 0.0}});
    // The stored 0.0 is replaced by 1.0, and the item loads although its address, range and sound
    // keys are missing.
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->speed(), 1.0);
}

TEST(StackItemArchive, PhotoLayerItemReloadsItsPictureFromTheFileOrName) {
    // The scope has to live until the last decode, because a decoded item loads its picture again
    // from these folders.
    stacktest::ResourceScope resources;
    // 20 x 10 here and 8 x 6 for the file below: the differing sizes show which source a decoded
    // picture came from.
    resources.addImage("sticker", QSize(20, 10));
    auto named = ZQAVPhotoLayerItem::createWithImageName("sticker", seconds(1));
    named->setMaskImageName("maskStar");
    auto decodedNamed = stacktest::roundTrip<ZQAVPhotoLayerItem>(named);
    ASSERT_TRUE(decodedNamed);
    EXPECT_EQ(decodedNamed->imageName(), "sticker");
    EXPECT_EQ(decodedNamed->maskImageName(), "maskStar");
    // The size proves that the pixels were found again through the name, not just that the name
    // was kept.
    EXPECT_EQ(decodedNamed->imageRef().size(), QSize(20, 10));
    EXPECT_EQ(decodedNamed->frame(), named->frame());

    const QString path = stacktest::writePicture(resources.path(), "file.png", QSize(8, 6));
    auto fromFile = ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(path), seconds(1));
    auto decodedFile = stacktest::roundTrip<ZQAVPhotoLayerItem>(fromFile);
    ASSERT_TRUE(decodedFile);
    // isNull is stricter than isEmpty: an item made from a file must have no name at all, and an
    // empty but non-null string would fail.
    EXPECT_TRUE(decodedFile->imageName().isNull());
    EXPECT_EQ(decodedFile->imageRef().size(), QSize(8, 6));

    // A name from a project never reaches outside the resource folders.
    auto escaped = decodeBare<ZQAVPhotoLayerItem>("ZQAVPhotoLayerItem",
                                                  {{"avitem.property.imageName", "../images/sticker"}});
    // Only the picture is refused. The item itself still decodes, so a bad name does not lose it.
    ASSERT_TRUE(escaped);
    EXPECT_TRUE(escaped->imageRef().isNull());
}

TEST(StackItemArchive, TextTemplateKeepsTitleBackgroundAndTexts) {
    stacktest::ResourceScope resources;
    resources.addImage("bg", QSize(30, 20));
    // The template writes a line break as the two characters /n, which become a real one when the
    // entry is read, so "One/nTwo" is expected as two lines below.
    auto entry = ZQAVTextItem::createWithDictionary(
        {{"x", 10}, {"y", 20}, {"fontSize", 30}, {"textHexColor", "0x00FF00"}, {"defaultText", "One/nTwo"}});
    // The same entry goes in twice, so the checks on index 1 show that a repeated text is neither
    // dropped nor merged.
    auto item = ZQAVRichTextItem::create("Template", "bg", {entry, entry}, seconds(3));
    auto decoded = stacktest::roundTrip<ZQAVRichTextItem>(item);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->title(), "Template");
    EXPECT_EQ(decoded->startTime(), seconds(3));
    ASSERT_TRUE(decoded->photoLayer());
    EXPECT_EQ(decoded->photoLayer()->imageName(), "bg");
    // Has to be an ASSERT: the lines below index the second text and would read past the end of a
    // shorter list.
    ASSERT_EQ(decoded->textArray().size(), 2);
    EXPECT_EQ(decoded->textArray()[1]->text(), "One\nTwo");
    // The hex digits are red, green and blue in that order: 00, FF, 00 is pure green.
    EXPECT_EQ(decoded->textArray()[1]->color(), QColor(Qt::green));
    EXPECT_EQ(decoded->textArray()[1]->frame(), item->textArray()[1]->frame());

    auto decodedEntry = stacktest::roundTrip<ZQAVTextItem>(entry);
    ASSERT_TRUE(decodedEntry);
    // Position and font size are converted before comparing, so the test does not fix which number
    // type the archive gives back.
    EXPECT_EQ(decodedEntry->x().toInt(), 10);
    EXPECT_EQ(decodedEntry->fontSize().toDouble(), 30);
    EXPECT_EQ(decodedEntry->defaultText(), "One\nTwo");
    // The colour stays the text it was given in the entry; only the text item made from it holds a
    // QColor.
    EXPECT_EQ(decodedEntry->textHexColor(), "0x00FF00");
}

TEST(StackItemArchive, TheSharedRegistryKnowsEveryClass) {
    // Decoding looks a class up by its archived name, so a class missing from the registry could
    // not be rebuilt from a saved project. Nothing is registered here: the shared registry must
    // already hold these names.
    for (const char* name : {"ZQAVFilterItem", "ZQAVOverLayerItem", "ZQWatermarkRemoverItem",
                             "ZQAVVideoStackItem", "ZQAVPhotoLayerItem", "ZQAVTextLayerItem",
                             "ZQAVRichTextItem", "ZQAVTextItem", "ZQAVLayerAnimationConfig"})
        EXPECT_TRUE(core::ArchiveClassRegistry::shared().factory(name)) << name;
}

}  // namespace
