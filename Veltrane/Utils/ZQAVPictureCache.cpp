/*
 * Keeps images in a QCache under their file path and takes one mutex around each use of it. Costs
 * are counted in KiB, so byte bounds are divided by 1024 on the way in and multiplied back on the
 * way out.
 */
#include "Veltrane/Utils/ZQAVPictureCache.h"

namespace {

// Rounds up, so 1 byte costs 1 and 1025 bytes cost 2; no picture with pixels is free.
qsizetype costOf(const QImage& image) {
    return qsizetype((image.sizeInBytes() + 1023) / 1024);
}

}  // namespace

ZQAVPictureCache::ZQAVPictureCache(qint64 maxBytes) {
    cache_.setMaxCost(qsizetype(maxBytes / 1024));
}

std::optional<QImage> ZQAVPictureCache::picture(const QString& path) {
    std::lock_guard lock(mutex_);
    // object() also marks the entry as the most recently used. The copy is made under the lock, as
    // a later insert may delete the cached image.
    if (const QImage* image = cache_.object(path)) return *image;
    return std::nullopt;
}

bool ZQAVPictureCache::insert(const QString& path, const QImage& image) {
    if (image.isNull()) return false;
    std::lock_guard lock(mutex_);
    // The cache owns the new image and deletes it at once, answering false, when its cost is above
    // the bound.
    return cache_.insert(path, new QImage(image), costOf(image));
}

void ZQAVPictureCache::remove(const QString& path) {
    std::lock_guard lock(mutex_);
    cache_.remove(path);
}

void ZQAVPictureCache::clear() {
    std::lock_guard lock(mutex_);
    cache_.clear();
}

bool ZQAVPictureCache::contains(const QString& path) const {
    std::lock_guard lock(mutex_);
    return cache_.contains(path);
}

qint64 ZQAVPictureCache::maxBytes() const {
    std::lock_guard lock(mutex_);
    return qint64(cache_.maxCost()) * 1024;
}

qint64 ZQAVPictureCache::totalBytes() const {
    std::lock_guard lock(mutex_);
    return qint64(cache_.totalCost()) * 1024;
}

qsizetype ZQAVPictureCache::count() const {
    std::lock_guard lock(mutex_);
    return cache_.count();
}
