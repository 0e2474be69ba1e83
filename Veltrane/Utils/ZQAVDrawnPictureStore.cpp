#include "Veltrane/Utils/ZQAVDrawnPictureStore.h"

#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageDecode.h"
#include "platform/graphics/PictureFileFormat.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

// The decoder leaves a JPEG at least this many times the drawn size. The scale to the drawn size samples a
// few pixels around each drawn one; from a picture four times as large that matches its samples of the
// whole picture to within what scaling changes, where a closer reduction by the decoder's eighths differs
// visibly on edges.
constexpr int kDecodedPerDrawn = 4;

const QString kStoreErrorDomain = QStringLiteral("ZQAVDrawnPictureStore");

qsizetype kibibytesOf(const QImage& image) {
    return qsizetype((image.sizeInBytes() + 1023) / 1024);
}

// Whether the decoder reduces the file as it reads it (ImageDecode::readFileReduced: a JPEG only), told by
// the file's first bytes as the decoder tells it.
bool reducedAsRead(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return graphics::sniffPictureFormat(file.read(64)) == graphics::PictureFormat::Jpeg;
}

}  // namespace

bool ZQAVDrawnPictureStore::Source::serves(const QSize& drawn) const {
    if (!picture) return false;
    return whole || (picture->width() >= kKeptPerDrawn * drawn.width() &&
                     picture->height() >= kKeptPerDrawn * drawn.height());
}

ZQAVDrawnPictureStore::ZQAVDrawnPictureStore(qint64 recentBytes, int largestDrawnSide)
    : recentKibibytes_(qsizetype(recentBytes / 1024)), largestDrawnSide_(largestDrawnSide) {
    recent_.setMaxCost(recentKibibytes_);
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
    if (pending.valid()) return pending.get();  // another thread draws this one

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
    if (const Source* recent = recent_.object(key)) return recent->picture;
    const auto it = held_.constFind(key);
    if (it == held_.cend()) return nullptr;
    Picture held = it->lock();
    if (held) recent_.insert(key, new Source{held, false, {}}, kibibytesOf(*held));
    return held;
}

void ZQAVDrawnPictureStore::keep(const Key& key, const Picture& picture) {
    for (auto it = held_.begin(); it != held_.end();) it = it->expired() ? held_.erase(it) : std::next(it);
    held_.insert(key, picture);
    recent_.insert(key, new Source{picture, false, {}}, kibibytesOf(*picture));
}

ZQAVDrawnPictureStore::Source ZQAVDrawnPictureStore::source(const Key& key) {
    const Key copyKey{key.file, QSize()};
    const bool reduced = reducedAsRead(key.file.path);
    std::promise<Source> promise;
    std::shared_future<Source> pending;
    {
        std::lock_guard lock(mutex_);
        if (const Source* kept = recent_.object(copyKey); kept && kept->serves(key.size)) return *kept;
        if (!reduced) {
            if (const auto it = decodingWhole_.constFind(key.file); it != decodingWhole_.cend())
                pending = *it;
            else
                decodingWhole_.insert(key.file, promise.get_future().share());
        }
    }
    if (pending.valid()) return pending.get();  // another size is being drawn from the whole decode

    if (reduced) {
        // Each size has a decode of its own, reduced as it is read: nothing whole is kept for a JPEG.
        graphics::DecodedImage decoded =
            graphics::ImageDecode::readFileReduced(key.file.path, key.size * kDecodedPerDrawn);
        if (!decoded.ok()) return {nullptr, false, decoded.error};
        record(key, decoded.image.size());
        return {std::make_shared<const QImage>(std::move(decoded.image)), false, {}};
    }
    const Source whole = decodeWhole(key);
    promise.set_value(whole);  // the sizes waiting for it are drawn from it now
    const Source copy = whole.picture ? keptCopyOf(whole, key.size) : Source{};
    std::lock_guard lock(mutex_);
    if (copy.picture) recent_.insert(copyKey, new Source(copy), kibibytesOf(*copy.picture));
    decodingWhole_.remove(key.file);
    return whole;
}

ZQAVDrawnPictureStore::Source ZQAVDrawnPictureStore::decodeWhole(const Key& key) {
    graphics::DecodedImage decoded = graphics::ImageDecode::readFile(key.file.path);
    if (!decoded.ok()) return {nullptr, false, decoded.error};
    record(key, decoded.image.size());
    return {std::make_shared<const QImage>(std::move(decoded.image)), true, {}};
}

void ZQAVDrawnPictureStore::record(const Key& key, const QSize& decodedSize) {
    std::lock_guard lock(mutex_);
    decodes_.append({key.file.path, key.size, decodedSize});
    while (decodes_.size() > kKeptDecodes) decodes_.removeFirst();
}

ZQAVDrawnPictureStore::Source ZQAVDrawnPictureStore::keptCopyOf(const Source& whole,
                                                                const QSize& drawn) const {
    const QSize size = whole.picture->size();
    if (kibibytesOf(*whole.picture) <= recentKibibytes_) return whole;
    // The sizes drawn later are those of the picture fitted into the largest frame, or smaller; the copy
    // keeps kKeptPerDrawn times that, area-averaged. A size drawn from it looks as the whole picture scaled
    // down by area averaging does, which differs from the scale of the whole decode only by how each
    // samples the grain; a copy any smaller differs by more.
    const int side = kKeptPerDrawn * std::max({largestDrawnSide_, drawn.width(), drawn.height()});
    const double scale = double(side) / std::max(size.width(), size.height());
    if (scale >= 1) return {};  // no smaller copy serves the sizes drawn: the whole is not kept
    const QSize reduced(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    QImage copy = whole.picture->scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (copy.isNull() || kibibytesOf(copy) > recentKibibytes_) return {};
    return {std::make_shared<const QImage>(std::move(copy)), false, {}};
}

ZQAVDrawnPictureStore::Drawn ZQAVDrawnPictureStore::decode(const Key& key) {
    const Source from = source(key);
    if (!from.picture) return {nullptr, from.error};
    QImage drawn = ZQAVCommonUtil::scaleCGImageFromCGImageScaleSize(*from.picture, QSizeF(key.size));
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
