/*
 * Runs named image filters on a picture and turns a null answer into an empty optional. A request
 * is either a numeric code, which a switch maps to a filter with fixed parameters, or a method
 * that takes the strength of one adjustment and rescales it where needed. The box blur stands
 * apart: it works out an odd kernel size, brings the pixels to 32 bits and calls a convolution
 * that reports failure through an error object.
 */
#include "Veltrane/Utils/Helper/ZQAVFilterHelper.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterType.h"
#include "platform/core/Error.h"
#include "platform/core/SystemLog.h"
#include "platform/graphics/BitmapBoxConvolution.h"
#include "platform/graphics/NamedFilters.h"

namespace filters = graphics::filters;

namespace {

// The named filters answer a null picture when theirs could not be made; that becomes "nothing".
std::optional<QImage> result(QImage image) {
    if (image.isNull()) return std::nullopt;
    return image;
}

// Dividing by 2.0 keeps the half pixel of an odd side: 5 × 3 gives (2.5, 1.5).
QPointF centreOf(const QImage& image) {
    return {image.width() / 2.0, image.height() / 2.0};
}

}  // namespace

std::optional<QImage> ZQAVFilterHelper::filterImageWithType(const QImage& image, int64_t type) {
    // Stops a null picture here for every code, before a centre is taken from its zero size.
    if (image.isNull()) return std::nullopt;
    switch (type) {
        case ZQAVFilterTypePhotoEffectProcess:
            return result(filters::photoEffectProcess(image));
        case ZQAVFilterTypePhotoEffectFade:
            return result(filters::photoEffectFade(image));
        case ZQAVFilterTypePhotoEffectMono:
            return result(filters::photoEffectMono(image));
        case ZQAVFilterTypeBoxBlur:
            return result(filters::boxBlur(image));
        case ZQAVFilterTypeMotionBlur:
            return result(filters::motionBlur(image));
        case ZQAVFilterTypeZoomBlur:
            return result(filters::zoomBlur(image));
        case ZQAVFilterTypeLinearToSRGBToneCurve:
            return result(filters::linearToSRGBToneCurve(image));
        case ZQAVFilterTypeSRGBToneCurveToLinear:
            return result(filters::sRGBToneCurveToLinear(image));
        case ZQAVFilterTypeColorInvert:
            return result(filters::colorInvert(image));
        case ZQAVFilterTypeDotScreen:
            return result(filters::dotScreen(image));
        case ZQAVFilterTypePixellate:
            return result(filters::pixellate(image));
        case ZQAVFilterTypeSpotColor:
            return result(filters::spotColor(image));
        case ZQAVFilterTypeOpTile:
            return result(filters::opTile(image));
        case ZQAVFilterTypePhotoEffectChrome:
            return result(filters::photoEffectChrome(image));
        case ZQAVFilterTypePhotoEffectInstant:
            return result(filters::photoEffectInstant(image));
        case ZQAVFilterTypePhotoEffectNoir:
            return result(filters::photoEffectNoir(image));
        case ZQAVFilterTypePhotoEffectTransfer:
            return result(filters::photoEffectTransfer(image));
        case ZQAVFilterTypePhotoEffectTonal:
            return result(filters::photoEffectTonal(image));
        case ZQAVFilterTypeOldFilm:
            // Already passed through result() inside the method, so it is not wrapped again.
            return oldFilmEffectWithCiimage(image);
        case ZQAVFilterTypeDiscBlur:
            return result(filters::discBlur(image));
        case ZQAVFilterTypeWhitePointRed:
            // The three white point codes share one filter and differ only in the pure primary
            // handed to it.
            return result(filters::whitePointAdjust(image, QColor::fromRgbF(1, 0, 0)));
        case ZQAVFilterTypeWhitePointBlue:
            return result(filters::whitePointAdjust(image, QColor::fromRgbF(0, 0, 1)));
        case ZQAVFilterTypeWhitePointGreen:
            return result(filters::whitePointAdjust(image, QColor::fromRgbF(0, 1, 0)));
        case ZQAVFilterTypeLightTunnel:
            return result(filters::lightTunnel(image, centreOf(image)));
        case ZQAVFilterTypeLightTunnelTwisted:
            // Same filter as the plain tunnel, which leaves the last two arguments at their
            // defaults.
            return result(filters::lightTunnel(image, centreOf(image), 40.0f, 15.0f));
        case ZQAVFilterTypeDroste: {
            // The two points lie 100 pixels either side of the centre on both axes, whatever the
            // picture's size: 640 × 480 has its centre at (320, 240) and gets (220, 140) and (420,
            // 340).
            const QPointF centre = centreOf(image);
            return result(
                filters::droste(image, centre - QPointF(100, 100), centre + QPointF(100, 100), 2, 3, 0, 2));
        }
        default:
            return std::nullopt;
    }
}

std::optional<QImage> ZQAVFilterHelper::oldFilmEffectWithCiimage(const QImage& image) {
    return result(filters::oldFilm(image));
}

std::optional<QImage> ZQAVFilterHelper::filterImageWithSaturationBrightnessContrast(const QImage& image,
                                                                                    float saturation,
                                                                                    float brightness,
                                                                                    float contrast) {
    return result(filters::colorControls(image, saturation, 0.3f * brightness, contrast));
}

std::optional<QImage> ZQAVFilterHelper::filterImageWithHue(const QImage& image, float hue) {
    return result(filters::hueAdjust(image, -hue));
}

std::optional<QImage> ZQAVFilterHelper::filterImageWithGamma(const QImage& image, float gamma) {
    return result(filters::gammaAdjust(image, gamma));
}

std::optional<QImage> ZQAVFilterHelper::filterImageWithHighlightWithShadow(const QImage& image,
                                                                           float highlight, float shadow) {
    // Only a positive highlight is tripled and given the second pass. With highlight 0.5, x is
    // 1.5, so the first filter gets 2.5 and the second gets saturation 0.55 and brightness 0.45.
    // With −0.4, x stays −0.4, the first filter gets 0.6 and its picture is the answer.
    const float x = highlight > 0 ? 3.0f * highlight : highlight;
    const QImage adjusted = filters::highlightShadowAdjust(image, 1.0f + x, shadow);
    if (highlight <= 0) return result(adjusted);
    // The first pass can fail by itself; its null picture must not go into the second.
    if (adjusted.isNull()) return std::nullopt;
    return result(filters::colorControls(adjusted, 1.0f - 0.3f * x, 0.3f * x));
}

std::optional<QImage> ZQAVFilterHelper::filterImageWithVibrance(const QImage& image, float vibrance) {
    return result(filters::vibrance(image, vibrance));
}

std::optional<QImage> ZQAVFilterHelper::filterImageWithMonochrome(const QImage& image, float monochrome) {
    return result(filters::sepiaTone(image, monochrome));
}

std::optional<QImage> ZQAVFilterHelper::filterImageWithTint(const QImage& image, float tint) {
    // Only the first number of the pair moves; the second stays 0 on both sides. Tint 0 makes the
    // two pairs equal, and 0.5 gives a target of 5000.
    return result(filters::temperatureAndTint(image, {6500.0, 0.0}, {6500.0 - 3000.0 * tint, 0.0}));
}

std::optional<QImage> ZQAVFilterHelper::filterImageWithSharpnessWithNoiseLevel(const QImage& image,
                                                                               float sharpness,
                                                                               float noiseLevel) {
    // The filter takes noise level before sharpness, the reverse of this method's parameters.
    return result(filters::noiseReduction(image, noiseLevel, sharpness));
}

std::optional<QImage> ZQAVFilterHelper::filterImageWithVignette(const QImage& image, float vignette) {
    return result(filters::vignette(image, vignette, 1.0f));
}

std::optional<QImage> ZQAVFilterHelper::filterImageWithDiscBlur(const QImage& image, float radius) {
    // Filter code ZQAVFilterTypeDiscBlur runs the same filter but leaves the radius at its
    // default.
    return result(filters::discBlur(image, radius));
}

std::optional<QImage> ZQAVFilterHelper::filterImageWithExposure(const QImage& image, float ev) {
    return result(filters::exposureAdjust(image, ev));
}

std::optional<QImage> ZQAVFilterHelper::GaussianBlurImage(const QImage& image, double radius) {
    return result(filters::gaussianBlur(image, float(radius)));
}

std::optional<QImage> ZQAVFilterHelper::blurryImage(const QImage& image, double level) {
    if (image.isNull()) return std::nullopt;
    // An out-of-range level is replaced, not clamped: 1.2 becomes 0.5 and so a kernel of 51, not
    // 101.
    if (level < 0 || level > 1) level = 0.5;
    int kernel = int(100 * level);
    // Even sizes go up by one and odd ones stay, so the box has a middle pixel: level 0.3 gives
    // 30, then 31. Over levels 0 to 1 the result runs from 1 to 101.
    kernel = kernel - kernel % 2 + 1;

    // The convolution averages 32-bit pixels channel by channel; anything narrower is widened first.
    const QImage source =
        image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The input was checked above, so a null source means the widening itself failed.
    if (source.isNull()) {
        core::SystemLog::error(QStringLiteral("No pixelbuffer"));
        return std::nullopt;
    }
    core::Error error;
    auto blurred = graphics::BitmapBoxConvolution::convolve(source, kernel, kernel, &error);
    if (!blurred) {
        // The arguments are valid by construction, so the convolution fails only when its output picture
        // cannot be allocated (its error 4).
        if (error.code == 4)
            core::SystemLog::error(QStringLiteral("No pixelbuffer"));
        else
            core::SystemLog::error(QStringLiteral("error from convolution %1").arg(error.code));
        return std::nullopt;
    }
    return blurred;
}
