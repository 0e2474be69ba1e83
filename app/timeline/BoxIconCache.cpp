#include "app/timeline/BoxIconCache.h"

#include "app/project/AppSettings.h"

#include <QFileInfo>
#include <QImageReader>

BoxIconCache& BoxIconCache::shared() {
    static BoxIconCache cache;
    return cache;
}

QImage BoxIconCache::iconForPicture(const QString& path) {
    const QDateTime modified = QFileInfo(path).lastModified();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->path == path && it->modified == modified) {
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().icon;
        }
    }
    ++loads_;
    QImage icon = AppSettings::thumbImageWithImagePath(path);
    if (icon.isNull()) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > kSide || size.height() > kSide))
            reader.setScaledSize(size.scaled(kSide, kSide, Qt::KeepAspectRatio));
        icon = reader.read();
    }
    if (!icon.isNull() && (icon.width() > kSide || icon.height() > kSide))
        icon = icon.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    entries_.push_front({path, modified, icon});
    while (int(entries_.size()) > kCapacity) entries_.pop_back();
    return icon;
}

void BoxIconCache::clear() {
    entries_.clear();
    loads_ = 0;
}
