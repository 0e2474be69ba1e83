#include "Veltrane/Utils/Category/StringExtensionMedia.h"

#include "platform/graphics/AnimatedImageDecode.h"
#include "platform/media/Asset.h"

#include <QFile>

namespace StringExtension {

namespace {

// Answers whether the picture in `data` has more than one frame, decoding at most two of them.
bool holdsSeveralFrames(const QByteArray& data) {
    const graphics::PictureFormat format = graphics::sniffPictureFormat(data.left(64));
    if (format != graphics::PictureFormat::Gif &&
        !(format == graphics::PictureFormat::Png && graphics::isAnimatedPng(data)))
        return false;
    graphics::PictureDecodeLimits limits;
    limits.maxFrames = 1;  // a second frame stops the decoding with TooManyFrames
    const graphics::AnimatedImage decoded = graphics::AnimatedImageDecode::decode(data, limits);
    return decoded.frames.size() > 1 || (decoded.error.code == graphics::AnimatedImageDecode::TooManyFrames &&
                                         decoded.error.domain == graphics::AnimatedImageDecode::kErrorDomain);
}

}  // namespace

bool isAnimatedImage(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    if (size <= 0 || size > graphics::PictureDecodeLimits{}.maxFileBytes) return false;
    // Mapped, so the bytes are not copied and go away with the mapping.
    if (uchar* mapped = file.map(0, size)) {
        const bool animated =
            holdsSeveralFrames(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size));
        file.unmap(mapped);
        return animated;
    }
    return holdsSeveralFrames(file.readAll());
}

double degressFromVideoFile(const QString& path) {
    const auto tracks = media::Asset::forUrl(path)->tracksWithMediaType(media::MediaType::Video);
    if (tracks.isEmpty()) return 0;
    return degressFromTransform(tracks.first().preferredTransform());
}

double degressFromTransform(const QTransform& t) {
    const auto is = [&t](double a, double b, double c, double d) {
        return t.m11() == a && t.m12() == b && t.m21() == c && t.m22() == d;
    };
    if (is(0, -1, 1, 0)) return 1;
    if (is(-1, 0, 0, -1)) return 3;
    if (is(0, 1, -1, 0)) return 2;
    return 0;
}

}  // namespace StringExtension
