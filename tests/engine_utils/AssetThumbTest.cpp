/*
 * Runs ZQAssetThumb on short video fixtures and checks which frames it returns, at what size and
 * when. Batch requests deliver images to a callback later, so those tests collect the results and
 * poll with waitUntil, while the synchronous calls are judged by what they return. Frames are
 * recognised by the grey level painted into them. The edit frame ratio is static state outside the
 * thumb objects, so the test that changes it also sets it back.
 */
#include "TestSupport.h"
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/ZQAssetThumb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The fixtures paint frame n's top-left 32 x 32 block in grey 255 * 3 * n / 219; `block` is where that
// block lies in the picture.
int frameNumber(const QImage& image, const QRect& block) {
    // The average evens out compression noise, then the formula undoes the painting. Frame 30 is
    // painted 255 * 90 / 219 = 104.8; a mean of 105 gives 105 * 219 / 765 = 30.06, rounded to 30.
    // Neighbouring frames are only about 3.5 levels apart, so a mean off by more than 1.75 yields
    // the wrong number.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int n = 0;
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            sum += (qRed(p) + qGreen(p) + qBlue(p)) / 3.0;
            ++n;
        }
    return int(std::lround(sum / n * 219.0 / (255.0 * 3.0)));
}

media::Time seconds(double s) {
    return media::Time::makeWithSeconds(s, 600);
}

TEST(ZQAssetThumb, BatchThumbnailsFitInsideTheStripSizeAndShowTheExactFrames) {
    auto thumb = ZQAssetThumb::create(media::Asset::forUrl(testsupport::fixture("clip_av.mp4")));
    std::vector<QImage> images;
    thumb->getThunbAtTimeLists({seconds(0.5), seconds(1.0), seconds(1.5)},
                               [&](const QImage& image) { images.push_back(image); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return images.size() == 3; }, 20000));
    // The clip shows 30 frames a second, so 0.5 s is frame 15.
    const int expectedFrames[] = {15, 30, 45};
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].size(), QSize(133, 100));  // 320 x 240 fitted inside 150 x 100
        // The painted block shrinks with the picture to about 13 x 13, so pixels 3 to 9 stay clear
        // of its blurred edge.
        EXPECT_EQ(frameNumber(images[i], QRect(3, 3, 7, 7)), expectedFrames[i]);
    }
}

TEST(ZQAssetThumb, RotatedRecordingsComeOutUpright) {
    auto thumb = ZQAssetThumb::create(media::Asset::forUrl(testsupport::fixture("clip_rotated90.mp4")));
    std::vector<QImage> images;
    thumb->getThunbAtTimeLists({seconds(0.2)}, [&](const QImage& image) { images.push_back(image); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return images.size() == 1; }, 20000));
    EXPECT_EQ(images[0].size(),
              QSize(56, 100));  // 320 x 180 turned a quarter: 180 x 320 fitted inside 150 x 100
    EXPECT_EQ(thumb->getGeneratorCGImageAtTime(seconds(0.2)).size(), QSize(180, 320));
}

TEST(ZQAssetThumb, FailedTimesAreLeftOutOfTheBatch) {
    auto thumb = ZQAssetThumb::create(media::Asset::forUrl(testsupport::fixture("clip_av.mp4")));
    std::vector<int> frames;
    // The invalid time must neither end the batch nor produce an image: four of the five requests
    // arrive, in the order asked.
    thumb->getThunbAtTimeLists(
        {seconds(0.1), media::Time::invalid(), seconds(0.4), seconds(0.7), seconds(1.0)},
        [&](const QImage& image) { frames.push_back(frameNumber(image, QRect(3, 3, 7, 7))); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return frames.size() == 4; }, 20000));
    // The condition never holds, so this waits out its full time and gives an unwanted fifth
    // callback the chance to arrive.
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(frames, (std::vector<int>{3, 12, 21, 30}));

    // A file that is no media delivers nothing at all.
    auto broken = ZQAssetThumb::create(media::Asset::forUrl(testsupport::fixture("text.mp4")));
    int calls = 0;
    broken->getThunbAtTimeLists({seconds(0), seconds(0.5)}, [&](const QImage&) { ++calls; });
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(broken->getGeneratorCGImageAtTime(seconds(0)).isNull());
    EXPECT_TRUE(broken->getThumbAtTime(seconds(0)).isNull());
}

TEST(ZQAssetThumb, NothingArrivesAfterCancelAndLaterBatchesStillWork) {
    auto thumb = ZQAssetThumb::create(media::Asset::forUrl(testsupport::fixture("clip_av.mp4")));
    int cancelledCalls = 0;
    QList<media::Time> times;
    for (int i = 0; i < 20; ++i) times.append(seconds(i * 0.1));
    thumb->getThunbAtTimeLists(times, [&](const QImage&) { ++cancelledCalls; });
    // Cancelling directly after the request means that zero calls also requires no image to be
    // delivered from inside the request itself.
    thumb->cancelLoadingImage();
    testsupport::waitUntil([] { return false; }, 500);
    EXPECT_EQ(cancelledCalls, 0);

    int laterCalls = 0;
    thumb->getThunbAtTimeLists({seconds(0.3)}, [&](const QImage&) { ++laterCalls; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return laterCalls == 1; }, 20000));
}

TEST(ZQAssetThumb, SynchronousFormsUseTheirOwnSizes) {
    auto thumb = ZQAssetThumb::create(media::Asset::forUrl(testsupport::fixture("clip_av.mp4")));
    // getThumbAtTime takes no size and uses the one left by an earlier call, so the checks below
    // depend on their order.
    const QImage full = thumb->getGeneratorCGImageAtTime(seconds(1.0));
    EXPECT_EQ(full.size(), QSize(320, 240));
    EXPECT_EQ(frameNumber(full, QRect(4, 4, 24, 24)), 30);
    EXPECT_EQ(thumb->getThumbAtTime(seconds(1.0)).size(), QSize(320, 240));  // the size set last: full

    EXPECT_EQ(thumb->getGeneratorCGImageAtTimeWithMaxSize(seconds(1.0), QSizeF(100, 100)).size(),
              QSize(100, 75));
    EXPECT_EQ(thumb->getThumbAtTime(seconds(1.0)).size(), QSize(100, 75));
    // 80 x 60 is the fit inside 80 x 160, twice the size passed in; a 40 x 80 box would give 40 x
    // 30.
    EXPECT_EQ(thumb->getThumbAtTimeNeedSize(seconds(1.0), QSizeF(40, 80)).size(), QSize(80, 60));

    ZQAVDefaultSettings::SetEditFrameRatioWithSize(ZQAVEditFrameRatioCustom, QSizeF(160, 90));
    // The height decides: 90 / 240 = 0.375 is less than 160 / 320, and 320 * 0.375 = 120.
    EXPECT_EQ(thumb->getGeneratorThumbAtTime(seconds(1.0)).size(), QSize(120, 90));
    ZQAVDefaultSettings::SetEditFrameRatioWithSize(ZQAVEditFrameRatio16_9, QSizeF(0, 0));  // as at launch
    EXPECT_EQ(thumb->getGeneratorThumbAtTime(seconds(1.0)).size(),
              QSize(320, 240));  // 640 x 360 fits it whole
    EXPECT_EQ(thumb->asset()->path(), testsupport::fixture("clip_av.mp4"));
}

TEST(ZQAssetThumb, EvenSpacingOverTheDuration) {
    auto thumb = ZQAssetThumb::create(media::Asset::forUrl(testsupport::fixture("clip_av.mp4")));
    thumb->setGeneratorScaleValue(0.5f, QSizeF(100, 100));
    // The clip lasts about 2 s, and 2 / 0.5 = 4.
    EXPECT_EQ(thumb->numberOfGeneratorThumb(), 4u);
    EXPECT_NEAR(thumb->generatorAverageTime().seconds(), 0.5, 0.01);
    thumb->setGeneratorScaleValue(5.0f, QSizeF(100, 100));
    // A 5 s step is longer than the clip, so the count drops to 0 and there is no spacing to
    // report.
    EXPECT_EQ(thumb->numberOfGeneratorThumb(), 0u);
    EXPECT_TRUE(thumb->generatorAverageTime().isInvalid());
}

}  // namespace
