#include "app/timeline/BoxIconCache.h"

#include "app/project/AppSettings.h"
#include "platform/graphics/ImageDecode.h"

BoxIconCache& BoxIconCache::shared() {
    static BoxIconCache cache;
    return cache;
}

QImage BoxIconCache::iconForPicture(const QString& path) {
    const ZQAVPictureFileKey file = ZQAVPictureFileKey::of(path);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->file == file) {
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().icon;
        }
    }
    // Another state of the same file is of no use any more.
    entries_.remove_if([&path](const Entry& entry) { return entry.file.path == path; });
    ++loads_;
    QImage icon = AppSettings::thumbImageWithImagePath(path);
    // The engine's decoder: every kind of picture a clip can show, reduced as it is read where it can be.
    if (icon.isNull()) icon = graphics::ImageDecode::readFileReduced(path, QSize(kSide, kSide)).image;
    if (!icon.isNull() && (icon.width() > kSide || icon.height() > kSide))
        icon = icon.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    entries_.push_front({file, icon});
    while (int(entries_.size()) > kCapacity) entries_.pop_back();
    return icon;
}

void BoxIconCache::clear() {
    entries_.clear();
    loads_ = 0;
}
