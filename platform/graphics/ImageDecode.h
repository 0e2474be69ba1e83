// graphics::ImageDecode — loads the first picture of a picture file (JPEG, PNG, the first frame of a GIF or
// APNG, HEIC, and TIFF, BMP or WebP where Qt has a reader for them) as BGRA premultiplied pixels, with the
// file's orientation applied: whole, or reduced as it is decoded when it is drawn much smaller (a JPEG's
// own DCT scaling); or only its size, from the file's header. Missing, empty, foreign, damaged and
// oversized files answer an error and no picture; one over PictureDecodeLimits is refused as TooLarge with
// its size, whatever Qt's own allocation limit (ImageReaderLimit). Stateless; any thread.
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

// What a picture file's header tells without decoding its pixels.
struct PictureInfo {
    PictureFormat format = PictureFormat::Unknown;
    QSize size;  // as shown, the file's orientation applied; also for one refused as too large
    core::Error error;

    bool ok() const { return error.isNull() && !size.isEmpty(); }
};

class ImageDecode {
  public:
    static const QString kErrorDomain;
    enum ErrorCode { CannotOpen = 1, Empty, TooLarge, UnknownFormat, Damaged };

    static DecodedImage readFile(const QString& path, const PictureDecodeLimits& limits = {});
    static DecodedImage decode(const QByteArray& data, const PictureDecodeLimits& limits = {});
    // The first picture reduced as it is decoded, to no less than `atLeast` on either side (as shown): a
    // JPEG by its decoder's own scaling in eighths, so the whole picture never sits in memory; any other
    // kind, a picture that `atLeast` reaches, or any with an invalid `atLeast` (as readFile reads), whole.
    // The bounds apply to the file's own size. `size` is the file's own size as shown.
    static DecodedImage readFileReduced(const QString& path, const QSize& atLeast,
                                        const PictureDecodeLimits& limits = {});
    // The picture's size as shown, from the file's header where its reader tells it (a HEIC's from its
    // boxes; else by decoding); a picture over the bounds answers TooLarge with its size.
    static PictureInfo readInfo(const QString& path, const PictureDecodeLimits& limits = {});

    // The whole file's bytes, or an error for a missing, unreadable, empty or oversized file.
    static QByteArray readFileBytes(const QString& path, qint64 maxBytes, core::Error* error);
};

}  // namespace graphics
