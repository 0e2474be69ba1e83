// ZQAVFilterHelper — the engine's library of CPU image filters: the look of a filter code (ZQAVFilterType 1
// to 26) that a filter item lays over a whole frame, the single colour adjustments that the colour utilities
// of the timeline model chain together, and the blurs (the box blur of a clip's blurred areas, a Gaussian
// blur). Each method sets the parameters of one named filter of graphics::filters and runs it.
//
// Class methods only, no state: any thread may call any method, several at once (the compositors call them
// on their rendering threads).
//
// Results: pictures are values. Every method answers a new picture (QImage::Format_ARGB32_Premultiplied,
// the size of its input; blurryImage keeps the input's format) or std::nullopt — for an unknown filter code,
// a null input, or when the pixels could not be made (memory). An answered picture is never null, so a
// caller that gets nothing keeps the picture it has and never draws an unwritten buffer:
//
//     if (auto filtered = ZQAVFilterHelper::filterImageWithType(frame, item.filterType())) frame = *filtered;
//
// Positions are in pixels from the picture's bottom-left corner; the centre of a picture is
// (width / 2, height / 2).
#pragma once

#include <QImage>

#include <cstdint>
#include <optional>

class ZQAVFilterHelper {
  public:
    // The look of filter code `type` (1 to 26, see ZQAVFilterType) over `image`; nothing for any other code.
    static std::optional<QImage> filterImageWithType(const QImage& image, int64_t type);

    // Old film (code 19): sepia at 0.8 multiplied by fixed vertical scratches; the same in every frame.
    static std::optional<QImage> oldFilmEffectWithCiimage(const QImage& image);

    // ---- Single adjustments ----

    // Saturation and contrast as given; brightness scaled by 0.3 (so the panel's 1.0 adds 0.3).
    static std::optional<QImage> filterImageWithSaturationBrightnessContrast(const QImage& image,
                                                                             float saturation,
                                                                             float brightness,
                                                                             float contrast);
    // Hue turned by −hue radians (the sign is inverted).
    static std::optional<QImage> filterImageWithHue(const QImage& image, float hue);
    // Every channel raised to `gamma`.
    static std::optional<QImage> filterImageWithGamma(const QImage& image, float gamma);
    // Highlight amount 1 + x and shadow amount `shadow`, with x = 3 × highlight for a positive highlight
    // (else x = highlight); a positive highlight is then brightened by 0.3 × x and desaturated to
    // 1 − 0.3 × x.
    static std::optional<QImage> filterImageWithHighlightWithShadow(const QImage& image, float highlight,
                                                                    float shadow);
    static std::optional<QImage> filterImageWithVibrance(const QImage& image, float vibrance);
    // Sepia tone of intensity `monochrome`.
    static std::optional<QImage> filterImageWithMonochrome(const QImage& image, float monochrome);
    // White balance from 6500 K to 6500 − 3000 × tint K (tint 1 warms to 3500 K, −1 cools to 9500 K).
    static std::optional<QImage> filterImageWithTint(const QImage& image, float tint);
    static std::optional<QImage> filterImageWithSharpnessWithNoiseLevel(const QImage& image, float sharpness,
                                                                        float noiseLevel);
    // Vignette of radius 1 and intensity `vignette`.
    static std::optional<QImage> filterImageWithVignette(const QImage& image, float vignette);
    // Disc blur of radius `radius` pixels.
    static std::optional<QImage> filterImageWithDiscBlur(const QImage& image, float radius);
    // Exposure of `ev` stops.
    static std::optional<QImage> filterImageWithExposure(const QImage& image, float ev);

    // ---- Blurs ----

    // Gaussian blur of standard deviation `radius` pixels.
    static std::optional<QImage> GaussianBlurImage(const QImage& image, double radius);

    // Box blur with edges extended, kernel k × k with k = 100 × level truncated and made odd
    // (k − k mod 2 + 1: level 0 gives 1, an unblurred copy; 0.25 gives 25; 1 gives 101). A level outside
    // 0..1 counts as 0.5. Same size and format as the input when it holds 32-bit pixels; other formats are
    // blurred as premultiplied ARGB32. Failures are also written to the system log.
    static std::optional<QImage> blurryImage(const QImage& image, double level);
};
