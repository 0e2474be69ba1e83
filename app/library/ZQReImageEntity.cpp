#include "app/library/ZQReImageEntity.h"

#include "app/library/LibraryCoverPath.h"
#include "app/project/AppSettings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WorkerPool.h"
#include "platform/graphics/ImageDecode.h"
#include "ZQToolsKit/Tools/ImageExtension.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "ZQToolsKit/Tools/ToolFile.h"

#include <QDir>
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
std::set<QString>& pendingPaths() {
    static std::set<QString> paths;
    return paths;
}

bool writeJpeg(const QImage& image, const QString& path) {
    if (image.isNull() || path.isEmpty()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return image.save(&file, "JPEG", 80) && file.commit();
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
    imagePix_ = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
    imageFormat_ = kit::StringExtension::pathExtension(filePath());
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
    if (path.isEmpty()) return false;
    const QString pictureCover = QDir(coverFolder).filePath(kit::StringExtension::md5(path) + QStringLiteral(".jpg"));
    const QString own = LibraryCoverPath::checked(ownCover, coverFolder);
    const bool needPicture = !ToolFile::isFileExistsAtPath(pictureCover);
    const bool needOwn = !own.isEmpty() && !ToolFile::isFileExistsAtPath(own);
    if (!needPicture && !needOwn) return false;
    const QImage picture = graphics::ImageDecode::readFile(path).image;
    if (picture.isNull()) return false;
    bool wrote = false;
    if (needPicture) wrote |= writeJpeg(kit::ImageExtension::adjuectWithNewSize(picture, kPictureCoverSize), pictureCover);
    if (needOwn) wrote |= writeJpeg(kit::ImageExtension::adjuectWithNewSize(picture, kOwnCoverSize), own);
    return wrote;
}

void ZQReImageEntity::repairCoversLater(const QList<std::shared_ptr<ZQResourceEntity>>& records) {
    std::vector<std::pair<QString, QString>> pictures;  // path, own cover
    {
        std::lock_guard lock(pendingMutex());
        for (const auto& record : records) {
            if (!record || !std::dynamic_pointer_cast<ZQReImageEntity>(record) || record->filePath().isEmpty())
                continue;
            if (pendingPaths().insert(record->filePath()).second)
                pictures.emplace_back(record->filePath(), record->coverPath());
        }
    }
    if (pictures.empty()) return;
    // The folder of the covers now: the tasks never ask for folders on their threads.
    const QString folder = AppSettings::pathForCoverDir();
    // One task per picture, so that the pool's threads share a long list.
    for (auto& [path, own] : pictures) {
        core::WorkerPool::global().async([path = std::move(path), own = std::move(own), folder] {
            const bool made = makeMissingCovers(path, own, folder);
            {
                std::lock_guard lock(pendingMutex());
                pendingPaths().erase(path);
            }
            // Posted from this thread, delivered on the main one.
            if (made)
                core::NotificationCenter::defaultCenter().post(kCoversMade, {},
                                                               {{kCoverFilePath, path}, {kCoverPath, own}});
        });
    }
}
