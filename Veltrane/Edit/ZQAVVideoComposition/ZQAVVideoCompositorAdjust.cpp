// A main clip's own picture adjustments: blurred areas, crop, rotation and flips, colour, hue.
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositor.h"
#include "Veltrane/Utils/AnimatedImage/ZQCGImageRefUtil.h"
#include "Veltrane/Utils/Helper/ZQAVFilterHelper.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

QImage ZQAVVideoCompositor::adjustCGImageConfigWithItem(const QImage& image, const ZQAVMainItem& item) {
    return adjustCGImageConfigWithItemWithThumbImage(image, item, false);
}

QImage ZQAVVideoCompositor::adjustCGImageConfigWithItemWithThumbImage(const QImage& image,
                                                                      const ZQAVMainItem& item,
                                                                      bool thumbImage) {
    std::lock_guard lock(frameMutex_);
    if (image.isNull()) return {};
    // Each step that cannot make its picture is left out; the picture goes on without it.
    const QImage blurred = item.gaussAreas().isEmpty() ? image : addGaussianBlur(image, item);
    QImage cropped = ZQAVCommonUtil::cropImageWithCGImageRefConfigWithItem(blurred, item);
    if (cropped.isNull()) cropped = blurred;
    // A still stands upright already, its file's mirror included; a stored picture is mirrored here.
    const double radians = thumbImage ? 0.0 : item.radians();
    const bool flipH = item.flipHorizontal() != (!thumbImage && item.sourceMirrored());
    const bool flipV = item.flipVertical();
    // An upright, unmirrored clip (nearly every frame) keeps its picture: redrawing it unturned would
    // copy the whole frame for nothing.
    QImage turned = radians == 0 && !flipH && !flipV ? cropped
                                                     : ZQAVCommonUtil::rotateCGImage(cropped, radians, flipH, flipV);
    if (turned.isNull()) turned = cropped;
    const QImage coloured = ZQAVCommonUtil::imageWithWithImageRefSaturationBrightnessContrast(
        turned, float(item.saturation()), float(item.brightness()), float(item.contrast()));
    return ZQAVCommonUtil::imageWithWithImageRefHue(coloured.isNull() ? turned : coloured, float(item.hue()));
}

QImage ZQAVVideoCompositor::addGaussianBlur(const QImage& image, const ZQAVMainItem& item) {
    std::lock_guard lock(frameMutex_);
    if (image.isNull()) return {};
    const int W = image.width(), H = image.height();
    // The areas are measured on the picture as the blur panel showed it; a size the panel never set
    // counts as the picture's own (ratio 1, scale 1).
    const double defaultWidth = item.defaultSize().width();
    const float ratio = float(defaultWidth > 0 ? W / defaultWidth : 1.0);
    const QSizeF scale = item.scaleSize();
    const double sx = scale.width() > 0 ? scale.width() : 1.0;
    const double sy = scale.height() > 0 ? scale.height() : 1.0;
    const double level = item.gaussLevel() * 1.0 / 100.0;

    // First pass: every patch cut from the unblurred picture, so overlapping areas never blur twice.
    std::vector<ZQCGImageRefUtil> patches;
    for (const QRectF& area : item.gaussAreas()) {
        const int w = int(std::floor(area.width() * ratio / sx));
        const int h = int(std::floor(area.height() * ratio / sy));
        const int x = int(std::floor(area.x() * ratio / sx));
        const int y = int(std::floor(area.y() * ratio / sy));
        // Measured from the bottom-left corner; clamped to the picture.
        const QRect rect = QRect(x, H - y - h, w, h).intersected(image.rect());
        if (rect.isEmpty()) continue;
        const std::optional<QImage> blurred = ZQAVFilterHelper::blurryImage(image.copy(rect), level);
        if (!blurred || blurred->isNull()) continue;
        patches.emplace_back(*blurred, QRectF(rect));
    }

    // Second pass on an opaque bitmap: the picture, then each patch in list order.
    QImage canvas(image.size(), QImage::Format_RGB32);
    if (canvas.isNull()) return image;
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.drawImage(QPoint(0, 0), image);
    for (const ZQCGImageRefUtil& patch : patches) painter.drawImage(patch.imageFrame(), patch.imageRef());
    painter.end();
    return canvas.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage ZQAVVideoCompositor::removeBlackBgWithImage(const QImage& image) {
    if (image.isNull()) return {};
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if (qRed(row[x]) == 0 && qGreen(row[x]) == 0 && qBlue(row[x]) == 0) row[x] = 0;
    }
    return result;
}

std::array<float, 3> ZQAVVideoCompositor::rgbToHSV(float red, float green, float blue) {
    const float value = std::max({red, green, blue});
    const float delta = value - std::min({red, green, blue});
    if (value == 0.0f) return {-1.0f, 0.0f, value};
    const float saturation = delta / value;
    if (delta == 0.0f) return {0.0f, saturation, value};
    float hue;
    if (red == value)
        hue = (green - blue) / delta;
    else if (green == value)
        hue = 2 + (blue - red) / delta;
    else
        hue = 4 + (red - green) / delta;
    hue *= 60;
    if (hue < 0) hue += 360;
    return {hue / 360, saturation, value};
}
