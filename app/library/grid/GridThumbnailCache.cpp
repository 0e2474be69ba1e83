/*
 * Answers thumbnail lookups from memory and turns each miss into at most one background load. A
 * lookup marks the URL as loading, then either decodes the cache file or downloads into it first;
 * both ways end in finish, which files the result as a picture or a failure. The URL therefore
 * sits in one of three containers, and these decide whether a later lookup answers, waits or gives
 * up. A generation number, raised by reset, lets callbacks of older loads recognise that they are
 * stale.
 */
#include "app/library/grid/GridThumbnailCache.h"

#include "app/project/AppSettings.h"
#include "frameworks/ZQCommonUtils/ZQWebrix.h"
#include "platform/core/Md5.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WorkerPool.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Runs on a worker thread: touches nothing but the file.
QImage readThumbnail(const QString& path) {
    // The size is checked before the reader opens the file, because a file already lying in the
    // cache folder has not passed the download's limit in this run.
    if (QFileInfo(path).size() > GridThumbnailCache::kMaxThumbnailBytes) return {};
    QImageReader reader(path);
    return reader.read();
}

}  // namespace

GridThumbnailCache& GridThumbnailCache::shared() {
    static GridThumbnailCache cache;
    return cache;
}

// The name depends on the URL alone, so a later run finds the same file again. The folder is
// created here because the download writes straight to this path.
QString GridThumbnailCache::cachePath(const QString& url) {
    QDir folder(AppSettings::pathForThumbDir());
    folder.mkpath(QStringLiteral("clips"));
    return folder.filePath(QStringLiteral("clips/%1.img").arg(core::md5Hex(url)));
}

QImage GridThumbnailCache::imageForUrl(const QString& url) {
    if (url.isEmpty()) return {};
    if (auto it = images_.constFind(url); it != images_.constEnd()) return *it;
    // Without this check, repeated lookups during a slow fetch would start parallel downloads into
    // the same file.
    if (loading_.contains(url) || failed_.contains(url)) return {};
    loading_.insert(url);
    const QString path = cachePath(url);
    if (QFileInfo::exists(path)) {
        decode(url, path);
        return {};
    }
    const quint64 generation = generation_;
    ZQWebrix::downloadFile(url, path, kMaxThumbnailBytes,
                           [this, url, path, generation](double, bool finished, const core::Error& error) {
                               // After a reset the same URL may be loading anew; a stale callback
                               // would remove that load's mark and file an old result.
                               if (generation != generation_) return;
                               // Neither finished nor failed means a mere progress report, so the
                               // load goes on.
                               if (!finished && error.isNull()) return;
                               if (finished && error.isNull()) {
                                   decode(url, path);
                               } else {
                                   finish(url, {});
                               }
                           });
    return {};
}

void GridThumbnailCache::decode(const QString& url, const QString& path) {
    const quint64 generation = generation_;
    core::WorkerPool::global().async([path] { return readThumbnail(path); },
                                     [this, url, generation](QImage image) {
                                         if (generation == generation_) finish(url, image);
                                     });
}

// The loading mark goes first in both outcomes. The picture is stored before the notification is
// posted, so an observer that looks the URL up again gets it at once.
void GridThumbnailCache::finish(const QString& url, const QImage& image) {
    loading_.remove(url);
    if (image.isNull()) {
        failed_.insert(url);
        return;
    }
    images_.insert(url, image);
    core::NotificationCenter::defaultCenter().post(kImageReady, QVariant(), {{kUrlKey, url}});
}

void GridThumbnailCache::reset() {
    images_.clear();
    loading_.clear();
    failed_.clear();
    ++generation_;
}
