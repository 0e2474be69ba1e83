/*
 * Converts and rescales images, with premultiplied ARGB32 as the result format. adjuectWithNewSize
 * gets a covering size from adjustedSize and passes it to resizeWithNewSize, which does the
 * drawing and is the one place where bad input is logged and answered with a null image.
 */
#include "ZQToolsKit/Tools/ImageExtension.h"

#include "platform/core/SystemLog.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kit::ImageExtension {

QImage CGImage(const QImage& image) {
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage resizeWithNewSize(const QImage& image, const QSizeF& size) {
    if (image.isNull() || !size.isValid() || !std::isfinite(size.width()) || !std::isfinite(size.height())) {
        core::SystemLog::warning(QStringLiteral("Invalid Image"));
        return {};
    }
    // Bounded so that a wild size cannot ask for gigabytes.
    const int width = std::clamp(static_cast<int>(std::lround(size.width())), 1, 16384);
    const int height = std::clamp(static_cast<int>(std::lround(size.height())), 1, 16384);
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) {
        core::SystemLog::warning(QStringLiteral("Invalid Image"));
        return {};
    }
    // A new QImage starts with uninitialised pixels.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Source copies colour and alpha as they are instead of blending them over the background.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(0, 0, width, height), image, QRectF(image.rect()));
    painter.end();
    return result;
}

QSizeF adjustedSize(const QSizeF& imageSize, const QSizeF& target) {
    // The default QSizeF is (-1, -1), which resizeWithNewSize turns down as invalid.
    if (imageSize.width() <= 0 || imageSize.height() <= 0) return {};
    // The larger ratio covers the target: 400x200 for 100x100 takes max(0.25, 0.5) = 0.5 and gives
    // 200x100.
    const double ratio = std::max(target.width() / imageSize.width(), target.height() / imageSize.height());
    return QSizeF(imageSize.width() * ratio, imageSize.height() * ratio);
}

QImage adjuectWithNewSize(const QImage& image, const QSizeF& target) {
    if (image.isNull()) return resizeWithNewSize(image, target);
    return resizeWithNewSize(image, adjustedSize(QSizeF(image.size()), target));
}

}  // namespace kit::ImageExtension
