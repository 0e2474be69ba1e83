// ZQAVCommonUtil: crops, rotation, scaling, masking and the hex colour parser.
#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "platform/core/ResourceLocator.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BitmapTransforms.h"
#include "platform/graphics/ImageDecode.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Cuts to a whole number and then down to a multiple of 4: 1283.7 gives 1283, then 1280, and
// anything below 4 gives 0. The negated comparison also turns NaN into 0, and the cap at kMaxSide
// comes before the cast so that a huge value cannot overflow the integer.
int trimmedTo4(double pixels) {
    if (!(pixels > 0) || !std::isfinite(pixels)) return 0;
    const qint64 whole = qint64(std::min(pixels, double(graphics::Bitmap::kMaxSide)));
    return int(whole - whole % 4);
}

// The bitmap the operations draw into: premultiplied alpha first when the source has alpha, alpha
// skipped otherwise (both 32-bit little-endian).
QImage newBitmap(QSize size, bool alpha) {
    // Sides that trimmedTo4 brought down to 0 end here as a null image, which the callers test for
    // before they open a painter.
    if (size.isEmpty() || size.width() > graphics::Bitmap::kMaxSide ||
        size.height() > graphics::Bitmap::kMaxSide)
        return {};
    QImage bitmap(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (bitmap.isNull()) return {};
    // QImage leaves new pixels uninitialised, so they need a known value before anything is
    // blended over them.
    bitmap.fill(alpha ? Qt::transparent : Qt::black);
    return bitmap;
}

// Black under the whole output: the engine's "black.png" where the bundle has it, plain black otherwise.
void paintBlack(QPainter& painter, const QRect& area) {
    painter.fillRect(area, Qt::black);
    // Read once, on the first call, and kept for the life of the process. When the file is absent
    // or unreadable the image stays null and the fill above does the work alone.
    static const QImage black = [] {
        const QString path = core::ResourceLocator::engineResource(QStringLiteral("black.png"));
        return path.isEmpty() ? QImage() : graphics::ImageDecode::readFile(path).image;
    }();
    if (!black.isNull()) painter.drawImage(area, black);
}

// Stretches the picture to exactly `size` without keeping its proportions. Black goes down first,
// so see-through parts of the source come out black and the result is opaque even in the alpha
// format.
QImage scaledOverBlack(const QImage& image, QSize size) {
    if (image.isNull()) return {};
    QImage bitmap = newBitmap(size, image.hasAlphaChannel());
    if (bitmap.isNull()) bitmap = newBitmap(size, image.hasAlphaChannel());  // one more try, as documented
    if (bitmap.isNull()) return {};
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area(QPoint(0, 0), size);
    paintBlack(painter, area);
    painter.drawImage(area, image);
    return bitmap;
}

// The whole frame, each side trimmed to a multiple of 4.
QRect wholeTrimmed(const QImage& image) {
    return QRect(0, 0, trimmedTo4(image.width()), trimmedTo4(image.height()));
}

// Clipping first matters because QImage::copy would pad any area outside the picture with blank
// pixels. A null result means the rectangle and the picture do not overlap.
QImage subImage(const QImage& image, const QRect& rect) {
    const QRect inside = rect.intersected(image.rect());
    if (inside.isEmpty()) return {};
    // The whole picture is shared rather than copied: an unedited clip is "cropped" to itself every frame.
    if (inside == image.rect()) return image;
    return image.copy(inside);
}

// All four values at zero stands for "no crop set". A rectangle with a position but no size does
// not count, and goes on through the crop arithmetic.
bool isZeroRect(const QRectF& r) {
    return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0;
}
bool isWholeImage(const QRectF& r, const QImage& image) {
    return r.x() == 0 && r.y() == 0 && r.width() == image.width() && r.height() == image.height();
}

// Keeps divisors usable: zero, negative, NaN and infinite values are replaced. With the picture's
// own side as fallback, the ratio computed from it becomes 1.
double positiveOr(double value, double fallback) {
    return value > 0 && std::isfinite(value) ? value : fallback;
}

}  // namespace

// Turns a crop frame given in default-size units, y from the bottom, into picture pixels with y
// from the top. For a 1920x1080 picture, default size 960x540, scale size 1x1 and no kept ratio,
// the crop (100, 50, 400, 200) becomes width 800, height 400, x 200 and y 1080 - 100 - 400 = 580.
// Only the whole-frame results are trimmed to multiples of 4.
QImage ZQAVCommonUtil::cropImageWithCGImageRefConfigWithItem(const QImage& image, const ZQAVMainItem& item) {
    if (image.isNull()) return {};
    const double w = image.width(), h = image.height();
    const QRectF crop = item.cropFrame();
    if (isZeroRect(crop) || isWholeImage(crop, image)) return subImage(image, wholeTrimmed(image));

    const QSizeF defaultSize = item.defaultSize();
    const QSizeF scaleSize = item.scaleSize();
    // The ratio is rounded to single precision before it is used, and the floors below can show
    // it: 1344 / 1920 is 0.7, held as 0.69999999, so a crop of 10 gives 6 where double precision
    // would give 7.
    const double sx = float(w / positiveOr(defaultSize.width(), w));
    const double sy = float(h / positiveOr(defaultSize.height(), h));
    const double scaleWidth = positiveOr(scaleSize.width(), 1.0);
    const double scaleHeight = positiveOr(scaleSize.height(), 1.0);

    const double cw = std::floor(crop.width() * sx / scaleWidth);
    double ch = std::floor(crop.height() * sy / scaleHeight);
    // The width stays and the height is worked out anew from it: a width of 800 gives 450, 1422,
    // 600, 1066 or 800 for ratios 0 to 4. Without a notices object ratio 0 applies; any other
    // value leaves the height as cropped.
    if (item.keepAspectRatio()) {
        auto* notices = ZQAVBuilderNotices::shared();
        switch (notices ? notices->preViewRatio() : 0) {
            case 0:
                ch = std::floor(cw * 9 / 16);
                break;
            case 1:
                ch = std::floor(cw * 16 / 9);
                break;
            case 2:
                ch = std::floor(cw * 3 / 4);
                break;
            case 3:
                ch = std::floor(cw * 4 / 3);
                break;
            case 4:
                ch = cw;
                break;
            default:
                break;
        }
    }
    double cx = std::floor(crop.x() * sx / scaleWidth);
    // Needs the final `ch`, so it has to follow the ratio switch. The clamps below then move a
    // rectangle with a negative origin to the edge at its full size instead of cutting it.
    double cy = h - std::floor(crop.y() * sy / scaleHeight) - ch;
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;
    // One NaN or infinite term makes the sum non-finite, so a single test covers all four before
    // they reach the rectangle conversion.
    if (!std::isfinite(cx + cy + cw + ch)) return subImage(image, wholeTrimmed(image));
    const QRectF wanted = QRectF(cx, cy, cw, ch).intersected(QRectF(image.rect()));
    if (wanted.isEmpty()) return subImage(image, wholeTrimmed(image));
    // The floors have left whole numbers in every coordinate, so toRect has nothing to round here.
    return subImage(image, wanted.toRect());
}

QImage ZQAVCommonUtil::rotateCGImage(const QImage& image, double radians, bool flipOverHorizontalAxis,
                                     bool verticalAxis) {
    if (image.isNull() || !std::isfinite(radians)) return {};
    // The layout follows the source's alpha, the same split that newBitmap makes.
    return graphics::BitmapTransforms::rotatedMirrored(image, radians, flipOverHorizontalAxis, verticalAxis,
                                                       image.hasAlphaChannel()
                                                           ? graphics::PixelLayout::BGRAPremultipliedFirst
                                                           : graphics::PixelLayout::BGRX);
}

QImage ZQAVCommonUtil::rotateImage(const QImage& image, double radians, bool flipOverHorizontalAxis,
                                   bool verticalAxis) {
    return rotateCGImage(image, radians, flipOverHorizontalAxis, verticalAxis);
}

QImage ZQAVCommonUtil::scaleCGImageFromCGImageScale(const QImage& image, double scale) {
    if (image.isNull()) return {};
    // A scale that leaves either side under 4 pixels, or one that is zero, negative or NaN, gives
    // an empty size and so a null image.
    return scaledOverBlack(image, scaledSizeOfSize(QSizeF(image.size()), scale));
}

// The sides are trimmed separately, so the proportions can shift a little: 1001x501 at 0.5 becomes
// 500x248.
QSize ZQAVCommonUtil::scaledSizeOfSize(const QSizeF& size, double scale) {
    return QSize(trimmedTo4(size.width() * scale), trimmedTo4(size.height() * scale));
}

// Unlike scaling by a factor, this does not trim to multiples of 4: 960.9x720 gives 960x720.
// ZQAVDrawnPictureStore depends on that to return exactly the size asked for. The negated tests
// reject NaN, and the cap keeps the int casts in range.
QImage ZQAVCommonUtil::scaleCGImageFromCGImageScaleSize(const QImage& image, const QSizeF& size) {
    if (image.isNull() || !(size.width() >= 1) || !(size.height() >= 1)) return {};
    const double side = graphics::Bitmap::kMaxSide;
    return scaledOverBlack(image,
                           QSize(int(std::min(size.width(), side)), int(std::min(size.height(), side))));
}

QColor ZQAVCommonUtil::clorFromHexString(const QString& text) {
    // Like a scanner reading one hexadecimal number: blanks, an optional "0x", then the hex digits.
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) digits = digits.mid(2);
    qsizetype end = 0;
    const auto isHexDigit = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    while (end < digits.size() && end < 8 && isHexDigit(digits.at(end))) ++end;
    bool ok = false;
    // At most eight digits were taken, so the value fits in 32 bits. The conversion fails only
    // when there are none, as for an empty text or one starting with "#", and the colour is then
    // opaque black.
    const uint value = digits.left(end).toUInt(&ok, 16);
    if (!ok) return QColor::fromRgbF(0, 0, 0, 1);
    // Only the low 24 bits count: "0xFF8000" gives red 1, green 128/255 and blue 0, while in
    // "80FF0000" the leading 80 is dropped and the colour is opaque red.
    return QColor::fromRgbF(float(((value >> 16) & 0xff) / 255.0), float(((value >> 8) & 0xff) / 255.0),
                            float((value & 0xff) / 255.0), 1.0f);
}

// Draws into a new bitmap, so the caller's picture stays as it was. A null mask gives a plain
// copy.
QImage ZQAVCommonUtil::inputImage(const QImage& image, const QImage& mask, const QRectF& frame) {
    if (image.isNull()) return {};
    QImage bitmap = newBitmap(image.size(), image.hasAlphaChannel());
    if (bitmap.isNull()) return {};
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(bitmap.rect(), image);
    if (!mask.isNull()) {
        // `frame` counts y from the bottom.
        const QRectF target(frame.x(), image.height() - frame.y() - frame.height(), frame.width(),
                            frame.height());
        // The mask is stretched to the frame and blended over the picture by its own alpha; it
        // does not cut the picture out. For a picture 1080 high, a frame at y 100 with height 200
        // has its top at 780.
        painter.drawImage(target, mask);
    }
    return bitmap;
}

// One factor, taken from the widths, scales both axes, and each edge is trimmed to a multiple of
// 4. For a 1920x1080 picture and default width 960, the crop (101, 50, 401, 201) becomes x 200, y
// 580, width 800 and height 400.
QImage ZQAVCommonUtil::cropImageWithCGImageRefCropFrameImageWitdefaultSize(const QImage& image,
                                                                           const QRectF& cropFrame,
                                                                           const QSizeF& defaultSize) {
    if (image.isNull()) return {};
    if (isZeroRect(cropFrame) || isWholeImage(cropFrame, image)) return subImage(image, wholeTrimmed(image));
    const double s = float(image.width() / positiveOr(defaultSize.width(), image.width()));
    const int cw = trimmedTo4(std::floor(cropFrame.width() * s));
    const int ch = trimmedTo4(std::floor(cropFrame.height() * s));
    // Uses the trimmed height, which keeps the flipped edge in step with it. A negative result
    // becomes 0 in trimmedTo4.
    const double y = image.height() - std::floor(cropFrame.y() * s) - ch;
    const int cx = trimmedTo4(std::floor(cropFrame.x() * s));
    const int cy = trimmedTo4(y);
    const QImage cropped = subImage(image, QRect(cx, cy, cw, ch));
    return cropped.isNull() ? subImage(image, wholeTrimmed(image)) : cropped;
}

// Takes the frame in the picture's own pixels, with no default size. An unset or whole frame
// returns the picture untrimmed, and a frame outside it gives a null image, with no fallback to
// the whole.
QImage ZQAVCommonUtil::cropImageWithCGImageRefCropFrame(const QImage& image, const QRectF& cropFrame) {
    if (image.isNull()) return {};
    if (isZeroRect(cropFrame) || isWholeImage(cropFrame, image)) return image;
    const QRectF flipped(cropFrame.x(), image.height() - cropFrame.y() - cropFrame.height(),
                         cropFrame.width(), cropFrame.height());
    return subImage(image, flipped.toRect());
}

QImage ZQAVCommonUtil::keepImageSizeWithcropImage(const QImage& image, const QRectF& rect) {
    (void)rect;
    if (image.isNull()) return {};
    QImage bitmap = newBitmap(image.size(), true);
    if (bitmap.isNull()) return {};
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 20, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // (100, 100) to (200, 200) with y counted from the bottom.
    painter.drawLine(QPointF(100, image.height() - 100), QPointF(200, image.height() - 200));
    return bitmap;
}

QImage ZQAVCommonUtil::getImageFromCGImageRef(const QImage& image) {
    // A deep copy with its own pixels, where subImage may hand back shared ones.
    return image.copy();
}
