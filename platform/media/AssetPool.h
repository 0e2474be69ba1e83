// media::AssetPool — one Asset per file while anyone holds it: asking twice for the same path gives the
// same object, so a file's header is read once however many items, players and thumbnails use it. A
// file changed on disk (other size or modification time) is read again. Thread-safe.
#pragma once

#include "platform/media/Asset.h"

#include <QHash>

#include <memory>
#include <mutex>

namespace media {

class AssetPool {
public:
    static AssetPool& shared();

    std::shared_ptr<const Asset> assetForPath(const QString& path);
    // Forgets every pooled asset (the assets themselves live on with their holders).
    void clear();

private:
    std::mutex mutex_;
    QHash<QString, std::weak_ptr<const Asset>> assets_;
};

}  // namespace media
