// ZQAVCommonUtil: colour adjustments of a main clip's frame, through ZQAVFilterHelper.
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Utils/Helper/ZQAVFilterHelper.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"

#include <optional>

namespace {

// Neutral adjustments change no pixel. The compositor asks for them on every frame of every clip, so the
// picture is answered as it stands (in the filters' output layout) instead of going through two
// full-frame passes.
std::optional<QImage> unchangedPicture(const QImage& image) {
    // QImage shares its pixels, so this answer costs no pixel copy.
    if (image.format() == QImage::Format_ARGB32_Premultiplied) return image;
    // RGB32 pixels are opaque, so premultiplying leaves their colours as they are and only the
    // format changes.
    if (image.format() == QImage::Format_RGB32) return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Any other format, plain ARGB32 for instance, sends the caller on to the filter even when the
    // values are neutral.
    return std::nullopt;
}

}  // namespace

QImage ZQAVCommonUtil::imageWithWithImageRefSaturationBrightnessContrast(const QImage& image,
                                                                         double saturation, double brightness,
                                                                         double contrast) {
    if (image.isNull()) return {};
    // The comparison is exact: 1, 0, 1 takes the shortcut, while a saturation of 1.001 runs the
    // filter.
    if (saturation == 1 && brightness == 0 && contrast == 1)
        if (auto unchanged = unchangedPicture(image)) return *unchanged;
    return ZQAVFilterHelper::filterImageWithSaturationBrightnessContrast(image, float(saturation),
                                                                         float(brightness), float(contrast))
        .value_or(image);
}

QImage ZQAVCommonUtil::imageWithWithImageRefHue(const QImage& image, double hue) {
    if (image.isNull()) return {};
    if (hue == 0)
        if (auto unchanged = unchangedPicture(image)) return *unchanged;
    return ZQAVFilterHelper::filterImageWithHue(image, float(hue)).value_or(image);
}

// Runs the adjustments as a chain in which each filter works on the result of the one before, so
// reordering the steps can change the picture. Unlike the two methods above, it calls the filters
// for neutral values too.
QImage ZQAVCommonUtil::imageWithWithImageRefPaletteWithItem(const QImage& image, const ZQAVMainItem& item) {
    if (image.isNull()) return {};
    QImage out = image;
    // An empty result leaves `out` as the last successful step made it, and the later steps still
    // run. Each call reads `out` before `step` replaces it, because the argument is evaluated
    // first.
    const auto step = [&out](std::optional<QImage> next) {
        if (next) out = std::move(*next);
    };
    step(ZQAVFilterHelper::filterImageWithSaturationBrightnessContrast(
        out, float(item.saturation()), float(item.brightness()), float(item.contrast())));
    step(ZQAVFilterHelper::filterImageWithHue(out, float(item.hue())));
    step(ZQAVFilterHelper::filterImageWithExposure(out, float(item.exposure())));
    // A stored gamma of 0 becomes 1, 1 becomes 1.5 and -1 becomes 0.5.
    step(ZQAVFilterHelper::filterImageWithGamma(out, float(item.gamma() * 0.5 + 1)));
    step(ZQAVFilterHelper::filterImageWithHighlightWithShadow(out, float(item.highlight()),
                                                              float(item.shadow())));
    step(ZQAVFilterHelper::filterImageWithVibrance(out, float(item.vibrance())));
    step(ZQAVFilterHelper::filterImageWithTint(out, float(item.tint())));
    step(ZQAVFilterHelper::filterImageWithSharpnessWithNoiseLevel(out, float(item.sharpness()),
                                                                  float(item.noise())));
    step(ZQAVFilterHelper::filterImageWithVignette(out, float(item.vignette())));
    step(ZQAVFilterHelper::filterImageWithDiscBlur(out, float(item.discBlur())));
    return out;
}
