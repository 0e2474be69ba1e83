// graphics::ImageDecode — loads the first picture of a picture file (JPEG, PNG, the first frame of a GIF or
// APNG, HEIC, and TIFF, BMP or WebP where Qt has a reader for them) as BGRA premultiplied pixels, with the
// file's orientation applied. Missing, empty, foreign, damaged and oversized files answer an error and no
// picture; one over PictureDecodeLimits is refused as TooLarge with its size, whatever Qt's own allocation
// limit (ImageReaderLimit). Stateless; any thread.
#pragma once

#include "platform/core/Error.h"
#include "platform/graphics/PictureFileFormat.h"

#include <QImage>
#include <QSize>

namespace graphics {

struct DecodedImage {
    QImage image;  // Format_ARGB32_Premultiplied; null on error
    PictureFormat format = PictureFormat::Unknown;
    core::Error error;
    QSize size;  // the picture's size as its file gives it, where known: also for one refused as too large

    bool ok() const { return !image.isNull(); }
};

class ImageDecode {
  public:
    static const QString kErrorDomain;
    enum ErrorCode { CannotOpen = 1, Empty, TooLarge, UnknownFormat, Damaged };

    static DecodedImage readFile(const QString& path, const PictureDecodeLimits& limits = {});
    static DecodedImage decode(const QByteArray& data, const PictureDecodeLimits& limits = {});

    // The whole file's bytes, or an error for a missing, unreadable, empty or oversized file.
    static QByteArray readFileBytes(const QString& path, qint64 maxBytes, core::Error* error);
};

}  // namespace graphics
