/*
 * Builds picture records and keeps their two JPEG covers in step with the picture file. A new
 * record decodes its picture at once, while repairCoversLater queues existing records on the
 * worker pool, where refreshCovers compares file times and size texts and decodes only if a cover
 * must be made. A shared, mutex-guarded set of paths keeps a picture from being queued again while
 * its check runs. Results go first to the library and then out as a notification.
 */
#include "app/library/ZQReImageEntity.h"

#include "ZQToolsKit/Tools/ImageExtension.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "ZQToolsKit/Tools/ToolFile.h"
#include "app/library/LibraryCoverPath.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/project/AppSettings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WorkerPool.h"
#include "platform/graphics/ImageDecode.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

const QSizeF kPictureCoverSize(640, 480);
const QSizeF kOwnCoverSize(120, 120);

// The pictures whose covers a background check is looking at.
std::mutex& pendingMutex() {
    static std::mutex mutex;
    return mutex;
}
// Touch this set only with pendingMutex held; listings add to it and pool threads remove from it.
std::set<QString>& pendingPaths() {
    static std::set<QString> paths;
    return paths;
}

bool writeJpeg(const QImage& image, const QString& path) {
    if (image.isNull() || path.isEmpty()) return false;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed encode
    // leaves an existing cover untouched and readers never meet a half-written one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return image.save(&file, "JPEG", 80) && file.commit();
}

// A cover made from a picture whose time lies ahead of the clock takes the picture's time, so it does not
// count as older than the picture and is not made again at every look.
void stampNoOlderThan(const QString& cover, const QDateTime& picture) {
    QFile file(cover);
    // Append opens the cover for writing without truncating it, which setting the file time needs.
    if (QFileInfo(cover).lastModified() >= picture || !file.open(QIODevice::Append)) return;
    file.setFileTime(picture, QFileDevice::FileModificationTime);
}

bool olderThan(const QString& cover, const QDateTime& picture) {
    const QFileInfo info(cover);
    // A missing cover does not count as older; callers test for existence separately. Equal times
    // count as up to date, which is what makes a cover stamped with the picture's own time pass.
    return info.exists() && info.lastModified() < picture;
}

}  // namespace

std::shared_ptr<ZQReImageEntity> ZQReImageEntity::create() {
    auto record = std::shared_ptr<ZQReImageEntity>(new ZQReImageEntity());
    record->setFileType(ZQResourceFileTypeImage);
    return record;
}

std::shared_ptr<ZQReImageEntity> ZQReImageEntity::createWithFileUrl(const QUrl& url) {
    auto record = create();
    record->readFile(url);
    return record;
}

QString ZQReImageEntity::pictureCoverPath(const QString& path) {
    return QDir(AppSettings::pathForCoverDir()).filePath(kit::StringExtension::md5(path) + QStringLiteral(".jpg"));
}

// One decode gives the size and both covers.
void ZQReImageEntity::readFile(const QUrl& url) {
    initWithFileUrl(url);
    const QImage picture = graphics::ImageDecode::readFile(filePath()).image;
    // A picture that does not decode has zero width and height, so the record says "0x0".
    imagePix_ = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
    imageFormat_ = kit::StringExtension::pathExtension(filePath());
    // Set before the decode result is checked, so a record whose picture could not be read still
    // names the cover that a later repair can make.
    setCoverPath(coverPathForFid());
    if (picture.isNull()) return;
    const QString pictureCover = pictureCoverPath(filePath());
    if (!ToolFile::isFileExistsAtPath(pictureCover))
        AppSettings::saveImage(kit::ImageExtension::adjuectWithNewSize(picture, kPictureCoverSize), pictureCover);
    AppSettings::saveImage(kit::ImageExtension::adjuectWithNewSize(picture, kOwnCoverSize), coverPath());
}

bool ZQReImageEntity::makeMissingCovers(const QString& path, const QString& ownCover) {
    return makeMissingCovers(path, ownCover, AppSettings::pathForCoverDir());
}

bool ZQReImageEntity::makeMissingCovers(const QString& path, const QString& ownCover, const QString& coverFolder) {
    // The empty recorded size switches off the size comparison. Covers older than the picture are
    // still made anew, not just missing ones.
    return refreshCovers(path, ownCover, {}, coverFolder).wrote;
}

bool ZQReImageEntity::coverIsOfFile(const QString& coverPath, const QString& path) {
    const QFileInfo cover(coverPath), picture(path);
    return cover.exists() && !(cover.lastModified() < picture.lastModified());
}

ZQReImageEntity::CoverRefresh ZQReImageEntity::refreshCovers(const QString& path, const QString& ownCover,
                                                             const QString& recordedSize,
                                                             const QString& coverFolder) {
    if (path.isEmpty()) return {};
    const QFileInfo file(path);
    if (!file.exists()) return {};
    const QDateTime modified = file.lastModified();
    const QString pictureCover = QDir(coverFolder).filePath(kit::StringExtension::md5(path) + QStringLiteral(".jpg"));
    // An empty result means there is no own cover to look after; the picture cover is handled all
    // the same.
    const QString own = LibraryCoverPath::checked(ownCover, coverFolder);
    const QString sizeText = kit::StringExtension::convertDoubleFileSizeToString(double(file.size()));
    // Either sign is enough: the size text catches a replacement that carries an old file time,
    // and the times catch an edit that leaves the size text the same. An empty recorded size says
    // nothing and is skipped.
    const bool changed = (!recordedSize.isEmpty() && recordedSize != sizeText) ||
                         olderThan(pictureCover, modified) || (!own.isEmpty() && olderThan(own, modified));
    // A change forces both covers, even if only one looks outdated. With a picture saved at 12:00,
    // a picture cover from 11:00 and an own cover from 12:30, both are rewritten; if the own cover
    // is merely missing, it alone is made.
    const bool needPicture = changed || !ToolFile::isFileExistsAtPath(pictureCover);
    const bool needOwn = !own.isEmpty() && (changed || !ToolFile::isFileExistsAtPath(own));
    // The usual way out, before the costly decode.
    if (!needPicture && !needOwn) return {};
    const QImage picture = graphics::ImageDecode::readFile(path).image;
    // Also ends the look when the file has changed, so an unreadable picture keeps its old covers
    // and recorded figures.
    if (picture.isNull()) return {};
    CoverRefresh done;
    if (needPicture &&
        writeJpeg(kit::ImageExtension::adjuectWithNewSize(picture, kPictureCoverSize), pictureCover)) {
        stampNoOlderThan(pictureCover, modified);
        done.wrote = true;
    }
    if (needOwn && writeJpeg(kit::ImageExtension::adjuectWithNewSize(picture, kOwnCoverSize), own)) {
        stampNoOlderThan(own, modified);
        done.wrote = true;
    }
    // Does not depend on the writes above: a changed file reports its new figures even if no cover
    // could be saved. A cover that was only missing leaves them empty.
    if (changed) {
        done.fileChanged = true;
        done.fileSize = sizeText;
        done.imagePix = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
    }
    return done;
}

void ZQReImageEntity::repairCoversLater(const QList<std::shared_ptr<ZQResourceEntity>>& records) {
    struct Picture {
        QString path, own, recordedSize;
    };
    std::vector<Picture> pictures;
    {
        std::lock_guard lock(pendingMutex());
        for (const auto& record : records) {
            // Null entries, records of other kinds and records without a path are passed over, so
            // a mixed listing can be handed in whole.
            if (!record || !std::dynamic_pointer_cast<ZQReImageEntity>(record) || record->filePath().isEmpty())
                continue;
            // insert() reports false for a path already in the set, whether from an earlier call
            // or from this same list, so only the first record with a path is queued.
            if (pendingPaths().insert(record->filePath()).second)
                pictures.push_back({record->filePath(), record->coverPath(), record->fileSize()});
        }
    }
    if (pictures.empty()) return;
    // The folder of the covers now: the tasks never ask for folders on their threads.
    const QString folder = AppSettings::pathForCoverDir();
    // One task per picture, so that the pool's threads share a long list.
    for (Picture& picture : pictures) {
        core::WorkerPool::global().async([picture = std::move(picture), folder] {
            const CoverRefresh done = refreshCovers(picture.path, picture.own, picture.recordedSize, folder);
            // Leaves the library row alone when covers were only missing.
            if (done.fileChanged)
                ZQDatabaseUtil::instance().updatePictureFigures(picture.path, done.fileSize, done.imagePix);
            {
                // Released only after the covers and the library are done, so two checks of one
                // picture do not overlap, and before the post, so a listener that asks again for
                // this path is not turned away.
                std::lock_guard lock(pendingMutex());
                pendingPaths().erase(picture.path);
            }
            // Listeners hear nothing when the look found the covers in order or could not make
            // them.
            if (!done.wrote && !done.fileChanged) return;
            QVariantMap info{{kCoverFilePath, picture.path}, {kCoverPath, picture.own}};
            if (done.fileChanged) {
                info.insert(kCoverFileSize, done.fileSize);
                info.insert(kCoverImagePix, done.imagePix);
            }
            // Posted from this thread, delivered on the main one.
            core::NotificationCenter::defaultCenter().post(kCoversMade, {}, info);
        });
    }
}
