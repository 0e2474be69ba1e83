#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVFrameConversions.h"

#include "platform/core/ResourceLocator.h"
#include "platform/core/SystemLog.h"

#include <QPainter>

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr QImage::Format kBufferFormat = QImage::Format_ARGB32_Premultiplied;
// Keeps exact products such as 1920 × (640 / 1920) from flooring one pixel short.
constexpr double kFloorSlack = 1e-9;

int floorPixels(double value) {
    return int(std::floor(value + kFloorSlack));
}

// The fit scale of a w × h picture into W × H.
double fitScale(double w, double h, double W, double H) {
    return (W / H > w / h) ? H / h : W / w;
}

// `extent` (y up, in a plane `planeHeight` high) as a rectangle of top-left rows.
QRectF flipped(const QRectF& extent, double planeHeight) {
    return QRectF(extent.x(), planeHeight - extent.y() - extent.height(), extent.width(), extent.height());
}

std::mutex blackMutex;
QImage blackImage;

// The player, the export and the thumbnails may each draw at a size of their own.
constexpr int kBackgroundSizesKept = 4;
std::mutex backgroundMutex;
std::vector<std::pair<QSize, ZQAVPlacedImage>> backgrounds;

}  // namespace

QImage ZQAVFrameConversions::pixelBufferrRefFixedWithpixelBufferRef(const QImage& pixelBuffer,
                                                                    const QSize& renderSize) {
    const ZQAVPlacedImage fitted = imageFixedWithImage(pixelBuffer, renderSize);
    if (fitted.isNull()) return {};
    return imageRefFromCIImage(fitted);
}

ZQAVPlacedImage ZQAVFrameConversions::imageFixedWithImage(const QImage& image, const QSize& renderSize) {
    if (image.isNull() || renderSize.isEmpty()) return {};
    const double w = image.width(), h = image.height();
    const double W = renderSize.width(), H = renderSize.height();
    const double s = fitScale(w, h, W, H);
    const double fittedW = floorPixels(w * s), fittedH = floorPixels(h * s);
    const double tx = std::floor((W - fittedW) / 2), ty = std::floor((H - fittedH) / 2);
    return {image, QRectF(tx, ty, w * s, h * s)};
}

QSize ZQAVFrameConversions::fixedPixelSize(const QSize& imageSize, const QSize& renderSize) {
    if (imageSize.isEmpty() || renderSize.isEmpty()) return imageSize;
    const auto fitted = [&](const QSize& size) {
        const double s = fitScale(size.width(), size.height(), renderSize.width(), renderSize.height());
        return QSize(floorPixels(size.width() * s), floorPixels(size.height() * s));
    };
    const QSize pixels = fitted(imageSize);
    // A picture already of the fitted size must fit to itself, so that it is drawn as it is.
    return !pixels.isEmpty() && fitted(pixels) == pixels ? pixels : imageSize;
}

namespace {

// Whether every pixel of a row has full alpha; a loop the compiler can vectorise.
bool rowIsOpaque(const QRgb* row, int width) {
    QRgb all = 0xff000000u;
    for (int x = 0; x < width; ++x) all &= row[x];
    return (all & 0xff000000u) == 0xff000000u;
}

}  // namespace

bool ZQAVFrameConversions::isOpaque(const QImage& image) {
    // The sizes are read once: QImage's accessors are calls into Qt.
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y)
        if (!rowIsOpaque(reinterpret_cast<const QRgb*>(image.constScanLine(y)), width)) return false;
    return true;
}

bool ZQAVFrameConversions::copyIfOpaque(const QImage& picture, QImage& into) {
    if (picture.isNull() || picture.size() != into.size() || picture.format() != kBufferFormat ||
        into.format() != kBufferFormat)
        return false;
    const int width = picture.width(), height = picture.height();
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        if (!rowIsOpaque(row, width)) return false;
        // The row was just read and is still in the cache: the copy costs no second trip to memory.
        std::memcpy(into.scanLine(y), row, size_t(width) * 4);
    }
    return true;
}

QRectF ZQAVFrameConversions::frameFixedWithImageRef(const QSizeF& imageSize, const QRectF& destination) {
    if (imageSize.isEmpty() || destination.isEmpty()) return {};
    const double iw = imageSize.width(), ih = imageSize.height();
    const double dw = destination.width(), dh = destination.height();
    const double s = fitScale(iw, ih, dw, dh);
    return QRectF((dw - s * iw) / 2, (dh - s * ih) / 2, s * iw, s * ih);
}

void ZQAVFrameConversions::renderImageRefToBuffer(const QImage& image, QImage& buffer) {
    if (buffer.isNull()) {
        core::SystemLog::warning(QStringLiteral("CGContextRef gc"));
        return;
    }
    // An opaque picture that covers the buffer pixel for pixel hides the black under it: it is copied as it
    // is (a video frame at the render size, each frame of an export), without drawing black first.
    // (A translucent one stops the copy part-way; the drawing below paints every pixel again.)
    if (copyIfOpaque(image, buffer)) return;
    QPainter painter(&buffer);
    if (!painter.isActive()) {
        core::SystemLog::warning(QStringLiteral("CGContextRef gc"));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF whole(0, 0, buffer.width(), buffer.height());
    const QImage black = blackBgImageRef();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!black.isNull())
        painter.drawImage(whole, black);
    else
        painter.fillRect(whole, Qt::black);  // the bundle's picture unreadable: black all the same
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (image.isNull()) return;
    const QRectF frame = frameFixedWithImageRef(QSizeF(image.size()), whole);
    painter.drawImage(flipped(frame, whole.height()), image);
}

void ZQAVFrameConversions::drawFullFrame(const QImage& image, QImage& buffer) {
    if (image.isNull() || buffer.isNull()) return;
    QPainter painter(&buffer);
    if (!painter.isActive()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, buffer.width(), buffer.height()), image);
}

ZQAVPlacedImage ZQAVFrameConversions::imageAppendBgWithImage(const ZQAVPlacedImage& image,
                                                             const QSize& renderSize) {
    if (renderSize.isEmpty()) return {};
    // An opaque picture that covers the canvas pixel for pixel hides the background wholly: the result
    // is the picture itself, without drawing a full frame (a video frame in a transition, each time).
    const QRectF whole(QPointF(0, 0), QSizeF(renderSize));
    if (!image.isNull() && image.extent == whole && image.image.size() == renderSize &&
        image.image.format() == kBufferFormat && isOpaque(image.image))
        return {image.image, whole};
    const ZQAVPlacedImage background = blackBackgroundForSize(renderSize);
    const bool backgroundFills = !background.isNull() && background.image.size() == renderSize &&
                                 background.extent == QRectF(QPointF(0, 0), QSizeF(renderSize)) &&
                                 background.image.format() == kBufferFormat;
    // A background that fills the canvas pixel for pixel, drawn over clear, is the background itself.
    QImage canvas = backgroundFills ? background.image.copy() : QImage(renderSize, kBufferFormat);
    if (canvas.isNull()) return {};
    if (!backgroundFills) canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!backgroundFills && !background.isNull())
        painter.drawImage(flipped(background.extent, renderSize.height()), background.image);
    if (!image.isNull()) painter.drawImage(flipped(image.extent, renderSize.height()), image.image);
    painter.end();
    return {canvas, QRectF(QPointF(0, 0), QSizeF(renderSize))};
}

ZQAVPlacedImage ZQAVFrameConversions::imageResizeWithImage(const ZQAVPlacedImage& image,
                                                           const QSizeF& newSize) {
    if (image.isNull() || newSize.isEmpty()) return {};
    const double W = newSize.width(), H = newSize.height();
    const double scale = std::max(W / image.extent.width(), H / image.extent.height());
    const QRectF scaled(image.extent.x() * scale, image.extent.y() * scale, image.extent.width() * scale,
                        image.extent.height() * scale);
    const QRectF crop = scaled.intersected(QRectF(0, 0, W, H));
    if (crop.isEmpty()) return {};
    const QSize pixels(int(std::ceil(crop.width() - kFloorSlack)),
                       int(std::ceil(crop.height() - kFloorSlack)));
    QImage canvas(pixels, kBufferFormat);
    if (canvas.isNull()) return {};
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The scaled picture relative to the crop's corner, in the canvas's top-left rows.
    const QRectF local(scaled.x() - crop.x(), scaled.y() - crop.y(), scaled.width(), scaled.height());
    painter.drawImage(flipped(local, crop.height()), image.image);
    painter.end();
    return {canvas, crop};
}

QImage ZQAVFrameConversions::imageRefFromCIImage(const ZQAVPlacedImage& image) {
    if (image.isNull()) return {};
    const QSize pixels(floorPixels(image.extent.width()), floorPixels(image.extent.height()));
    if (pixels.isEmpty()) return {};
    if (pixels == image.image.size() && image.image.format() == kBufferFormat) return image.image;
    return image.image.convertToFormat(kBufferFormat)
        .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::vector<uint8_t> ZQAVFrameConversions::imageFixedAndAppendBgWithImage(const QImage& image,
                                                                          const QSize& renderSize) {
    if (renderSize.isEmpty()) return {};
    const int W = renderSize.width(), H = renderSize.height();
    std::vector<uint8_t> bytes(std::size_t(W) * std::size_t(H) * 4, 0);
    // The bitmap is as large as the buffer: the picture is drawn at the render size, never past the end.
    QImage bitmap(bytes.data(), W, H, W * 4, QImage::Format_RGBA8888_Premultiplied);
    if (!image.isNull()) {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, W, H), image);
    }
    return bytes;
}

QImage ZQAVFrameConversions::pixelBufferFromCGImage(const QImage& image) {
    if (image.isNull()) return {};
    return image.convertToFormat(kBufferFormat);
}

QImage ZQAVFrameConversions::createSourceImageFromBuffer(const QImage& pixelBuffer) {
    if (pixelBuffer.isNull()) return {};
    return pixelBuffer.copy(0, 0, pixelBuffer.width(), pixelBuffer.height());
}

ZQAVPlacedImage ZQAVFrameConversions::blackBackgroundForSize(const QSize& renderSize) {
    const QImage black = blackBgImageRef();
    if (black.isNull()) return {};
    std::lock_guard lock(backgroundMutex);
    for (const auto& [size, background] : backgrounds)
        if (size == renderSize) return background;
    const ZQAVPlacedImage background =
        imageResizeWithImage({black, QRectF(QPointF(0, 0), QSizeF(black.size()))}, QSizeF(renderSize));
    if (background.isNull()) return background;
    if (backgrounds.size() >= kBackgroundSizesKept) backgrounds.erase(backgrounds.begin());
    backgrounds.emplace_back(renderSize, background);
    return background;
}

QImage ZQAVFrameConversions::blackBgImageRef() {
    std::lock_guard lock(blackMutex);
    if (blackImage.isNull()) {
        const QString path = core::ResourceLocator::engineResource(QStringLiteral("black.png"));
        if (!path.isEmpty()) {
            QImage loaded(path);
            if (!loaded.isNull()) blackImage = loaded.convertToFormat(kBufferFormat);
        }
    }
    return blackImage;
}
