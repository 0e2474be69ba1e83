#include "platform/graphics/ImageDecode.h"

#include "platform/graphics/ImageDecodeHeif.h"
#include "platform/graphics/ImageReaderLimit.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace graphics {

const QString ImageDecode::kErrorDomain = QStringLiteral("graphics.imageDecode");

namespace {

DecodedImage failure(PictureFormat format, int code, const QString& message, QSize size = {}) {
    DecodedImage result;
    result.format = format;
    result.error = core::Error(ImageDecode::kErrorDomain, code, message);
    result.size = size;
    return result;
}

DecodedImage tooLarge(PictureFormat format, QSize size) {
    return failure(format, ImageDecode::TooLarge,
                   QStringLiteral("picture of %1 x %2 is too large").arg(size.width()).arg(size.height()),
                   size);
}

QByteArray qtFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Jpeg:
            return "jpeg";
        case PictureFormat::Png:
            return "png";
        case PictureFormat::Gif:
            return "gif";
        case PictureFormat::Tiff:
            return "tiff";
        case PictureFormat::Bmp:
            return "bmp";
        case PictureFormat::Webp:
            return "webp";
        default:
            return {};
    }
}

DecodedImage decodeWithQt(const QByteArray& data, PictureFormat format, const PictureDecodeLimits& limits) {
    const QByteArray qtFormat = qtFormatName(format);
    if (!QImageReader::supportedImageFormats().contains(qtFormat))
        return failure(format, ImageDecode::UnknownFormat,
                       QStringLiteral("no reader for %1 pictures").arg(pictureFormatName(format)));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    ImageReaderLimit::ensure();
    QImageReader reader(&buffer, qtFormat);
    reader.setAutoTransform(true);
    // Ask for the size first, so an oversized picture is refused before anything is allocated.
    const QSize size = reader.size();
    if (size.isValid() && !limits.allows(size.width(), size.height())) return tooLarge(format, size);
    QImage image = reader.read();
    if (image.isNull())
        return failure(
            format, ImageDecode::Damaged,
            QStringLiteral("damaged %1 file: %2").arg(pictureFormatName(format), reader.errorString()), size);
    if (!limits.allows(image.width(), image.height())) return tooLarge(format, image.size());
    DecodedImage result;
    result.format = format;
    result.size = image.size();
    result.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return result;
}

}  // namespace

QByteArray ImageDecode::readFileBytes(const QString& path, qint64 maxBytes, core::Error* error) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error) *error = core::Error(kErrorDomain, CannotOpen, QStringLiteral("cannot open %1").arg(path));
        return {};
    }
    const qint64 size = file.size();
    if (size <= 0) {
        if (error) *error = core::Error(kErrorDomain, Empty, QStringLiteral("%1 is empty").arg(path));
        return {};
    }
    if (size > maxBytes) {
        if (error) *error = core::Error(kErrorDomain, TooLarge, QStringLiteral("%1 is too large").arg(path));
        return {};
    }
    QByteArray data = file.readAll();
    if (data.size() != size) {
        if (error) *error = core::Error(kErrorDomain, CannotOpen, QStringLiteral("cannot read %1").arg(path));
        return {};
    }
    return data;
}

DecodedImage ImageDecode::readFile(const QString& path, const PictureDecodeLimits& limits) {
    core::Error error;
    const QByteArray data = readFileBytes(path, limits.maxFileBytes, &error);
    if (data.isEmpty()) {
        DecodedImage result;
        result.error = error;
        return result;
    }
    return decode(data, limits);
}

DecodedImage ImageDecode::decode(const QByteArray& data, const PictureDecodeLimits& limits) {
    if (data.isEmpty()) return failure(PictureFormat::Unknown, Empty, QStringLiteral("no picture data"));
    const PictureFormat format = sniffPictureFormat(data.left(64));
    switch (format) {
        case PictureFormat::Unknown:
            return failure(format, UnknownFormat, QStringLiteral("not a picture file"));
        case PictureFormat::Heic:
            return ImageDecodeHeif::decode(data, limits);
        default:
            return decodeWithQt(data, format, limits);
    }
}

}  // namespace graphics
