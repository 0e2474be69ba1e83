// ZQAVCommonUtil: colour adjustments of a main clip's frame, through ZQAVFilterHelper.
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Utils/Helper/ZQAVFilterHelper.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"

QImage ZQAVCommonUtil::imageWithWithImageRefSaturationBrightnessContrast(const QImage& image,
                                                                         double saturation, double brightness,
                                                                         double contrast) {
    if (image.isNull()) return {};
    return ZQAVFilterHelper::filterImageWithSaturationBrightnessContrast(image, float(saturation),
                                                                         float(brightness), float(contrast))
        .value_or(image);
}

QImage ZQAVCommonUtil::imageWithWithImageRefHue(const QImage& image, double hue) {
    if (image.isNull()) return {};
    return ZQAVFilterHelper::filterImageWithHue(image, float(hue)).value_or(image);
}

QImage ZQAVCommonUtil::imageWithWithImageRefPaletteWithItem(const QImage& image, const ZQAVMainItem& item) {
    if (image.isNull()) return {};
    QImage out = image;
    const auto step = [&out](std::optional<QImage> next) {
        if (next) out = std::move(*next);
    };
    step(ZQAVFilterHelper::filterImageWithSaturationBrightnessContrast(
        out, float(item.saturation()), float(item.brightness()), float(item.contrast())));
    step(ZQAVFilterHelper::filterImageWithHue(out, float(item.hue())));
    step(ZQAVFilterHelper::filterImageWithExposure(out, float(item.exposure())));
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
