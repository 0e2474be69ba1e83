// ZQAVCommonUtil: picture loading, covers by the MD5 of the media path, and the two picture caches.
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "Veltrane/Utils/ZQAVPictureCache.h"
#include "platform/core/Folders.h"
#include "platform/core/Md5.h"
#include "platform/graphics/ImageDecode.h"

#include <QDir>

#include <cmath>
#include <mutex>

namespace {

// Bounds of the two caches: a few dozen camera pictures, and many more fitted ones.
constexpr qint64 kPictureCacheBytes = 192LL * 1024 * 1024;
constexpr qint64 kScaledPictureCacheBytes = 64LL * 1024 * 1024;

std::mutex coverFolderMutex;
QString& coverFolder() {
    static QString folder;
    return folder;
}

// Serialises the first-frame cache, whose entries are made from a clip and then fitted.
std::mutex videoThumbMutex;

struct Fit {
    double scale = 0;
    double width = 0, height = 0;  // floored
};

// Fits `source` into `target`: by width when the target is no wider (in aspect) than the source.
std::optional<Fit> fitInto(const QSizeF& target, const QSizeF& source) {
    if (!(target.width() > 0) || !(target.height() > 0) || !(source.width() > 0) || !(source.height() > 0))
        return std::nullopt;
    const double scale = target.width() / target.height() <= source.width() / source.height()
                             ? target.width() / source.width()
                             : target.height() / source.height();
    return Fit{scale, std::floor(source.width() * scale), std::floor(source.height() * scale)};
}

}  // namespace

ZQAVPictureCache& ZQAVCommonUtil::pictureCache() {
    static ZQAVPictureCache cache(kPictureCacheBytes);
    return cache;
}

ZQAVPictureCache& ZQAVCommonUtil::scaledPictureCache() {
    static ZQAVPictureCache cache(kScaledPictureCacheBytes);
    return cache;
}

QImage ZQAVCommonUtil::createCGImageFromFile(const QString& path) {
    if (path.isEmpty()) return {};
    return graphics::ImageDecode::readFile(path).image;
}

void ZQAVCommonUtil::setImageTempPath(const QString& path) {
    std::lock_guard lock(coverFolderMutex);
    coverFolder() = path;
}

QString ZQAVCommonUtil::imageTempPath() {
    std::lock_guard lock(coverFolderMutex);
    if (coverFolder().isEmpty())
        return QDir(core::Folders::applicationSupport()).filePath(QStringLiteral("Morvella/cover"));
    return coverFolder();
}

QString ZQAVCommonUtil::coverPathForFile(const QString& mediaPath) {
    return QDir(imageTempPath()).filePath(md5(mediaPath) + QStringLiteral(".jpg"));
}

QImage ZQAVCommonUtil::createCGimageFromFistFile(const QString& mediaPath) {
    if (mediaPath.isEmpty()) return {};
    return createCGImageFromFile(coverPathForFile(mediaPath));
}

QString ZQAVCommonUtil::md5(const QString& text) {
    return core::md5Hex(text);
}

QString ZQAVCommonUtil::md5(const char* bytes, uint32_t length) {
    if (!bytes) return core::md5Hex(QByteArray());
    return core::md5Hex(QByteArray(bytes, qsizetype(length)));
}

double ZQAVCommonUtil::loadImagePath(const QString& path, QSizeF* size) {
    std::optional<QImage> picture = pictureCache().picture(path);
    if (!picture) {
        const QImage loaded = createCGImageFromFile(path);
        if (!loaded.isNull()) {
            pictureCache().insert(path, loaded);
            picture = loaded;
        }
    }
    if (size) *size = picture ? QSizeF(picture->size()) : QSizeF(0, 0);
    return 0.0;
}

QImage ZQAVCommonUtil::getImageRefWith(const QString& path, const QSizeF& size, const QSizeF& defaultSize) {
    QSizeF pictureSize;
    loadImagePath(path, &pictureSize);
    const std::optional<QImage> cached = pictureCache().picture(path);
    const QSizeF fitted = defaultSize.width() > 0 && defaultSize.height() > 0 ? defaultSize : pictureSize;
    const auto fit = fitInto(size, fitted);
    if (!fit) return cached.value_or(QImage());
    if (cached && (fit->width == cached->width() || fit->height == cached->height())) return *cached;
    const QImage full = createCGImageFromFile(path);
    pictureCache().remove(path);
    return full.isNull() ? QImage() : scaleCGImageFromCGImageScale(full, fit->scale);
}

QImage ZQAVCommonUtil::videoFirstThumbImageWithVideoItem(ZQAVVideoItem& item, const QSizeF& size) {
    std::lock_guard lock(videoThumbMutex);
    const QString path = item.assetUrl().toLocalFile();
    std::optional<QImage> first = pictureCache().picture(path);
    if (!first) {
        const QImage made = item.firstThumbImage();
        if (made.isNull()) return {};
        pictureCache().insert(path, made);
        first = made;
    }
    const auto fit = fitInto(size, QSizeF(first->size()));
    if (!fit) return {};
    // The scaled picture's sides are trimmed to multiples of 4; that is the size a kept one has.
    const QSize expected(int(fit->width) - int(fit->width) % 4, int(fit->height) - int(fit->height) % 4);
    if (const auto scaled = scaledPictureCache().picture(path); scaled && scaled->size() == expected)
        return *scaled;
    const QImage scaled = scaleCGImageFromCGImageScale(*first, fit->scale);
    scaledPictureCache().insert(path, scaled);
    return scaled;
}

void ZQAVCommonUtil::removeImagePath(const QString& path) {
    pictureCache().remove(path);
}

void ZQAVCommonUtil::removeVideoPath(const QString& path) {
    pictureCache().remove(path);
    scaledPictureCache().remove(path);
}
