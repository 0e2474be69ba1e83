/*
 * Runs each library test against fresh database and plist singletons on top of the kit's fixture,
 * and offers builders that fill records by hand. Cover files are written by jobs on the global
 * worker pool, so reading a cover and tearing down both drain that pool first. The builders open
 * no media file: only the path, fid and duration vary, and the remaining texts are fixed.
 */
#include "tests/app_library/LibraryTestSupport.h"

#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/AppSettings.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WorkerPool.h"
#include "TestSupport.h"

#include <QFileInfo>

namespace librarytest {

void LibraryFixture::SetUp() {
    appkit::KitFixture::SetUp();
    ZQDatabaseUtil::resetForTesting();
    ZQPlistHelper::resetForTesting();
}

// Undoes SetUp in reverse. The pool is drained first, because a cover job still running could
// otherwise touch the singletons or the kit's folders while they are being reset.
void LibraryFixture::TearDown() {
    waitForCovers();
    ZQPlistHelper::resetForTesting();
    ZQDatabaseUtil::resetForTesting();
    appkit::KitFixture::TearDown();
}

// Text file and settings are written before AppLanguage() runs; its result is dropped, so the call
// matters only for its effect.
void LibraryFixture::useEnglish(const QVariantMap& texts) {
    writeLanguage(QStringLiteral("en"), texts);
    core::UserDefaults::standard().setBool(AppSettings::kKeyFirstLaunch, false);
    core::UserDefaults::standard().setString(AppSettings::kKeyAppLanguage, QStringLiteral("en"));
    AppSettings::AppLanguage();
}

void LibraryFixture::waitForCovers() {
    core::WorkerPool::global().waitUntilIdle();
}

// A null image means that no file exists once the pool is idle, or that the file cannot be
// decoded.
QImage LibraryFixture::coverImage(const QString& path) {
    waitForCovers();
    return QFileInfo::exists(path) ? QImage(path) : QImage();
}

std::shared_ptr<ZQReVideoEntity> videoRecord(const QString& path, const QString& fid, const QString& duration) {
    auto record = ZQReVideoEntity::create();
    record->setFid(fid);
    record->setFileName(QFileInfo(path).fileName());
    record->setFilePath(path);
    record->setFileSize(QStringLiteral("1.0 KB"));
    record->setDuration(duration);
    record->setVideoFormat(QStringLiteral("h264"));
    record->setVideoPixFrame(QStringLiteral("320 x 240"));
    record->setVideoFps(QStringLiteral("30 fps"));
    record->setVideoBitRate(QStringLiteral("100 kbps"));
    return record;
}

std::shared_ptr<ZQReAudioEntity> audioRecord(const QString& path, const QString& fid, const QString& duration) {
    auto record = ZQReAudioEntity::create();
    record->setFid(fid);
    record->setFileName(QFileInfo(path).fileName());
    record->setFilePath(path);
    record->setFileSize(QStringLiteral("2.0 KB"));
    record->setDuration(duration);
    record->setAudioFormat(QStringLiteral("mp3"));
    return record;
}

std::shared_ptr<ZQReImageEntity> imageRecord(const QString& path, const QString& fid) {
    auto record = ZQReImageEntity::create();
    record->setFid(fid);
    record->setFileName(QFileInfo(path).fileName());
    record->setFilePath(path);
    record->setFileSize(QStringLiteral("3.0 KB"));
    record->setImagePix(QStringLiteral("320x240"));
    record->setImageFormat(QStringLiteral("png"));
    return record;
}

}  // namespace librarytest
