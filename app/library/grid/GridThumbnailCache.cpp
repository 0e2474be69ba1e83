#include "app/library/grid/GridThumbnailCache.h"

#include "app/project/AppSettings.h"
#include "frameworks/ZQCommonUtils/ZQWebrix.h"
#include "platform/core/Md5.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Thumbnails are small; a file this large is not decoded.
constexpr qint64 kMaxThumbnailBytes = 4 * 1024 * 1024;

QImage readThumbnail(const QString& path) {
    if (QFileInfo(path).size() > kMaxThumbnailBytes) return {};
    QImageReader reader(path);
    return reader.read();
}

}  // namespace

GridThumbnailCache& GridThumbnailCache::shared() {
    static GridThumbnailCache cache;
    return cache;
}

QString GridThumbnailCache::cachePath(const QString& url) {
    QDir folder(AppSettings::pathForThumbDir());
    folder.mkpath(QStringLiteral("clips"));
    return folder.filePath(QStringLiteral("clips/%1.img").arg(core::md5Hex(url)));
}

QImage GridThumbnailCache::imageForUrl(const QString& url) {
    if (url.isEmpty()) return {};
    if (auto it = images_.constFind(url); it != images_.constEnd()) return *it;
    const QString path = cachePath(url);
    if (QFileInfo::exists(path)) {
        const QImage image = readThumbnail(path);
        if (!image.isNull()) images_.insert(url, image);
        return image;
    }
    if (fetching_.contains(url)) return {};
    fetching_.insert(url);
    const quint64 generation = generation_;
    ZQWebrix::downloadFile(url, path, [this, url, path, generation](double, bool finished, const core::Error& error) {
        if (generation != generation_) return;
        if (!finished && error.isNull()) return;
        fetching_.remove(url);
        if (finished && error.isNull()) {
            const QImage image = readThumbnail(path);
            if (!image.isNull()) images_.insert(url, image);
        }
    });
    return {};
}

void GridThumbnailCache::reset() {
    images_.clear();
    fetching_.clear();
    ++generation_;
}
