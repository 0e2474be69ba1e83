/*
 * Drives the overlay, filter, watermark-remover, video and photo timeline items through their
 * setters and reads the results back from the item, its copy or an attached content layer. Setters
 * that notify the builder are watched by a RecordingBuilder, which has to exist before the call
 * under test. The frame ratio, resource folder and cover folder are process-wide settings, so
 * scope objects or the photo fixture change them and put the old values back when a test ends.
 * Files come from shared fixtures or are drawn into temporary folders.
 */
#include "StackItemsTestSupport.h"

#include "TestSupport.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/ZQWatermarkRemoverItem.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"

namespace {

using stacktest::RecordingBuilder;

using stacktest::seconds;
using stacktest::range;

// ---- Layer item base (through the overlay, the simplest layer item) ----

TEST(BaseStackItem, AStartOfZeroBecomesAFiftiethAndTheLayerFollows) {
    auto item = ZQAVOverLayerItem::create("overlayVignette", seconds(1));
    auto layer = ZQAVContentLayer::create();
    item->setContentLayer(layer);
    // A start of exactly zero is stored as 30/600 s, which is 0.05 s, and the attached layer
    // receives that adjusted value as its begin time.
    item->setStartTime(media::Time::zero());
    EXPECT_EQ(item->startTime().value, 30);
    EXPECT_EQ(item->startTime().timescale, 600);
    EXPECT_DOUBLE_EQ(layer->beginTime(), 0.05);
    // The adjustment is for zero alone and is no lower bound: 0.01 s lies below 0.05 s and is
    // kept, and so is a negative start.
    item->setStartTime(seconds(0.01));
    EXPECT_EQ(item->startTime(), seconds(0.01));
    item->setStartTime(seconds(-1));
    EXPECT_EQ(item->startTime(), seconds(-1));
    item->setTimeRange(range(0, 6));
    EXPECT_EQ(layer->duration(), 6.0);
    item->setFrame(QRectF(1, 2, 30, 40));
    EXPECT_EQ(layer->frame(), QRectF(1, 2, 30, 40));
}

TEST(BaseStackItem, SettersBeforeALayerOnlyChangeTheItemAndTheTrackIDIsCopiedOnce) {
    auto item = ZQAVOverLayerItem::create("overlayVignette", seconds(1));
    item->setFrame(QRectF(5, 5, 10, 10));
    item->setStartTime(seconds(3));
    item->setTimeRange(range(0, 2));
    item->setTrackID(9);
    auto layer = ZQAVContentLayer::create();
    // Attaching a layer does not replay earlier setters: frame and begin time stay at the layer's
    // defaults, and only the track ID is handed over. Code that attaches late has to place the
    // layer itself.
    item->setContentLayer(layer);
    EXPECT_EQ(layer->frame(), QRectF());
    EXPECT_EQ(layer->beginTime(), 0.0);
    EXPECT_EQ(layer->trackID(), 9);
    // The track ID is passed on at the moment of attaching, so a later change stays on the item
    // and the layer keeps 9.
    item->setTrackID(10);
    EXPECT_EQ(layer->trackID(), 9);
}

TEST(BaseStackItem, MotionCodeRebuildsTheAnimationAndAsksForOneRedraw) {
    // The builder registers itself as the notice provider in its constructor, so it is made before
    // the setters whose notices are counted.
    RecordingBuilder builder;
    auto item = ZQAVOverLayerItem::create("overlayVignette", seconds(1));
    auto layer = ZQAVContentLayer::create();
    layer->setFrame(QRectF(0, 0, 100, 50));
    item->setContentLayer(layer);
    item->setAnimationType(2);
    EXPECT_EQ(builder.count("refreshUI"), 1);
    ASSERT_TRUE(item->animation());
    EXPECT_EQ(item->animation()->beginTime(), 0.0);  // the item's own copy
    // The item and the layer need separate animation objects: the item's begins at 0.0 while the
    // layer's carries kBeginTimeAtZero.
    EXPECT_EQ(layer->animationForKey("animation")->beginTime(), graphics::kBeginTimeAtZero);
    // Unlike setAnimationType, this stores the code only: the refresh count stays at 1 and the
    // layer still holds code 2.
    item->updateAnimationType(5);
    EXPECT_EQ(builder.count("refreshUI"), 1);
    EXPECT_EQ(item->animationType(), 5);
    EXPECT_EQ(layer->animationType(), 2);
    // Code 0 stands for no animation, and it clears both the item's animation and the one on the
    // layer.
    item->setAnimationType(0);
    EXPECT_FALSE(item->animation());
    EXPECT_FALSE(layer->animationForKey("animation"));
}

TEST(BaseStackItem, AnimationConfigIsMadeOnceAndFollowsTheRange) {
    auto item = ZQAVOverLayerItem::create("overlayVignette", seconds(1));
    item->setTimeRange(range(0, 3));
    // The config is first asked for after the range was set, so it has to pick up the 3 seconds
    // when it is made.
    auto config = item->animationConfig();
    EXPECT_EQ(config->layerDuration(), 3.0);
    item->setTimeRange(range(0, 7));
    // Comparing the pointers shows that the range change updated the existing config, so holders
    // of the old pointer see 7 seconds too.
    EXPECT_EQ(item->animationConfig(), config);
    EXPECT_EQ(config->layerDuration(), 7.0);
}

TEST(BezierPathPoints, OpenPathsAreClosedOnceAndPointsListed) {
    using namespace BezierPathPoints;
    // An empty path answers null, not an empty path object, so callers must test the result before
    // using it.
    EXPECT_FALSE(CGPath({}));
    const Path triangle{
        {ElementType::MoveTo, {{0, 0}}}, {ElementType::LineTo, {{1, 0}}}, {ElementType::LineTo, {{0, 1}}}};
    // Three elements without a closing one become four, with Close appended at the end.
    EXPECT_EQ(CGPath(triangle)->size(), 4);
    EXPECT_EQ(CGPath(triangle)->last().type, ElementType::Close);
    const Path closed{
        {ElementType::MoveTo, {{0, 0}}}, {ElementType::LineTo, {{1, 0}}}, {ElementType::Close, {}}};
    // A path that already ends in Close gets no second one.
    EXPECT_EQ(CGPath(closed)->size(), 3);
    // A single MoveTo has no outline to close and stays at one element.
    const Path lone{{ElementType::MoveTo, {{2, 2}}}};
    EXPECT_EQ(CGPath(lone)->size(), 1);
    const Path curve{{ElementType::MoveTo, {{0, 0}}}, {ElementType::CurveTo, {{1, 1}, {2, 2}, {3, 0}}}};
    // Control points are listed along with end points: one from the move and three from the curve
    // make four. A Close element carries no points, so it adds none.
    EXPECT_EQ(points(*CGPath(curve)), QList<QPointF>({{0, 0}, {1, 1}, {2, 2}, {3, 0}}));
}

// ---- Filter, overlay and watermark-remover items ----

TEST(FilterItem, LastsTheDefaultLayerDurationFromItsStart) {
    auto item = ZQAVFilterItem::create("Mono", 3, seconds(3));
    EXPECT_EQ(item->startTime(), seconds(3));
    // The start passed to create goes into startTime alone; the range begins at zero and takes its
    // length from the default settings.
    EXPECT_EQ(item->timeRange(),
              media::TimeRange::make(media::Time::zero(), ZQAVDefaultSettings::GetDefaultLayerDuration()));
    EXPECT_EQ(item->filterType(), 3);
    EXPECT_EQ(item->title(), "Mono");
    item->setTrackID(4);
    item->setTimeRange(range(0, 9));
    auto copy = std::static_pointer_cast<ZQAVFilterItem>(item->copy());
    EXPECT_EQ(copy->title(), "Mono");
    EXPECT_EQ(copy->filterType(), 3);
    EXPECT_EQ(copy->timeRange(), range(0, 9));
    // The range, title and filter type survive a copy, but the track ID 4 does not: the copy is
    // back at 0.
    EXPECT_EQ(copy->trackID(), 0);
}

TEST(OverLayerItem, PrefixTable) {
    // One row holds the ratio in force, the name passed in and the name the item should keep.
    struct Case {
        int64_t ratio;
        const char* given;
        const char* stored;
    };
    // 16:9 gives the prefix 169, and the other four ratios listed, 9:16 included, give 43. A
    // prefix already present is replaced, not stacked: "43overlayFilm" at 16:9 becomes
    // "169overlayFilm".
    const Case cases[] = {
        {ZQAVEditFrameRatio16_9, "overlayFilm", "169overlayFilm"},
        {ZQAVEditFrameRatio16_9, "169overlayFilm", "169overlayFilm"},
        {ZQAVEditFrameRatio16_9, "43overlayFilm", "169overlayFilm"},
        {ZQAVEditFrameRatio9_16, "overlayFilm", "43overlayFilm"},
        {ZQAVEditFrameRatio4_3, "169overlayFilm", "43overlayFilm"},
        {ZQAVEditFrameRatio1_1, "43overlayFilm", "43overlayFilm"},
        {ZQAVEditFrameRatioCustom, "overlayFilm", "43overlayFilm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // The ratio is read while the item is created, so the scope must be alive during that
        // call; it restores the old ratio after each row.
        stacktest::RatioScope ratio(c.ratio);
        EXPECT_EQ(ZQAVOverLayerItem::create(c.given, seconds(0))->sourceName(), c.stored);
    }
}

TEST(OverLayerItem, ACopyAfterARatioChangeSwapsThePrefix) {
    std::shared_ptr<ZQAVOverLayerItem> item;
    {
        // This scope closes before the next one opens, so the item outlives the 16:9 setting it
        // was named under.
        stacktest::RatioScope wide(ZQAVEditFrameRatio16_9);
        item = ZQAVOverLayerItem::create("overlayFilm", seconds(2));
        item->setTimeRange(range(0, 5));
        item->setFrame(QRectF(1, 1, 2, 2));
    }
    stacktest::RatioScope standard(ZQAVEditFrameRatio4_3);
    auto copy = std::static_pointer_cast<ZQAVOverLayerItem>(item->copy());
    // Copying works out the prefix again under the current ratio, so the stored "169overlayFilm"
    // turns into "43overlayFilm".
    EXPECT_EQ(copy->sourceName(), "43overlayFilm");
    EXPECT_EQ(copy->startTime(), seconds(2));
    EXPECT_EQ(copy->timeRange(), range(0, 5));
    // The start and range are carried over, but the frame set above is not.
    EXPECT_EQ(copy->frame(), QRectF());
}

TEST(WatermarkRemoverItem, KeepsItsRegionAndHasNoRange) {
    auto item = ZQWatermarkRemoverItem::create(QRectF(10, 20, 30, 40), 1.5, seconds(2));
    EXPECT_EQ(item->watermarkFrame(), QRectF(10, 20, 30, 40));
    EXPECT_EQ(item->watermarkScale(), 1.5);
    EXPECT_EQ(item->startTime(), seconds(2));
    EXPECT_EQ(item->timeRange().duration, media::Time::zero());
    // This item answers null to copy(), so code that copies stack items in general must allow for
    // it.
    EXPECT_FALSE(item->copy());
}

// ---- Picture-in-picture video item ----

TEST(VideoStackItem, TheFirstFrameSizesTheWindow) {
    struct Case {
        const char* fixture;
        QRectF frame;
    };
    // The longer side becomes 280 and the other keeps the proportion: a 9:16 picture gets 280 * 9
    // / 16 = 157.5 for its width.
    const Case cases[] = {{"clip_av.mp4", {12, 12, 280, 210}}, {"clip_portrait.mp4", {12, 12, 157.5, 280}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        auto item = ZQAVVideoStackItem::create(QUrl::fromLocalFile(testsupport::fixture(c.fixture)),
                                               range(0, 1), seconds(1));
        const QRectF frame = item->frame();
        // The sides are scaled values and get a small tolerance, while the corner must be exactly
        // (12, 12).
        EXPECT_NEAR(frame.width(), c.frame.width(), 0.01);
        EXPECT_NEAR(frame.height(), c.frame.height(), 0.01);
        EXPECT_EQ(frame.topLeft(), QPointF(12, 12));
        EXPECT_EQ(item->speed(), 1.0);
        EXPECT_EQ(item->volume(), 1.0);
    }
    auto sound = ZQAVVideoStackItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")),
                                            range(0, 1), seconds(0));
    EXPECT_TRUE(sound->containAudio());
    EXPECT_TRUE(sound->assetThumb());
    auto silent = ZQAVVideoStackItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_noaudio.mp4")),
                                             range(0, 1), seconds(0));
    EXPECT_FALSE(silent->containAudio());
    // A file that yields no picture still produces an item, with the fallback size of 180 by 100
    // at the usual corner.
    auto broken = ZQAVVideoStackItem::create(QUrl::fromLocalFile(testsupport::fixture("text.mp4")),
                                             range(0, 1), seconds(0));
    EXPECT_EQ(broken->frame(), QRectF(12, 12, 180, 100));
    EXPECT_EQ(ZQAVVideoStackItem::initialFrame(QSizeF(500, 500)), QRectF(12, 12, 280, 280));
}

TEST(VideoStackItem, NoticesArriveBeforeOrAfterStoringAsEachSetterSays) {
    RecordingBuilder builder;
    auto item = ZQAVVideoStackItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")),
                                           range(0, 1), seconds(1));
    std::vector<double> seen;
    // The hook runs inside the setter that sends the notice, so it reads the item in whatever
    // state it has at that moment.
    builder.onNotice = [&](const stacktest::Notice& notice) {
        if (notice.name == "fadeIn") seen.push_back(item->fadeIn());
        if (notice.name == "volume") seen.push_back(item->volume());
        if (notice.name == "speed") seen.push_back(item->speed());
    };
    item->setFadeIn(1.5);
    item->setVolume(0.4);
    item->setSpeed(2.0);
    // Fade-in and speed are announced before they are stored, so the old 0.0 and 1.0 are seen;
    // volume is stored first, so the new 0.4 is seen. Swapping the two steps in a setter changes
    // this list.
    EXPECT_EQ(seen, (std::vector<double>{0.0, 0.4, 1.0}));

    // Earlier notices are dropped so that the count below covers muting alone.
    builder.notices.clear();
    item->setMuted(true);
    EXPECT_EQ(item->volume(), 0.0);
    EXPECT_EQ(builder.count("volume"), 1);
    item->setVolume(0.7);
    item->setMuted(false);
    // Unmuting sets full volume. Neither the 0.4 from before muting nor the 0.7 set in between
    // comes back.
    EXPECT_EQ(item->volume(), 1.0);
}

TEST(VideoStackItem, StartZeroGivesTheItemAFiftiethButTheLayerZero) {
    auto item = ZQAVVideoStackItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")),
                                           range(0, 1), seconds(1));
    auto layer = ZQAVContentLayer::create();
    item->setContentLayer(layer);
    // The item stores 30/600 s just as the overlay does, but here the layer gets the plain zero,
    // so the two values differ on purpose.
    item->setStartTime(media::Time::zero());
    EXPECT_EQ(item->startTime().value, 30);
    EXPECT_EQ(layer->beginTime(), 0.0);
}

TEST(VideoStackItem, ACopyKeepsTheSoundSettingsAndMask) {
    stacktest::ResourceScope resources;
    resources.addImage("maskHeart", QSize(8, 8));
    const QUrl url = QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"));
    auto item = ZQAVVideoStackItem::create(url, range(0.5, 1), seconds(2));
    item->setVolume(0.4);
    item->setFadeIn(0.3);
    item->setFadeOut(0.2);
    item->setFrame(QRectF(40, 40, 100, 80));
    // No layer is attached yet, so at this point the name is the only thing the copy can take
    // over.
    item->setMaskImageName("maskHeart");
    auto copy = std::static_pointer_cast<ZQAVVideoStackItem>(item->copy());
    EXPECT_EQ(copy->volume(), 0.4);
    EXPECT_FALSE(copy->muted());
    EXPECT_EQ(copy->fadeIn(), 0.3);
    EXPECT_EQ(copy->fadeOut(), 0.2);
    EXPECT_EQ(copy->frame(), QRectF(40, 40, 100, 80));
    EXPECT_EQ(copy->maskImageName(), "maskHeart");
    EXPECT_EQ(copy->timeRange(), range(0.5, 1));
    // A copy comes without a content layer; whoever uses it has to attach one.
    EXPECT_FALSE(copy->contentLayer());

    item->setMuted(true);
    // A second copy, made while muted, shows that the flag and the zero volume travel together.
    auto muted = std::static_pointer_cast<ZQAVVideoStackItem>(item->copy());
    EXPECT_TRUE(muted->muted());
    EXPECT_EQ(muted->volume(), 0.0);

    auto layer = ZQAVContentLayer::create();
    layer->setFrame(QRectF(0, 0, 100, 80));
    item->setContentLayer(layer);
    // The same name is set again now that there is a layer to receive the mask.
    item->setMaskImageName("maskHeart");
    EXPECT_TRUE(layer->mask());
}

// ---- Photo layer item ----

class PhotoLayerItemTest : public ::testing::Test {
  protected:
    // The cover folder is a global setting, so the old path is kept for TearDown and covers made
    // here land in a temporary folder.
    void SetUp() override {
        savedCovers_ = ZQAVCommonUtil::imageTempPath();
        ZQAVCommonUtil::setImageTempPath(covers_.path());
    }
    void TearDown() override { ZQAVCommonUtil::setImageTempPath(savedCovers_); }
    // A picture file with a cover of the same size in the cover folder.
    QString pictureWithCover(const QString& name, QSize size) {
        // The picture is green by default and its cover is blue, so one pixel tells a test which
        // of the two files was loaded.
        const QString path = stacktest::writePicture(files_.path(), name, size);
        QImage cover(size, QImage::Format_RGB32);
        cover.fill(Qt::blue);
        // A fatal ASSERT cannot be used in a function that returns a value, hence EXPECT.
        EXPECT_TRUE(cover.save(ZQAVCommonUtil::coverPathForFile(path), "JPG"));
        return path;
    }
    QTemporaryDir covers_, files_;
    QString savedCovers_;
};

TEST_F(PhotoLayerItemTest, ThePictureSizesTheLayerWithItsLongerSide280) {
    struct Case {
        QSize size;
        QRectF frame;
    };
    // For 4000 by 3000 the factor is 280 / 4000 = 0.07, which gives 210 for the height; 300 by 400
    // uses 0.7 and gets 210 for the width.
    const Case cases[] = {{{4000, 3000}, {12, 12, 280, 210}},
                          {{300, 400}, {12, 12, 210, 280}},
                          {{500, 500}, {12, 12, 280, 280}}};
    int n = 0;
    for (const auto& c : cases) {
        // Each row writes a file of its own name, so no row can pick up the picture or cover of an
        // earlier one.
        const QString path = pictureWithCover(QStringLiteral("p%1.png").arg(n++), c.size);
        auto item = ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(path), seconds(1));
        EXPECT_EQ(item->frame(), c.frame);
        EXPECT_TRUE(item->imageName().isNull());
        const QColor cover = item->imageRef().pixelColor(0, 0);  // the cover (a JPEG: nearly blue)
        EXPECT_GT(cover.blue(), 240);
        EXPECT_LT(cover.green(), 15);
        EXPECT_EQ(item->timeRange(), media::TimeRange::make(media::Time::zero(),
                                                            ZQAVDefaultSettings::GetDefaultLayerDuration()));
    }
}

TEST_F(PhotoLayerItemTest, WithoutACoverTheFileItselfOrAFallbackSizeIsUsed) {
    const QString path = stacktest::writePicture(files_.path(), "nocover.png", QSize(100, 50));
    // With no cover the size comes from the picture: 280 / 100 = 2.8, and 50 * 2.8 = 140.
    EXPECT_EQ(ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(path), seconds(1))->frame(),
              QRectF(12, 12, 280, 140));
    // A missing file still gives an item, with a null image and the fallback size.
    auto nothing = ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(files_.path() + "/gone.png"), seconds(1));
    EXPECT_EQ(nothing->frame(), QRectF(12, 12, 180, 100));
    EXPECT_TRUE(nothing->imageRef().isNull());
}

TEST_F(PhotoLayerItemTest, NamedImagesAndCopiesCarryTheirOwnPicture) {
    stacktest::ResourceScope resources;
    resources.addImage("textBackground", QSize(300, 200));
    auto item = ZQAVPhotoLayerItem::createWithImageName("textBackground", seconds(1));
    EXPECT_EQ(item->imageName(), "textBackground");
    // The named image is 300 wide, so its height of 200 scales to about 186.67.
    EXPECT_EQ(item->frame(), QRectF(12, 12, 280, 280.0 * 200 / 300));
    item->setMaskImageName("someMask");  // no layer yet: stored only
    EXPECT_EQ(item->maskImageName(), "someMask");

    RecordingBuilder builder;
    item->setFrame(QRectF(1, 2, 3, 4));
    item->updateAnimationType(6);
    auto copy = std::static_pointer_cast<ZQAVPhotoLayerItem>(item->copy());
    EXPECT_EQ(copy->imageName(), "textBackground");
    EXPECT_EQ(copy->imageRef().size(), QSize(300, 200));
    EXPECT_EQ(copy->frame(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(copy->maskImageName(), "someMask");
    EXPECT_EQ(copy->animationType(), 6);
    // The frame change, the silent code update and the copy together ask for a single redraw.
    EXPECT_EQ(builder.count("refreshUI"), 1);

    const QString path = pictureWithCover("file.png", QSize(40, 20));
    auto fromFile = ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(path), seconds(1));
    auto fileCopy = std::static_pointer_cast<ZQAVPhotoLayerItem>(fromFile->copy());
    // Copying loads the picture again from its own path, so the copy is green where the original
    // showed the blue cover. PNG is lossless, which allows an exact comparison.
    EXPECT_EQ(fileCopy->imageRef().pixelColor(0, 0), QColor(Qt::green));  // the file, not the cover
}

TEST_F(PhotoLayerItemTest, AnimatedFilesGetTheirFrameAnimation) {
    auto gif =
        ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(testsupport::fixture("animated.gif")), seconds(1));
    auto still =
        ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(testsupport::fixture("picture.png")), seconds(1));
    // The frame animation is looked up on the content layer, so each item gets a layer of its own
    // before setupGIF runs.
    for (const auto& item : {gif, still}) item->setContentLayer(ZQAVContentLayer::create());
    gif->setupGIF();
    still->setupGIF();
    EXPECT_TRUE(gif->contentLayer()->animationForKey(ZQAVPhotoLayerItem::kGifAnimationKey));
    // For a still picture setupGIF adds nothing, under this key or another.
    EXPECT_TRUE(still->contentLayer()->animationKeys().isEmpty());
}

}  // namespace
