/*
 * Hands the kit's requests to the shared ZQDatabaseUtil: a dropped path becomes the record class
 * its file type calls for, and a cover path is given out only once it has passed the folder check
 * and still matches the picture.
 */
#include "app/library/MediaLibraryStore.h"

#include "app/library/LibraryCoverPath.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQReAudioEntity.h"
#include "app/library/ZQReImageEntity.h"
#include "app/library/ZQReVideoEntity.h"

bool MediaLibraryStore::isSourceExistWithPath(const QString& path) {
    return ZQDatabaseUtil::instance().isSourceExistWithPath(path);
}

void MediaLibraryStore::insertResource(const QString& path, FileType fileType) {
    const QUrl url = QUrl::fromLocalFile(path);
    std::shared_ptr<ZQResourceEntity> record;
    switch (fileType) {
        case kVideo: record = ZQReVideoEntity::createWithFileUrl(url, {}, {}); break;
        case kAudio: record = ZQReAudioEntity::createWithFileUrl(url); break;
        case kPicture: record = ZQReImageEntity::createWithFileUrl(url); break;
    }
    // A factory that gives no record leaves nothing to insert; a path that already has a row keeps
    // that row.
    if (record) ZQDatabaseUtil::instance().insertResource(record);
}

// Empty for no row, for a cover that fails the check and for an outdated one; only the last asks
// for a repair.
QString MediaLibraryStore::imageCoverPath(const QString& path) {
    const auto record = ZQDatabaseUtil::instance().getImageEntityWithFilePath(path);
    if (!record) return {};
    const QString cover = LibraryCoverPath::checked(record->coverPath());
    if (cover.isEmpty()) return {};
    // A cover of what the file held before it was saved over is no cover of it; the library makes it anew.
    if (!ZQReImageEntity::coverIsOfFile(cover, path)) {
        ZQReImageEntity::repairCoversLater({record});
        return {};
    }
    return cover;
}
