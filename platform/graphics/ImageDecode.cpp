/*
 * Recognises a picture by its first bytes and sends it to Qt's readers or, for HEIC, to the
 * libheif path. File reads go through readFileBytes, then either decode or, for a JPEG with a
 * wanted minimum size, straight to the reducing Qt path. A size query stays with the header where
 * it can and falls back to a full decode, of which it keeps only format, size and error. Failures
 * travel as results with a null image and a filled error. Nothing is shared between calls except
 * the error domain.
 */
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

// Formats not listed get an empty name, which matches no Qt reader, so callers must test it
// against supportedImageFormats before building a reader.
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

// Qt's transformations are bit flags, and both Rotate270 and the mirrored or flipped quarter turns
// contain the Rotate90 bit. This one test therefore covers each case where width and height swap.
bool isTurned(QImageIOHandler::Transformations transformation) {
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

// The eighths of each side a JPEG decoder keeps (its DCT scaling, 1 to 8) so that the `stored` picture is
// still at least `atLeast`: the fewest that do.
int eighthsKeeping(const QSize& stored, const QSize& atLeast) {
    // Sides round up, as (side * eighths + 7) / 8. A stored 4000 x 3000 asked for at least 1000 x
    // 700 gives 500 x 375 at one eighth, too small, then 1000 x 750 at two, so 2 is returned. The
    // products are 64-bit so that a long side cannot overflow.
    for (int eighths = 1; eighths < 8; ++eighths) {
        const qint64 width = (qint64(stored.width()) * eighths + 7) / 8;
        const qint64 height = (qint64(stored.height()) * eighths + 7) / 8;
        if (width >= atLeast.width() && height >= atLeast.height()) return eighths;
    }
    // Eight eighths means no reduction; it is also the answer when the wanted size exceeds the
    // stored one, so a picture is never enlarged.
    return 8;
}

// `atLeast` (valid): a JPEG is reduced as it is decoded, to no less than that as shown.
DecodedImage decodeWithQt(const QByteArray& data, PictureFormat format, const PictureDecodeLimits& limits,
                          const QSize& atLeast = {}) {
    const QByteArray qtFormat = qtFormatName(format);
    if (!QImageReader::supportedImageFormats().contains(qtFormat))
        return failure(format, ImageDecode::UnknownFormat,
                       QStringLiteral("no reader for %1 pictures").arg(pictureFormatName(format)));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Must come before the read: otherwise Qt's own allocation limit could refuse a picture that
    // `limits` allows.
    ImageReaderLimit::ensure();
    QImageReader reader(&buffer, qtFormat);
    reader.setAutoTransform(true);
    // Ask for the size first, so an oversized picture is refused before anything is allocated.
    const QSize size = reader.size();
    // An invalid size means the reader cannot tell it yet; such a picture goes on and is held to
    // the limits after decoding.
    if (size.isValid() && !limits.allows(size.width(), size.height())) return tooLarge(format, size);
    // The orientation is applied after decoding, so the reduction is asked of the picture as stored.
    const bool turned = isTurned(reader.transformation());
    bool reduced = false;
    if (format == PictureFormat::Jpeg && size.isValid() && atLeast.isValid()) {
        // For a picture stored 4000 x 3000 and shown 3000 x 4000, a wanted 750 x 1000 becomes 1000
        // x 750 here, in line with the stored sides.
        const int eighths = eighthsKeeping(size, turned ? atLeast.transposed() : atLeast);
        reduced = eighths < 8;
        // The rounding has to stay the same as in eighthsKeeping, or the result could fall a pixel
        // short of the size it promised.
        if (reduced)
            reader.setScaledSize(QSize(int((qint64(size.width()) * eighths + 7) / 8),
                                       int((qint64(size.height()) * eighths + 7) / 8)));
    }
    QImage image = reader.read();
    if (image.isNull())
        return failure(
            format, ImageDecode::Damaged,
            QStringLiteral("damaged %1 file: %2").arg(pictureFormatName(format), reader.errorString()), size);
    // Catches pictures whose size was unknown before the read.
    if (!limits.allows(image.width(), image.height())) return tooLarge(format, image.size());
    DecodedImage result;
    result.format = format;
    // A reduced image no longer has the file's size, so that is taken from the header and turned
    // as shown: stored 4000 x 3000 with a quarter turn reports 3000 x 4000, even if the image is
    // 750 x 1000.
    result.size = !reduced ? image.size() : turned ? size.transposed() : size;
    // Converted in place where the reader gave 32-bit pixels: a large picture is not held twice.
    result.image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return result;
}

PictureInfo infoOf(const DecodedImage& decoded) {
    PictureInfo info;
    info.format = decoded.format;
    info.size = decoded.size;
    info.error = decoded.error;
    return info;
}

PictureInfo infoFailure(PictureFormat format, int code, const QString& message) {
    return infoOf(failure(format, code, message));
}

}  // namespace

// An empty result is the failure signal, with the reason in `error`, which may be null. The size
// is checked before reading, so an oversized file is never loaded.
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
    // A short read, from an I/O error or a file that shrank meanwhile, is refused rather than
    // passed on as a truncated picture.
    if (data.size() != size) {
        if (error) *error = core::Error(kErrorDomain, CannotOpen, QStringLiteral("cannot read %1").arg(path));
        return {};
    }
    return data;
}

DecodedImage ImageDecode::readFile(const QString& path, const PictureDecodeLimits& limits) {
    // A default QSize is invalid, which asks for the whole picture.
    return readFileReduced(path, QSize(), limits);
}

DecodedImage ImageDecode::readFileReduced(const QString& path, const QSize& atLeast,
                                          const PictureDecodeLimits& limits) {
    core::Error error;
    const QByteArray data = readFileBytes(path, limits.maxFileBytes, &error);
    if (data.isEmpty()) {
        DecodedImage result;
        result.error = error;
        return result;
    }
    if (atLeast.isValid() && sniffPictureFormat(data.left(64)) == PictureFormat::Jpeg)
        return decodeWithQt(data, PictureFormat::Jpeg, limits, atLeast);
    return decode(data, limits);
}

PictureInfo ImageDecode::readInfo(const QString& path, const PictureDecodeLimits& limits) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return infoFailure(PictureFormat::Unknown, CannotOpen, QStringLiteral("cannot open %1").arg(path));
    const qint64 bytes = file.size();
    if (bytes <= 0)
        return infoFailure(PictureFormat::Unknown, Empty, QStringLiteral("%1 is empty").arg(path));
    if (bytes > limits.maxFileBytes)
        return infoFailure(PictureFormat::Unknown, TooLarge, QStringLiteral("%1 is too large").arg(path));
    // Peeking leaves the file position at the start, where the reader below has to begin.
    const PictureFormat format = sniffPictureFormat(file.peek(64));
    const QByteArray qtFormat = qtFormatName(format);
    if (format == PictureFormat::Unknown)
        return infoFailure(format, UnknownFormat, QStringLiteral("not a picture file"));
    // The libheif path works on the whole file in memory, so the bytes are loaded here although
    // only the size is wanted.
    if (format == PictureFormat::Heic) {
        file.close();
        core::Error error;
        const QByteArray data = readFileBytes(path, limits.maxFileBytes, &error);
        if (data.isEmpty()) return infoOf(failure(format, error.code, error.message));
        return ImageDecodeHeif::readInfo(data, limits);
    }
    // Without a Qt reader, readFile supplies the matching error.
    if (!QImageReader::supportedImageFormats().contains(qtFormat)) {
        file.close();
        return infoOf(readFile(path, limits));
    }
    QImageReader reader(&file, qtFormat);
    const QSize stored = reader.size();
    if (!stored.isValid()) {
        // This reader cannot tell without decoding; nor can a damaged header.
        file.close();
        return infoOf(readFile(path, limits));
    }
    // The reader's size is the stored one, before orientation, so a quarter turn is applied by
    // hand.
    const QSize shown = isTurned(reader.transformation()) ? stored.transposed() : stored;
    if (!limits.allows(shown.width(), shown.height())) return infoOf(tooLarge(format, shown));
    PictureInfo info;
    info.format = format;
    info.size = shown;
    return info;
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
