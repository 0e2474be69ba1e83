#include "Veltrane/Utils/ZQAVDrawnPictureStore.h"

#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageDecode.h"
#include "platform/graphics/PictureFileFormat.h"

namespace {

// The decoder leaves the picture at least this many times the drawn size. The scale to the drawn size
// samples a few pixels around each drawn one; from a picture four times as large that matches its samples
// of the whole picture to within what scaling changes, where a closer reduction differs visibly on edges.
constexpr int kDecodedPerDrawn = 4;

const QString kStoreErrorDomain = QStringLiteral("ZQAVDrawnPictureStore");

qsizetype kibibytesOf(const QImage& image) {
    return qsizetype((image.sizeInBytes() + 1023) / 1024);
}

}  // namespace

ZQAVDrawnPictureStore::ZQAVDrawnPictureStore(qint64 recentBytes) {
    recent_.setMaxCost(qsizetype(recentBytes / 1024));
}

ZQAVDrawnPictureStore::Drawn ZQAVDrawnPictureStore::picture(const QString& path, const QSize& size) {
    if (path.isEmpty())
        return {nullptr, core::Error(kStoreErrorDomain, 1, QStringLiteral("no picture file"))};
    if (size.isEmpty() || size.width() > graphics::Bitmap::kMaxSide ||
        size.height() > graphics::Bitmap::kMaxSide)
        return {nullptr, core::Error(kStoreErrorDomain, 2,
                                     QStringLiteral("%1 cannot be drawn at %2 x %3")
                                         .arg(path)
                                         .arg(size.width())
                                         .arg(size.height()))};
    const Key key{ZQAVPictureFileKey::of(path), size};
    std::promise<Drawn> promise;
    std::shared_future<Drawn> pending;
    {
        std::lock_guard lock(mutex_);
        if (Picture found = find(key)) return {std::move(found), {}};
        if (const auto it = decoding_.constFind(key); it != decoding_.cend())
            pending = *it;
        else
            decoding_.insert(key, promise.get_future().share());
    }
    if (pending.valid()) return pending.get();  // another thread decodes this one

    Drawn drawn = decode(key);
    {
        std::lock_guard lock(mutex_);
        if (drawn.picture) keep(key, drawn.picture);
        decoding_.remove(key);
    }
    promise.set_value(drawn);
    return drawn;
}

ZQAVDrawnPictureStore::Picture ZQAVDrawnPictureStore::find(const Key& key) {
    if (const Picture* recent = recent_.object(key)) return *recent;
    const auto it = held_.constFind(key);
    if (it == held_.cend()) return nullptr;
    Picture held = it->lock();
    if (held) recent_.insert(key, new Picture(held), kibibytesOf(*held));
    return held;
}

void ZQAVDrawnPictureStore::keep(const Key& key, const Picture& picture) {
    for (auto it = held_.begin(); it != held_.end();) it = it->expired() ? held_.erase(it) : std::next(it);
    held_.insert(key, picture);
    recent_.insert(key, new Picture(picture), kibibytesOf(*picture));
}

graphics::DecodedImage ZQAVDrawnPictureStore::source(const Key& key) {
    const Key whole{key.file, QSize()};
    {
        std::lock_guard lock(mutex_);
        if (const Picture* kept = recent_.object(whole)) {
            graphics::DecodedImage decoded;
            decoded.image = **kept;
            return decoded;
        }
    }
    graphics::DecodedImage decoded =
        graphics::ImageDecode::readFileReduced(key.file.path, key.size * kDecodedPerDrawn);
    if (!decoded.ok()) return decoded;
    std::lock_guard lock(mutex_);
    decodes_.append({key.file.path, key.size, decoded.image.size()});
    while (decodes_.size() > kKeptDecodes) decodes_.removeFirst();
    // A JPEG is reduced as it is read, so each size has a decode of its own; any other kind is whole.
    if (decoded.format != graphics::PictureFormat::Jpeg) {
        auto kept = std::make_shared<const QImage>(decoded.image);
        recent_.insert(whole, new Picture(std::move(kept)), kibibytesOf(decoded.image));
    }
    return decoded;
}

ZQAVDrawnPictureStore::Drawn ZQAVDrawnPictureStore::decode(const Key& key) {
    const graphics::DecodedImage decoded = source(key);
    if (!decoded.ok()) return {nullptr, decoded.error};
    QImage drawn = ZQAVCommonUtil::scaleCGImageFromCGImageScaleSize(decoded.image, QSizeF(key.size));
    if (drawn.isNull())
        return {nullptr, core::Error(kStoreErrorDomain, 3,
                                     QStringLiteral("no room to draw %1 at %2 x %3")
                                         .arg(key.file.path)
                                         .arg(key.size.width())
                                         .arg(key.size.height()))};
    return {std::make_shared<const QImage>(std::move(drawn)), {}};
}

QList<ZQAVDrawnPictureStore::Decode> ZQAVDrawnPictureStore::decodes() const {
    std::lock_guard lock(mutex_);
    return decodes_;
}

void ZQAVDrawnPictureStore::clear() {
    std::lock_guard lock(mutex_);
    recent_.clear();
    held_.clear();
    decodes_.clear();
}
