// The thumbnail disk cache (hit, miss, unreadable file, recreated folder, cancel) and the box icons'
// memory cache.
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/ZQAssetThumb.h"
#include "app/project/AppSettings.h"
#include "app/timeline/BoxIconCache.h"
#include "app/timeline/ZQImageManger.h"
#include "platform/core/WorkerPool.h"
#include "platform/media/Asset.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

class ThumbnailCacheTest : public TimelineFixture {
  protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        source = testsupport::fixture("clip_av.mp4");
        thumb = ZQAssetThumb::create(media::Asset::forUrl(source));
    }
    // Asks for a frame and waits for the block (or for everything to settle when none comes).
    QImage request(float seconds, const std::shared_ptr<ZQAssetThumb>& generator) {
        QImage got;
        bool called = false;
        ZQImageManger::getImageFilePath(source, seconds, generator, [&](const QImage& image) {
            got = image;
            called = true;
        });
        waitFor([&] { return called; }, 5000);
        return got;
    }
    bool waitForFile(const QString& path) {
        return waitFor([&] { return !QImage(path).isNull(); });
    }
    QString source;
    std::shared_ptr<ZQAssetThumb> thumb;
};

TEST_F(ThumbnailCacheTest, AMissGeneratesStoresACoverCopyAndTheNextTenthIsAHit) {
    const QString file = ZQImageManger::cacheFilePath(source, 1.04f);
    EXPECT_TRUE(file.endsWith("/1.0.jpg"));
    EXPECT_TRUE(file.startsWith(AppSettings::pathForThumbDir()));
    const QImage first = request(1.04f, thumb);
    ASSERT_FALSE(first.isNull());
    EXPECT_LE(first.width(), 150);
    EXPECT_LE(first.height(), 100);
    ASSERT_TRUE(waitForFile(file));
    const QImage stored(file);
    EXPECT_EQ(stored.height(), 120);  // 320x240 source: covers 120 x 120
    EXPECT_NEAR(stored.width(), 160, 1);
    // 0.96 s prints "1.0" as well: served from the file, without the generator.
    const QImage second = request(0.96f, nullptr);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second.size(), stored.size());
}

TEST_F(ThumbnailCacheTest, AnUnreadableFileIsGeneratedAgainAndWrittenOver) {
    const QString file = ZQImageManger::cacheFilePath(source, 0.0f);
    EXPECT_TRUE(file.endsWith("/0.0.jpg"));
    QDir().mkpath(QFileInfo(file).path());
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    ASSERT_FALSE(request(0.0f, thumb).isNull());
    ASSERT_TRUE(waitForFile(file));
    EXPECT_EQ(QImage(file).height(), 120);
}

TEST_F(ThumbnailCacheTest, AMissingFolderIsMadeAgain) {
    const QString folder = QFileInfo(ZQImageManger::cacheFilePath(source, 1.0f)).path();
    ASSERT_FALSE(request(1.0f, thumb).isNull());
    ASSERT_TRUE(waitForFile(folder + "/1.0.jpg"));
    core::WorkerPool::global().waitUntilIdle();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_FALSE(request(1.0f, thumb).isNull());
    EXPECT_TRUE(waitForFile(folder + "/1.0.jpg"));
}

TEST_F(ThumbnailCacheTest, ACancelledGeneratorDeliversNothingAndAMissWithoutOneNeither) {
    int delivered = 0;
    for (float t : {0.2f, 0.5f, 0.8f, 1.1f, 1.4f})
        ZQImageManger::getImageFilePath(source, t, thumb, [&](const QImage&) { ++delivered; });
    ZQImageManger::cancelLoadImageWithAssetThumb(thumb);
    ZQImageManger::cancelLoadImageWithAssetThumb(nullptr);  // nothing to cancel
    ZQImageManger::getImageFilePath(source, 1.7f, nullptr, [&](const QImage&) { ++delivered; });
    // Let every worker and generator finish, then give deliveries time to arrive.
    for (int i = 0; i < 5; ++i) {
        core::WorkerPool::global().waitUntilIdle();
        waitFor([] { return false; }, 200);
    }
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(QFile::exists(ZQImageManger::cacheFilePath(source, 0.2f)));
    // The generator still works for later requests.
    EXPECT_FALSE(request(0.5f, thumb).isNull());
}

TEST_F(ThumbnailCacheTest, TwoClipsOfOneFileShareTheirFolder) {
    EXPECT_EQ(QFileInfo(ZQImageManger::cacheFilePath(source, 3.14f)).path(),
              QFileInfo(ZQImageManger::cacheFilePath(source, 7.0f)).path());
    EXPECT_NE(QFileInfo(ZQImageManger::cacheFilePath(source, 3.14f)).path(),
              QFileInfo(ZQImageManger::cacheFilePath(testsupport::fixture("clip_rotated90.mp4"), 3.14f)).path());
    EXPECT_TRUE(ZQImageManger::cacheFilePath(source, 3.14f).endsWith("/3.1.jpg"));
}

TEST_F(ThumbnailCacheTest, BoxIconsAreReadOncePerFile) {
    BoxIconCache cache;
    const QString picture = testsupport::fixture("picture.jpg");
    const QImage icon = cache.iconForPicture(picture);
    ASSERT_FALSE(icon.isNull());
    EXPECT_LE(std::max(icon.width(), icon.height()), BoxIconCache::kSide);
    for (int i = 0; i < 5; ++i) cache.iconForPicture(picture);
    EXPECT_EQ(cache.loads(), 1);
    EXPECT_TRUE(cache.iconForPicture(tempPath("missing.png")).isNull());
    EXPECT_EQ(cache.loads(), 2);
}

// Every picture a clip can show has an icon, read as the engine reads it (a HEIC too), and a picture saved
// over gets the icon of what it holds now.
TEST_F(ThumbnailCacheTest, BoxIconsReadEveryPictureTheEngineReadsAndFollowTheFile) {
    BoxIconCache cache;
    for (const char* fixture : {"picture.heic", "picture.png", "picture.jpg"}) {
        SCOPED_TRACE(fixture);
        ASSERT_TRUE(QFile::exists(testsupport::fixture(fixture))) << "the fixtures make it";
        const QImage icon = cache.iconForPicture(testsupport::fixture(fixture));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(124, 93)) << "a 320x240 picture at the icon's side";
    }

    const QString file = tempPath("saved_over.png");
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file));
    const QImage before = cache.iconForPicture(file);
    ASSERT_EQ(before.pixelColor(before.rect().center()), QColor(Qt::red));
    QImage other(300, 400, QImage::Format_RGB32);
    other.fill(Qt::blue);
    ASSERT_TRUE(other.save(file));
    const QImage after = cache.iconForPicture(file);
    EXPECT_EQ(after.pixelColor(after.rect().center()), QColor(Qt::blue));
    EXPECT_EQ(after.size(), QSize(93, 124));
    const int loads = cache.loads();
    cache.iconForPicture(file);
    EXPECT_EQ(cache.loads(), loads) << "an unchanged file is served from memory";
}

// Photos whose whole pixels take more than Qt's readers allow by default (a 16-bit PNG is read whole before
// it is scaled) still give their icon, in their colour.
TEST_F(ThumbnailCacheTest, BoxIconsOfLargePhotosAreDrawn) {
    BoxIconCache cache;
    for (const char* fixture : {"photo_48mp.jpg", "photo_20mp_16bit.png"}) {
        SCOPED_TRACE(fixture);
        const QImage icon = cache.iconForPicture(testsupport::fixture(fixture));
        ASSERT_FALSE(icon.isNull());
        EXPECT_LE(std::max(icon.width(), icon.height()), BoxIconCache::kSide);
        const QColor colour = icon.pixelColor(icon.width() / 2, icon.height() / 2);
        EXPECT_NEAR(colour.red(), 0x30, 4);
        EXPECT_NEAR(colour.green(), 0x70, 4);
        EXPECT_NEAR(colour.blue(), 0xB0, 4);
    }
}

}  // namespace
