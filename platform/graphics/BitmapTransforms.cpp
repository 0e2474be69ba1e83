/*
 * Builds new pictures from whole ones, answering a null picture when the input or size cannot be
 * used. Cropping is a clipped copy, while rotation sizes a Bitmap with rotatedBounds and draws
 * into it through a DrawingContext. Scaling bypasses the painter: it converts to premultiplied
 * BGRA, resamples with libswscale, repairs the filter's overshoot and converts to the layout
 * chosen at the start.
 */
#include "platform/graphics/BitmapTransforms.h"

#include "platform/graphics/DrawingContext.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libswscale/swscale.h>
}

namespace graphics {

QImage BitmapTransforms::cropped(const QImage& image, const QRect& rect) {
    if (image.isNull()) return {};
    const QRect part = rect.intersected(image.rect());
    if (part.isEmpty()) return {};
    return image.copy(part);
}

// Projects both sides onto each axis. A 100 x 50 picture turned by pi/2 gives 50 x 100, and a 100
// x 100 one turned by pi/4 gives 141 x 141, as 141.42 is truncated.
QSize BitmapTransforms::rotatedBounds(QSize size, double radians) {
    const double c = std::abs(std::cos(radians));
    const double s = std::abs(std::sin(radians));
    // The tiny error of cos(pi/2) and friends must not push a whole-pixel side below its value.
    const auto side = [](double v) { return int(std::floor(v + 1e-6)); };
    return {side(size.width() * c + size.height() * s), side(size.width() * s + size.height() * c)};
}

QImage BitmapTransforms::rotatedMirrored(const QImage& image, double radians, bool mirrorX, bool mirrorY,
                                         PixelLayout layout) {
    // A non-finite angle has to be stopped here, because rotatedBounds would convert a NaN side to
    // int, which is undefined.
    if (image.isNull() || !std::isfinite(radians)) return {};
    Bitmap out = Bitmap::create(rotatedBounds(image.size(), radians), layout);
    if (out.isNull()) return {};
    {
        // The inner scope ends the context, and with it the painting, before the pixels are handed
        // out below.
        DrawingContext context(out, DrawingContext::Origin::BottomLeft);
        // A quarter turn maps pixels onto pixels: sampling the nearest one copies them exactly, where
        // filtering would blend in a trace of the neighbours.
        const double quarters = radians / (M_PI / 2);
        const bool quarterTurn = std::abs(quarters - std::round(quarters)) < 1e-9;
        context.setInterpolationQuality(quarterTurn ? DrawingContext::InterpolationQuality::None
                                                    : DrawingContext::InterpolationQuality::High);
        // The calls act on the picture in reverse order: it is drawn centred on the origin,
        // mirrored, turned, then moved to the middle of the output. Any other order would mirror
        // or turn it about a different point.
        context.translate(out.width() / 2.0, out.height() / 2.0);
        context.rotate(radians);
        context.scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
        context.drawImage(image,
                          QRectF(-image.width() / 2.0, -image.height() / 2.0, image.width(), image.height()));
    }
    return out.image();
}

QImage BitmapTransforms::scaled(const QImage& image, QSize size) {
    // The product is taken in 64 bits. 32768 x 8192 is exactly kMaxPixels and passes; 32768 x 8193
    // is refused although both sides are allowed.
    if (image.isNull() || size.isEmpty() || size.width() > Bitmap::kMaxSide ||
        size.height() > Bitmap::kMaxSide || qint64(size.width()) * size.height() > Bitmap::kMaxPixels)
        return {};
    const auto layout = pixelLayoutOf(image.format()).value_or(PixelLayout::BGRAPremultipliedFirst);
    // Filtering premultiplied pixels weights each colour by its alpha, so colour stored under
    // transparent pixels does not bleed into the edges.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull()) return {};

    std::unique_ptr<SwsContext, decltype(&sws_freeContext)> scaler(
        sws_getContext(source.width(), source.height(), AV_PIX_FMT_BGRA, size.width(), size.height(),
                       AV_PIX_FMT_BGRA, SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                       nullptr),
        &sws_freeContext);
    if (!scaler) return {};
    const uint8_t* sourcePlanes[4] = {source.constBits(), nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {int(source.bytesPerLine()), 0, 0, 0};
    uint8_t* resultPlanes[4] = {result.bits(), nullptr, nullptr, nullptr};
    const int resultStrides[4] = {int(result.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler.get(), sourcePlanes, sourceStrides, 0, source.height(), resultPlanes,
                  resultStrides) <= 0)
        return {};

    // Lanczos rings past its inputs; keep the result a valid premultiplied picture (no colour above its
    // alpha) and an opaque picture opaque.
    const bool opaque = !hasAlpha(layout) && !image.hasAlphaChannel();
    for (int y = 0; y < result.height(); ++y) {
        auto* px = reinterpret_cast<uchar*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x, px += 4) {
            // Alpha is settled before the colours are capped by it. A blue of 108 over alpha 100
            // becomes 100, while with alpha set to 255 the caps change nothing.
            if (opaque) px[3] = 255;
            px[0] = std::min(px[0], px[3]);
            px[1] = std::min(px[1], px[3]);
            px[2] = std::min(px[2], px[3]);
        }
    }
    return result.convertToFormat(qImageFormat(layout));
}

}  // namespace graphics
