#include "platform/media/AssetPool.h"

#include <QFileInfo>

namespace media {

AssetPool& AssetPool::shared() {
    static AssetPool pool;
    return pool;
}

std::shared_ptr<const Asset> AssetPool::assetForPath(const QString& path) {
    const QString key = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    const FileStamp stamp = FileStamp::of(key);
    {
        std::lock_guard lock(mutex_);
        if (std::shared_ptr<const Asset> asset = assets_.value(key).lock())
            if (asset->fileStamp() == stamp) return asset;
    }
    // Read outside the lock: other files stay available meanwhile.
    std::shared_ptr<const Asset> asset = Asset::load(key);
    std::lock_guard lock(mutex_);
    if (std::shared_ptr<const Asset> raced = assets_.value(key).lock())
        if (raced->fileStamp() == asset->fileStamp()) return raced;
    // Drop entries whose assets are gone, so the table does not grow with every file ever seen.
    for (auto it = assets_.begin(); it != assets_.end();)
        it = it->expired() ? assets_.erase(it) : std::next(it);
    assets_.insert(key, asset);
    return asset;
}

void AssetPool::clear() {
    std::lock_guard lock(mutex_);
    assets_.clear();
}

}  // namespace media
