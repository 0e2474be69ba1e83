// ZQAVCommonUtil: picture loading, covers by the MD5 of the media path, the pictures' sizes, and the
// picture caches.
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "Veltrane/Utils/ZQAVDrawnPictureStore.h"
#include "Veltrane/Utils/ZQAVPictureCache.h"
#include "Veltrane/Utils/ZQAVPictureFileKey.h"
#include "platform/core/Folders.h"
#include "platform/core/Md5.h"
#include "platform/graphics/ImageDecode.h"

#include <QDir>
#include <QHash>

#include <cmath>
#include <mutex>

namespace {

// Bounds of the two caches: a few dozen camera pictures, and many more fitted ones.
constexpr qint64 kPictureCacheBytes = 192LL * 1024 * 1024;
constexpr qint64 kScaledPictureCacheBytes = 64LL * 1024 * 1024;
// Pictures at their drawn size used lately, beyond those someone holds: a few dozen frames' worth.
constexpr qint64 kDrawnPicturesBytes = 64LL * 1024 * 1024;
// The longest side a picture is drawn at: the largest frame the program renders, a 1920 x 1080 (or
// 1080 x 1920) export; the preview's frame is smaller.
constexpr int kLargestDrawnSide = 1920;
// Picture sizes by file, as loadImagePath read them; a few bytes each, forgotten all at once past this.
constexpr qsizetype kKeptSizes = 4096;

std::mutex sizesMutex;
QHash<ZQAVPictureFileKey, QSizeF>& pictureSizes() {
    static QHash<ZQAVPictureFileKey, QSizeF> sizes;
    return sizes;
}

void forgetSizesOf(const QString& path) {
    pictureSizes().removeIf([&path](const auto& entry) { return entry.key().path == path; });
}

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

ZQAVDrawnPictureStore& ZQAVCommonUtil::drawnPictures() {
    static ZQAVDrawnPictureStore store(kDrawnPicturesBytes, kLargestDrawnSide);
    return store;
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
    // Known by the file as it stands: a picture saved over the old one in place is measured anew.
    const ZQAVPictureFileKey key = ZQAVPictureFileKey::of(path);
    QSizeF known;
    {
        std::lock_guard lock(sizesMutex);
        known = pictureSizes().value(key);
    }
    if (known.isEmpty()) {
        // The header tells the size; the pixels are decoded where they are drawn, at that size.
        const graphics::PictureInfo info = graphics::ImageDecode::readInfo(path);
        if (info.ok()) {
            known = QSizeF(info.size);
            std::lock_guard lock(sizesMutex);
            if (pictureSizes().size() >= kKeptSizes) pictureSizes().clear();
            forgetSizesOf(path);
            pictureSizes().insert(key, known);
        }
    }
    if (size) *size = known.isEmpty() ? QSizeF(0, 0) : known;
    return 0.0;
}

QImage ZQAVCommonUtil::getImageRefWith(const QString& path, const QSizeF& size, const QSizeF& defaultSize) {
    QSizeF pictureSize;
    loadImagePath(path, &pictureSize);
    const QSizeF fitted = defaultSize.width() > 0 && defaultSize.height() > 0 ? defaultSize : pictureSize;
    const auto fit = fitInto(size, fitted);
    if (!fit || pictureSize.isEmpty()) return {};
    const auto drawn = drawnPictures().picture(path, scaledSizeOfSize(pictureSize, fit->scale));
    return drawn.picture ? *drawn.picture : QImage();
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
    std::lock_guard lock(sizesMutex);
    forgetSizesOf(path);
}

void ZQAVCommonUtil::removeVideoPath(const QString& path) {
    removeImagePath(path);
    scaledPictureCache().remove(path);
}
