// Media records made from the fixtures: the display texts of their tracks, their covers and thumbnail
// folders, the completion of a video record, and fids that stay unique.
#include "tests/app_library/LibraryTestSupport.h"

#include "app/library/MediaRecordText.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/project/AppSettings.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

using namespace librarytest;

namespace {

QUrl fixtureUrl(const char* name) {
    return QUrl::fromLocalFile(testsupport::fixture(QString::fromLatin1(name)));
}

class MediaRecordsTest : public LibraryFixture {};

// Follows one import from the synchronous part, where the texts are ready as soon as the factory
// returns, to the later completion and the cover written on the pool. The lambda captures locals
// by reference, so the test has to see the completion before it leaves this scope.
TEST_F(MediaRecordsTest, FullHdVideoAtNtscRateShowsItsSizeRoundedRateAndCodec) {
    int completions = 0;
    bool completedOnMain = false;
    bool result = false;
    const auto record = ZQReVideoEntity::createWithFileUrl(fixtureUrl("library_1080p_2997.mp4"), {}, [&](bool ok) {
        ++completions;
        result = ok;
        completedOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    EXPECT_EQ(completions, 0) << "the completion comes after the initialiser returns";
    EXPECT_EQ(record->fileType(), ZQResourceFileTypeVideo);
    EXPECT_EQ(record->fileName(), "library_1080p_2997.mp4");
    EXPECT_EQ(record->videoPixFrame(), "1920 x 1080");
    // The frame rate is rounded to a whole number: 29.97 becomes 30.
    EXPECT_EQ(record->videoFps(), "30 fps");
    EXPECT_EQ(record->videoFormat(), "h264");
    EXPECT_EQ(record->duration(), "00:00:00");
    EXPECT_TRUE(record->videoBitRate().endsWith(" kbps"));
    EXPECT_TRUE(record->audioFormat().isNull()) << "no audio track, no audio texts";
    EXPECT_TRUE(record->audioHz().isNull());
    // The expected text is computed from the file on disk, so replacing the fixture with one of
    // another size does not break the check.
    const qint64 bytes = QFileInfo(record->filePath()).size();
    EXPECT_EQ(record->fileSize(), kit::StringExtension::convertDoubleFileSizeToString(double(bytes)));

    ASSERT_TRUE(testsupport::waitUntil([&] { return completions > 0; }));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(result);
    EXPECT_TRUE(completedOnMain);

    EXPECT_EQ(record->coverPath(), QDir(AppSettings::pathForCoverDir()).filePath(record->fid() + ".jpg"));
    const QImage cover = coverImage(record->coverPath());
    ASSERT_FALSE(cover.isNull());
    EXPECT_EQ(cover.width(), 120);
    // The cover keeps the aspect ratio at 120 wide: 120 * 1080 / 1920 = 67.5. The tolerance of 1
    // accepts rounding either way.
    EXPECT_NEAR(cover.height(), 68, 1);
    EXPECT_TRUE(QFileInfo(record->thumbFolderPath()).isDir());
    // The thumbnail folder is keyed by the MD5 of the file path, while the cover is keyed by fid.
    // Two records of the same file therefore share a folder but have separate covers.
    EXPECT_EQ(record->thumbFolderPath(),
              QDir(AppSettings::pathForThumbDir()).filePath(kit::StringExtension::md5(record->filePath())));
}

TEST_F(MediaRecordsTest, VideoFormatNamesTheRealCodec) {
    const auto mpeg4 = ZQReVideoEntity::createWithFileUrl(fixtureUrl("library_mpeg4.mp4"), {}, {});
    EXPECT_EQ(mpeg4->videoFormat(), "mpeg4");
    EXPECT_EQ(mpeg4->videoFps(), "25 fps");
    EXPECT_EQ(mpeg4->duration(), "00:00:01");
    // The trailing space belongs to the text: the identifier has four characters, and "aac" is
    // padded to fill them.
    EXPECT_EQ(mpeg4->audioFormat(), "aac ");
    EXPECT_EQ(mpeg4->audioChannel(), "1 Channels");
    EXPECT_EQ(mpeg4->audioHz(), "44100 HZ");
    const auto h264 = ZQReVideoEntity::createWithFileUrl(fixtureUrl("clip_av.mov"), {}, {});
    EXPECT_EQ(h264->videoFormat(), "h264");
    EXPECT_EQ(h264->audioChannel(), "1 Channels");
    EXPECT_EQ(h264->audioHz(), "48000 HZ");
}

// The text depends on the codec and not on the container: .aac and .m4a both give "aac ", .wav and
// .aiff both give "lpcm". For mp3 the identifier's leading dot is dropped, which leaves three
// characters.
TEST_F(MediaRecordsTest, AudioFormatIsTheFourCharacterIdentifierWithoutDots) {
    const struct {
        const char* file;
        const char* format;
    } cases[] = {
        {"audio.mp3", "mp3"},  {"audio.aac", "aac "},  {"audio.m4a", "aac "},
        {"audio.wav", "lpcm"}, {"audio.aiff", "lpcm"}, {"audio.flac", "flac"},
    };
    for (const auto& c : cases) {
        const auto record = ZQReAudioEntity::createWithFileUrl(fixtureUrl(c.file));
        EXPECT_EQ(record->fileType(), ZQResourceFileTypeAudio) << c.file;
        EXPECT_EQ(record->audioFormat(), c.format) << c.file;
        EXPECT_EQ(record->audioChannel(), "1 Channels") << c.file;
        EXPECT_EQ(record->audioHz(), "44100 HZ") << c.file;
        EXPECT_TRUE(record->audioBitRate().endsWith(" kbps")) << c.file;
    }
    EXPECT_EQ(ZQReAudioEntity::createWithFileUrl(fixtureUrl("audio.wav"))->duration(), "00:00:01");
    // Calls the mapping directly for codec names that the files above do not cover. An empty or
    // unknown name yields an empty text instead of echoing the input.
    EXPECT_EQ(MediaRecordText::audioFormat("mp2"), "mp2");
    EXPECT_EQ(MediaRecordText::audioFormat("vorbis"), "vorbis") << "a codec without an identifier keeps its name";
    EXPECT_TRUE(MediaRecordText::audioFormat("").isEmpty());
    EXPECT_TRUE(MediaRecordText::audioFormat("no such codec").isEmpty());
}

TEST_F(MediaRecordsTest, AudioCoverComesOnlyFromEmbeddedArtworkFilledTo120) {
    const auto withCover = ZQReAudioEntity::createWithFileUrl(fixtureUrl("library_audio_cover.mp3"));
    EXPECT_EQ(withCover->audioFormat(), "mp3");
    ASSERT_FALSE(withCover->coverPath().isNull());
    const QImage cover = coverImage(withCover->coverPath());
    ASSERT_FALSE(cover.isNull());
    // Filling takes the larger of the two scales: 120 / 240 = 0.5 gives 160 x 120, whereas 120 /
    // 320 = 0.375 would leave the height at 90. The overhang is kept, not cropped.
    EXPECT_EQ(cover.size(), QSize(160, 120)) << "320 x 240 artwork covers 120 x 120";

    const auto without = ZQReAudioEntity::createWithFileUrl(fixtureUrl("audio.mp3"));
    EXPECT_TRUE(without->coverPath().isNull());
    waitForCovers();
    // The record has no cover path, so the place where a cover would land is built by hand from
    // the fid. Draining the pool first means a late write cannot slip past the check.
    EXPECT_FALSE(QFileInfo::exists(QDir(AppSettings::pathForCoverDir()).filePath(without->fid() + ".jpg")));
}

// The size text keeps the stored 320 x 180, but the cover has the rotation applied. The longer
// side is then the height, so that becomes 120 and the width about 120 * 180 / 320 = 67.5.
TEST_F(MediaRecordsTest, RotatedVideoGetsAnUprightCoverAndKeepsItsStoredSize) {
    const auto record = ZQReVideoEntity::createWithFileUrl(fixtureUrl("clip_rotated90.mp4"), {}, {});
    EXPECT_EQ(record->videoPixFrame(), "320 x 180");
    const QImage cover = coverImage(record->coverPath());
    ASSERT_FALSE(cover.isNull());
    EXPECT_LT(cover.width(), cover.height()) << "the cover stands upright";
    EXPECT_EQ(cover.height(), 120);
}

TEST_F(MediaRecordsTest, UnreadableFilesGiveBaseFieldsAndStillComplete) {
    for (const char* name : {"text.mp4", "truncated.mp4", "missing.mp4"}) {
        // The missing file is looked up in the test's own root folder, where nothing creates it,
        // while the other two are real fixtures with damaged or foreign content.
        const QString path = QString::fromLatin1(name) == "missing.mp4"
                                 ? QDir(root()).filePath("missing.mp4")
                                 : testsupport::fixture(QString::fromLatin1(name));
        int completions = 0;
        bool completedOnMain = false;
        const auto record = ZQReVideoEntity::createWithFileUrl(QUrl::fromLocalFile(path), {}, [&](bool ok) {
            // One counter checks two things: a success adds 1 and a failure adds 100. A final
            // value of exactly 1 therefore means a single call that reported true; two successes
            // would give 2, one failure 100.
            completions += ok ? 1 : 100;
            completedOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        EXPECT_EQ(record->fileName(), name);
        EXPECT_FALSE(record->fid().isEmpty());
        EXPECT_EQ(record->fileType(), ZQResourceFileTypeVideo);
        // The truncated file is exempt, so the test pins no format, frame size or duration for it.
        if (QString::fromLatin1(name) != "truncated.mp4") {
            EXPECT_TRUE(record->videoFormat().isNull()) << name;
            EXPECT_TRUE(record->videoPixFrame().isNull()) << name;
            EXPECT_EQ(record->duration(), "00:00:00") << name;
        }
        EXPECT_FALSE(record->coverPath().isNull()) << "the cover path is named even when no frame comes";
        EXPECT_TRUE(QFileInfo(record->thumbFolderPath()).isDir()) << name;
        ASSERT_TRUE(testsupport::waitUntil([&] { return completions > 0; })) << name;
        EXPECT_EQ(completions, 1) << name;
        EXPECT_TRUE(completedOnMain);
    }
    // Audio follows the same rule as video: a file that is not there still gives a record, with a
    // size text for zero bytes and a null format.
    const auto missing = ZQReAudioEntity::createWithFileUrl(QUrl::fromLocalFile(QDir(root()).filePath("gone.mp3")));
    EXPECT_EQ(missing->fileSize(), kit::StringExtension::convertDoubleFileSizeToString(0));
    EXPECT_EQ(missing->duration(), "00:00:00");
    EXPECT_TRUE(missing->audioFormat().isNull());
    // A text file stands in for an undecodable picture. Its size reads "0x0" instead of being
    // null, and no cover file appears even after the pool is idle.
    const auto picture = ZQReImageEntity::createWithFileUrl(QUrl::fromLocalFile(testsupport::fixture("text.mp4")));
    EXPECT_EQ(picture->imagePix(), "0x0");
    waitForCovers();
    EXPECT_FALSE(QFileInfo::exists(picture->coverPath()));
}

// A picture has two covers: one named by the record's fid, and one named by the MD5 of the
// picture's path, which records of the same picture share. The test checks that the shared one is
// written once, left alone while it exists, and made again only on request.
TEST_F(MediaRecordsTest, PictureRecordsWriteTheirOwnCoverAndKeepAnExistingPictureCover) {
    const QString path = testsupport::fixture("picture.png");
    const auto first = ZQReImageEntity::createWithFileUrl(QUrl::fromLocalFile(path));
    EXPECT_EQ(first->fileType(), ZQResourceFileTypeImage);
    EXPECT_EQ(first->imagePix(), "320x240");
    EXPECT_EQ(first->imageFormat(), "png");
    EXPECT_EQ(coverImage(first->coverPath()).size(), QSize(160, 120));
    const QString pictureCover = ZQReImageEntity::pictureCoverPath(path);
    EXPECT_EQ(pictureCover,
              QDir(AppSettings::pathForCoverDir()).filePath(kit::StringExtension::md5(path) + ".jpg"));
    // The shared cover is larger than the 320 x 240 source, scaled up by two, while the record's
    // own cover above is scaled down to 160 x 120.
    EXPECT_EQ(coverImage(pictureCover).size(), QSize(640, 480));

    // A second record leaves the picture cover alone and writes its own.
    QFile marker(pictureCover);
    // The bytes written here are no image, so any rewrite of the cover would show. The
    // coverImage() call above has already drained the pool, so no job of the first record can
    // overwrite the marker.
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly | QIODevice::Truncate));
    marker.write("kept");
    marker.close();
    const auto second = ZQReImageEntity::createWithFileUrl(QUrl::fromLocalFile(path));
    waitForCovers();
    EXPECT_NE(second->fid(), first->fid());
    EXPECT_FALSE(coverImage(second->coverPath()).isNull());
    QFile check(pictureCover);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "kept");

    // Rebuilding a record from a row reads nothing; the repair makes a missing cover again from one decode.
    QFile::remove(pictureCover);
    auto rebuilt = ZQReImageEntity::create();
    rebuilt->setFilePath(path);
    // Without this wait the check below could pass merely because a queued job had not run yet.
    waitForCovers();
    EXPECT_FALSE(QFileInfo::exists(pictureCover));
    // Returns true when it made a cover. The file is read back at once without draining the pool,
    // so the repair has to finish before it returns. The empty second argument names no cover of
    // the record's own, which leaves only the shared one to make.
    EXPECT_TRUE(ZQReImageEntity::makeMissingCovers(path, {}));
    EXPECT_EQ(QImage(pictureCover).size(), QSize(640, 480));
    // Both covers exist by now, the shared one from the repair and the other from the second
    // import, so the call reports false.
    EXPECT_FALSE(ZQReImageEntity::makeMissingCovers(path, second->coverPath())) << "nothing is missing";
    const auto upper = ZQReImageEntity::createWithFileUrl(QUrl::fromLocalFile(testsupport::fixture("picture.jpg")));
    EXPECT_EQ(upper->imageFormat(), "jpg");
}

// Fids are millisecond clock values, so two things can make them clash: rows already stored, and
// records made within the same millisecond. The test provokes both.
TEST_F(MediaRecordsTest, RecordsMadeTogetherGetDistinctFidsThatNoStoredRowHolds) {
    // Rows holding the next fifty milliseconds' numbers: a clock set back would hand them out again.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QSet<QString> stored;
    // Both ends are included, which makes 51 rows. Each has its own path, and none of those files
    // needs to exist, because audioRecord() only copies the texts it is given.
    for (qint64 fid = now; fid <= now + 50; ++fid) {
        const QString text = QString::number(fid);
        stored.insert(text);
        ASSERT_TRUE(ZQDatabaseUtil::instance().insertResource(
            audioRecord(QDir(root()).filePath("stored-" + text + ".mp3"), text)));
    }
    QSet<QString> fids;
    // A tight loop can make several records within one millisecond, where the bare clock would
    // repeat itself.
    for (int i = 0; i < 30; ++i) {
        const auto record = ZQReAudioEntity::createWithFileUrl(QUrl::fromLocalFile(testsupport::fixture("audio.wav")));
        EXPECT_FALSE(stored.contains(record->fid())) << record->fid().toStdString();
        fids.insert(record->fid());
        EXPECT_EQ(record->fid().size(), 13) << "milliseconds since 1970, as decimal digits";
    }
    // A set drops duplicates, so one repeated fid would leave fewer than 30 entries.
    EXPECT_EQ(fids.size(), 30);
}

TEST_F(MediaRecordsTest, CancelImportRemovesTheThumbnailFolderEvenWhenFilled) {
    const auto record = ZQReVideoEntity::createWithFileUrl(fixtureUrl("clip_av.mp4"), {}, {});
    const QString folder = record->thumbFolderPath();
    ASSERT_TRUE(QFileInfo(folder).isDir());
    // A plain directory removal fails on a folder that is not empty. With a file inside, the check
    // below holds only if cancelling deletes the contents as well.
    QFile frame(QDir(folder).filePath("0.5.jpg"));
    ASSERT_TRUE(frame.open(QIODevice::WriteOnly));
    frame.write("frame");
    frame.close();
    EXPECT_FALSE(record->isCanceledImport());
    record->cancelImport();
    EXPECT_TRUE(record->isCanceledImport());
    EXPECT_FALSE(QFileInfo::exists(folder));

    // Audio records take the same cancel call and raise the same flag; no folder is checked for
    // them.
    const auto audio = ZQReAudioEntity::createWithFileUrl(fixtureUrl("audio.mp3"));
    audio->cancelImport();
    EXPECT_TRUE(audio->isCanceledImport());
}

}  // namespace
