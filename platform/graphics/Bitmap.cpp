#include "platform/graphics/Bitmap.h"

#include <cstring>

namespace graphics {

namespace {

const QString kDomain = QStringLiteral("graphics.bitmap");

bool sizeAllowed(QSize size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= Bitmap::kMaxSide &&
           size.height() <= Bitmap::kMaxSide && qint64(size.width()) * size.height() <= Bitmap::kMaxPixels;
}

void setError(core::Error* error, int code, const QString& message) {
    if (error) *error = core::Error(kDomain, code, message);
}

}  // namespace

QImage::Format qImageFormat(PixelLayout layout) {
    // QImage's 32-bit ARGB formats are native-endian words, which on the little-endian machines we build
    // for are B G R A in memory; the 8888 formats are byte-ordered R G B A everywhere.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the BGRA layouts assume a little-endian machine");
    switch (layout) {
        case PixelLayout::BGRAPremultipliedFirst:
            return QImage::Format_ARGB32_Premultiplied;
        case PixelLayout::BGRX:
            return QImage::Format_RGB32;
        case PixelLayout::RGBAPremultipliedLast:
            return QImage::Format_RGBA8888_Premultiplied;
        case PixelLayout::RGBX:
            return QImage::Format_RGBX8888;
    }
    return QImage::Format_ARGB32_Premultiplied;
}

std::optional<PixelLayout> pixelLayoutOf(QImage::Format format) {
    switch (format) {
        case QImage::Format_ARGB32_Premultiplied:
            return PixelLayout::BGRAPremultipliedFirst;
        case QImage::Format_RGB32:
            return PixelLayout::BGRX;
        case QImage::Format_RGBA8888_Premultiplied:
            return PixelLayout::RGBAPremultipliedLast;
        case QImage::Format_RGBX8888:
            return PixelLayout::RGBX;
        default:
            return std::nullopt;
    }
}

bool hasAlpha(PixelLayout layout) {
    return layout == PixelLayout::BGRAPremultipliedFirst || layout == PixelLayout::RGBAPremultipliedLast;
}

Bitmap Bitmap::create(QSize size, PixelLayout layout) {
    if (!sizeAllowed(size)) return {};
    QImage image(size, qImageFormat(layout));
    if (image.isNull()) return {};
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    return Bitmap(std::move(image), layout, nullptr);
}

std::optional<Bitmap> Bitmap::wrap(void* data, qsizetype byteCount, QSize size, qsizetype bytesPerRow,
                                   PixelLayout layout, core::Error* error) {
    if (!data) {
        setError(error, 1, QStringLiteral("no pixel memory"));
        return std::nullopt;
    }
    if (!sizeAllowed(size)) {
        setError(error, 2,
                 QStringLiteral("unusable bitmap size %1 x %2").arg(size.width()).arg(size.height()));
        return std::nullopt;
    }
    if (bytesPerRow < qsizetype(size.width()) * 4 || bytesPerRow % 4 != 0) {
        setError(error, 3,
                 QStringLiteral("%1 bytes per row cannot hold %2 pixels").arg(bytesPerRow).arg(size.width()));
        return std::nullopt;
    }
    // The last row needs only its pixels, not a whole stride, but asking for full rows keeps the rule simple
    // and every real frame buffer has them.
    if (byteCount < 0 || bytesPerRow > byteCount / size.height()) {
        setError(error, 4,
                 QStringLiteral("a buffer of %1 bytes is shorter than %2 rows of %3 bytes")
                     .arg(byteCount)
                     .arg(size.height())
                     .arg(bytesPerRow));
        return std::nullopt;
    }
    QImage image(static_cast<uchar*>(data), size.width(), size.height(), bytesPerRow, qImageFormat(layout));
    if (image.isNull()) {
        setError(error, 5, QStringLiteral("the pixel memory cannot be used"));
        return std::nullopt;
    }
    return Bitmap(std::move(image), layout, static_cast<uchar*>(data));
}

Bitmap Bitmap::fromImage(const QImage& image, PixelLayout layout) {
    if (image.isNull() || !sizeAllowed(image.size())) return {};
    QImage converted = image.convertToFormat(qImageFormat(layout));
    if (converted.isNull()) return {};
    return Bitmap(std::move(converted), layout, nullptr);
}

uchar* Bitmap::bits() {
    // QImage::bits() would give a shared wrapped image a private copy, so wrapped memory is handed out as is.
    if (external_) return external_;
    return image_.bits();
}

QImage Bitmap::makeImage() const {
    return image_.copy();
}

}  // namespace graphics
