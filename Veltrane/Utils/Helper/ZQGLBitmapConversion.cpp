/*
 * Moves pixels between QImage and RGBA bitmaps, and fits a picture onto black. Both conversions
 * pass the format through one size check first and work with premultiplied alpha on either side.
 * Their failures are logged and answered with an empty optional or a null picture, while
 * fitOverBlack logs nothing.
 */
#include "Veltrane/Utils/Helper/ZQGLBitmapConversion.h"

#include "platform/core/SystemLog.h"

#include <QPainter>

#include <cstring>
#include <limits>
#include <new>

namespace zqgl {

namespace {

// The engine and QImage both count pixels in 32-bit integers.
bool fitsPixelCounts(const GLTransitionImageFormat& format) {
    // Dividing by 4 keeps the bytes of a row within 32 bits as well, so the widest row accepted is
    // 536870911 pixels. A totalBytes that wrapped round would not divide back to the height.
    const uint64_t limit = uint64_t(std::numeric_limits<int32_t>::max());
    return format.isValid() && format.width <= limit / 4 && format.height <= limit &&
           format.totalBytes / format.bytesPerRow == format.height;
}

}  // namespace

std::optional<std::vector<uint8_t>> imageToRgba(const QImage& image, const GLTransitionImageFormat& format) {
    if (image.isNull() || !fitsPixelCounts(format)) {
        core::SystemLog::warning(
            QStringLiteral("picProcessing::convertSourceImageToBitmapRGBA:failed to create a context!"));
        return std::nullopt;
    }
    const QSize size(int(format.width), int(format.height));
    // Converted before scaling, so that smooth scaling averages colours already weighted by their
    // alpha.
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (!rgba.isNull() && rgba.size() != size)
        rgba = rgba.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (rgba.isNull()) {
        core::SystemLog::warning(QStringLiteral("Error allocating memory for bitmap\n"));
        return std::nullopt;
    }
    try {
        std::vector<uint8_t> bitmap(format.totalBytes);
        // Row y goes to byte y x bytesPerRow, so with rows of 5120 bytes row 2 starts at 10240,
        // whatever stride the QImage uses.
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(bitmap.data() + size_t(y) * format.bytesPerRow, rgba.constScanLine(y),
                        format.bytesPerRow);
        return bitmap;
    } catch (const std::bad_alloc&) {
        core::SystemLog::warning(QStringLiteral("Error allocating memory for bitmap\n"));
        return std::nullopt;
    }
}

QImage rgbaToImage(std::span<const uint8_t> bitmap, const GLTransitionImageFormat& format) {
    if (!fitsPixelCounts(format) || bitmap.size() < format.totalBytes) {
        core::SystemLog::warning(QStringLiteral("Error context not created"));
        return {};
    }
    // The wrapper reads the caller's bytes; the conversion makes the pixels the result owns.
    const QImage wrapped(bitmap.data(), int(format.width), int(format.height), qsizetype(format.bytesPerRow),
                         QImage::Format_RGBA8888_Premultiplied);
    // The formats differ, which forces a copy; converting to the wrapper's own format would return
    // a picture still sharing the caller's bytes.
    QImage image = wrapped.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) core::SystemLog::warning(QStringLiteral("Error: Memory not allocated for bitmap"));
    return image;
}

QImage fitOverBlack(const QImage& image, QSize size) {
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return out;
    out.fill(Qt::black);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return out;
    // The smaller ratio fits both axes: a 1000x1000 picture in 1280x720 gets min(1.28, 0.72) =
    // 0.72, so it is drawn 720x720 at x = 280.
    const double scale =
        std::min(double(size.width()) / image.width(), double(size.height()) / image.height());
    const QSizeF fitted(image.width() * scale, image.height() * scale);
    const QRectF target(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2),
                        fitted);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    return out;
}

}  // namespace zqgl
