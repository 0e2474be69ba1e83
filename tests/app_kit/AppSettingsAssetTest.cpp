// AppSettings' media helpers on the small media fixtures.
#include "app/project/AppSettings.h"
#include "tests/app_kit/KitTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>

namespace {

// Runs the media helpers of AppSettings on small real clips and on input that is junk, missing or
// remote. The tests do not depend on one another: fixtures are only read, and files a test writes
// go under the fixture's root folder. Failure shows as a plain value that the caller has to check:
// 0 for a duration, a null image for a cover, false for legality.
class AppSettingsAssetTest : public appkit::KitFixture {};

TEST_F(AppSettingsAssetTest, DurationsOfMediaFiles) {
    EXPECT_NEAR(AppSettings::getMediaFileTime(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"))), 2.0,
                0.1);
    EXPECT_NEAR(AppSettings::getMediaFileTime(QUrl::fromLocalFile(testsupport::fixture("audio.mp3"))), 1.0,
                0.1);
    // Plain text under a movie's extension: the name alone must not yield a duration. The failing
    // inputs answer exactly 0, so they are compared without the tolerance that real media needs.
    const QString junk = writeFile(QDir(root()).filePath("junk.mp4"), "this is not media");
    EXPECT_EQ(AppSettings::getMediaFileTime(QUrl::fromLocalFile(junk)), 0.0f);
    EXPECT_EQ(AppSettings::getMediaFileTime(QUrl::fromLocalFile(QDir(root()).filePath("missing.mp4"))), 0.0f);
    EXPECT_EQ(AppSettings::getMediaFileTime(QUrl("https://example.com/a.mp4")), 0.0f);
}

TEST_F(AppSettingsAssetTest, CoversFitIn120AndStandUpright) {
    const QImage landscape =
        AppSettings::getCoverWithAssetUrl(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")));
    ASSERT_FALSE(landscape.isNull());
    // The longer side of a landscape clip sets the scale, so the width reaches 120 exactly while
    // the height only has to stay within it.
    EXPECT_EQ(landscape.width(), 120);
    EXPECT_LE(landscape.height(), 120);
    const QImage rotated =
        AppSettings::getCoverWithAssetUrl(QUrl::fromLocalFile(testsupport::fixture("clip_rotated90.mp4")));
    ASSERT_FALSE(rotated.isNull());
    EXPECT_GT(rotated.height(), rotated.width());
    EXPECT_TRUE(
        AppSettings::getCoverWithAssetUrl(QUrl::fromLocalFile(testsupport::fixture("audio.mp3"))).isNull());
}

TEST_F(AppSettingsAssetTest, AFileIsLegalWithAnAudioTrack) {
    EXPECT_TRUE(AppSettings::legalVideoFileWithUrl(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"))));
    EXPECT_FALSE(
        AppSettings::legalVideoFileWithUrl(QUrl::fromLocalFile(testsupport::fixture("clip_noaudio.mp4"))));
    EXPECT_FALSE(AppSettings::legalVideoFileWithUrl(QUrl::fromLocalFile(QDir(root()).filePath("none.mp4"))));
}

TEST_F(AppSettingsAssetTest, SavedImagesAreJpegFilesWrittenInTheBackground) {
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    const QString path = QDir(root()).filePath("cover.jpg");
    AppSettings::saveImage(image, path);
    // saveImage may return before the file exists, so the path is polled instead of being checked
    // once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(path); }));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage back = reader.read();
    EXPECT_EQ(back.size(), QSize(64, 32));
    // JPEG is lossy: a red of 200 may come back as anything from 192 to 208.
    EXPECT_NEAR(QColor(back.pixel(10, 10)).red(), 200, 8);
    AppSettings::saveImage(image, QDir(root()).filePath("no/such/folder/x.jpg"));  // fails quietly
}

}  // namespace
