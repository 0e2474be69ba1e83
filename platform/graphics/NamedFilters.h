// graphics::filters — the named image filters that the engine's filter library, colour utilities and
// compositors ask for, one function per filter (each in its own Filter<Name>.cpp), on QImage.
//
// Conventions of every function:
// - The input may be any QImage format; it is read as premultiplied ARGB32 and the result is a new picture
//   of the same pixel size in QImage::Format_ARGB32_Premultiplied (except where a function says otherwise).
//   A null input gives a null result; nothing else fails.
// - Colour filters work on the colour values as stored (sRGB-encoded), unpremultiplied, and keep alpha; a
//   filter whose parameter is measured in light (exposure in stops, white balance in kelvin) converts to
//   linear light for that step. Brightness means Rec. 709 luma (0.2126 R + 0.7152 G + 0.0722 B).
// - Points and rectangles are in pixels measured from the picture's bottom-left corner, y up, as the
//   callers compute centres and insets. Angles are radians, counter-clockwise in that y-up frame.
// - Samples that fall outside the picture repeat the border pixel (blurs and distortions do not darken or
//   fade the edges of a frame).
// - A default written beside a parameter is the project's choice for a value the callers leave unset.
//   Radii and positions are in pixels, so a filter left at its defaults looks smaller on a larger frame.
// - Heavy filters (blurs, distortions) spread rows over the cores the process may use.
//
// Stateless and reentrant: any thread may call any function, several at once.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QVector4D>

namespace graphics::filters {

// ---- Colour adjustments ----------------------------------------------------------------------------------

// Saturation (mix between luma and colour: 0 grey, 1 unchanged, above 1 stronger), then brightness (added),
// then contrast (scaled about 0.5). Defaults: the identity.
QImage colorControls(const QImage& image, float saturation = 1.0f, float brightness = 0.0f,
                     float contrast = 1.0f);

// Turns the hue by `angle` radians about the grey axis (a positive angle takes red towards green, 2π/3
// takes red exactly to green); greys and the sum R + G + B stay. Default 0: the identity.
QImage hueAdjust(const QImage& image, float angle = 0.0f);

// Multiplies the linear light of every channel by 2^ev. Default 0: the identity.
QImage exposureAdjust(const QImage& image, float ev = 0.0f);

// Raises every channel to `power`. Default 1: the identity.
QImage gammaAdjust(const QImage& image, float power = 1.0f);

// Tone-curve approximation of a highlight and shadow adjustment: `highlightAmount` below 1 pulls bright
// tones down, above 1 pushes them up; `shadowAmount` above 0 lifts dark tones, below 0 deepens them. The
// change is added to all three channels alike (hue kept). Defaults 1 and 0: the identity.
QImage highlightShadowAdjust(const QImage& image, float highlightAmount = 1.0f, float shadowAmount = 0.0f);

// Saturates weak colours more than strong ones: each channel moves away from the largest by
// 3 × amount × (largest − mean). Negative amounts desaturate. Default 0: the identity.
QImage vibrance(const QImage& image, float amount = 0.0f);

// The classic sepia matrix (R' = .393R + .769G + .189B, G' = .349R + .686G + .168B,
// B' = .272R + .534G + .131B) mixed with the original by `intensity`. Default 1: full sepia.
QImage sepiaTone(const QImage& image, float intensity = 1.0f);

// White balance: the colours are adapted (Bradford, in linear light) from the white of `neutral` to the
// white of `targetNeutral`, each given as (temperature in kelvin, tint). The white of a temperature lies on
// the Planckian locus; a tint moves it off the locus, +1 towards magenta by 0.0001 in v of CIE 1960 uv (so
// ±100 is a strong cast). Temperatures are limited to
// 1667..25000 K. White adapted from 6500 to a lower temperature turns warm (orange), to a higher one cool
// (blue). Defaults (6500, 0) and (6500, 0): the identity.
QImage temperatureAndTint(const QImage& image, QPointF neutral = {6500.0, 0.0},
                          QPointF targetNeutral = {6500.0, 0.0});

// Maps white to `color` and scales every channel by the colour's channel. Default white: the identity.
QImage whitePointAdjust(const QImage& image, const QColor& color = Qt::white);

// 1 − value on every colour channel; alpha kept.
QImage colorInvert(const QImage& image);

// The sRGB encoding curve applied to the stored values as if they were linear (brightens mid tones).
QImage linearToSRGBToneCurve(const QImage& image);

// The sRGB decoding curve applied to the stored values (darkens mid tones).
QImage sRGBToneCurveToLinear(const QImage& image);

// Every pixel (R, G, B, A), unpremultiplied, becomes (r·P, g·P, b·P, a·P) + bias for the four row vectors
// r, g, b, a, clamped to 0..1. Defaults: the identity matrix and no bias. Straight-alpha input
// (QImage::Format_ARGB32, as randomGenerator makes) is read without premultiplying.
QImage colorMatrix(const QImage& image, QVector4D rVector = {1, 0, 0, 0}, QVector4D gVector = {0, 1, 0, 0},
                   QVector4D bVector = {0, 0, 1, 0}, QVector4D aVector = {0, 0, 0, 1},
                   QVector4D biasVector = {0, 0, 0, 0});

// The smallest of R, G and B in all three channels (a grey picture); alpha kept.
QImage minimumComponent(const QImage& image);

// Three colour replacements. For each entry, with d the RGB distance of a pixel from its centre colour, the
// weight is 1 − smoothstep(closeness × contrast, closeness, d): 1 near the centre, 0 from `closeness` on.
// The entry of the largest weight w wins and the pixel becomes mix(pixel, its replacement, w). Defaults:
// the three entries below (dark, mid and light reddish tones), the project's choice.
struct SpotColorEntry {
    QColor centerColor;
    QColor replacementColor;
    float closeness;
    float contrast;
};
struct SpotColorParameters {
    SpotColorEntry entries[3] = {
        {QColor::fromRgbF(0.0784f, 0.0627f, 0.0706f), QColor::fromRgbF(0.4392f, 0.1922f, 0.1961f), 0.22f,
         0.98f},
        {QColor::fromRgbF(0.5255f, 0.3059f, 0.3451f), QColor::fromRgbF(0.9137f, 0.5608f, 0.5059f), 0.15f,
         0.98f},
        {QColor::fromRgbF(0.9216f, 0.4549f, 0.3333f), QColor::fromRgbF(0.9098f, 0.7529f, 0.6078f), 0.50f,
         0.99f},
    };
};
QImage spotColor(const QImage& image, const SpotColorParameters& parameters = {});

// ---- Photo looks (approximations of named looks; see each file) ------------------------------------------

QImage photoEffectProcess(const QImage& image);   // cross-processed: cyan-green shadows, warm highlights
QImage photoEffectFade(const QImage& image);      // lifted blacks, softened contrast and colour
QImage photoEffectMono(const QImage& image);      // black and white, plain contrast (R = G = B)
QImage photoEffectChrome(const QImage& image);    // stronger colour and contrast
QImage photoEffectInstant(const QImage& image);   // instant-print: faded, warm, creamy highlights
QImage photoEffectNoir(const QImage& image);      // black and white, hard contrast (R = G = B)
QImage photoEffectTransfer(const QImage& image);  // warm vintage print, golden mid tones
QImage photoEffectTonal(const QImage& image);     // black and white, soft contrast (R = G = B)

// Old film: sepia at 0.8, multiplied by vertical scratches drawn from the fixed noise field of
// randomGenerator stretched 1.5 × 25; the same in every frame.
QImage oldFilm(const QImage& image);

// ---- Blurs and detail ------------------------------------------------------------------------------------

// Mean over a (2·round(radius) + 1)² box. Default radius 10.
QImage boxBlur(const QImage& image, float radius = 10.0f);

// Mean over a disc of `radius` pixels (at most 256). Default radius 8.
QImage discBlur(const QImage& image, float radius = 8.0f);

// Gaussian of standard deviation `radius` pixels (three box passes each way). Default radius 10.
QImage gaussianBlur(const QImage& image, float radius = 10.0f);

// Mean along a line of length 2·radius through each pixel at `angle`. Defaults radius 20, angle 0
// (horizontal).
QImage motionBlur(const QImage& image, float radius = 20.0f, float angle = 0.0f);

// Radial streaks towards `center`: each pixel averages the picture along the segment from itself towards
// the centre, over amount / 200 of its distance to the centre. Defaults centre (150, 150), amount 20.
QImage zoomBlur(const QImage& image, QPointF center = {150.0, 150.0}, float amount = 20.0f);

// Smooths differences from the 3 × 3 neighbourhood smaller than `noiseLevel` (in 0..1 of brightness), then
// sharpens what is left by `sharpness` (unsharp mask). Defaults 0.02 and 0.4; (0, 0) is the identity.
QImage noiseReduction(const QImage& image, float noiseLevel = 0.02f, float sharpness = 0.4f);

// ---- Stylize and distort ---------------------------------------------------------------------------------

// Darkens (positive intensity) or lightens (negative) towards the corners: factor
// 1 − intensity · smoothstep(0, 1, (radius · d)²), d the distance from the centre divided by the
// half-diagonal. Defaults intensity 0 (the identity), radius 1.
QImage vignette(const QImage& image, float intensity = 0.0f, float radius = 1.0f);

// Monochrome halftone: dots on a grid of period `width` turned by `angle` about `center`, grown by
// darkness; `sharpness` 0..1 hardens the dot edges. Defaults centre (150, 150), angle 0, width 6,
// sharpness 0.7.
QImage dotScreen(const QImage& image, QPointF center = {150.0, 150.0}, float angle = 0.0f, float width = 6.0f,
                 float sharpness = 0.7f);

// Squares of `scale` pixels aligned on `center`, each filled with the mean of its pixels. Defaults centre
// (150, 150), scale 8.
QImage pixellate(const QImage& image, QPointF center = {150.0, 150.0}, float scale = 8.0f);

// Op-art tiling: the plane is cut into square tiles of `width` turned by `angle` about `center`; each tile
// shows the picture around its own place shrunk by `scale` (a wider view in every tile). Defaults centre
// (150, 150), scale 2.8, angle 0, width 65.
QImage opTile(const QImage& image, QPointF center = {150.0, 150.0}, float scale = 2.8f, float angle = 0.0f,
              float width = 65.0f);

// Tunnel: inside `radius` around `center` the picture stays; outside, the ring at the radius is drawn
// outwards as walls that twist by up to `rotation` radians with distance. Defaults centre (150, 150),
// rotation 0, radius 100.
QImage lightTunnel(const QImage& image, QPointF center = {150.0, 150.0}, float rotation = 0.0f,
                   float radius = 100.0f);

// Droste: the picture recurs inside the rectangle spanned by the two inset points, laid out along a
// log-polar spiral with `strands` arms repeating `periodicity` times per turn, turned by `rotation` and
// magnified by `zoom`. Defaults (200, 200), (400, 400), 1, 1, 0, 1.
QImage droste(const QImage& image, QPointF insetPoint0 = {200.0, 200.0}, QPointF insetPoint1 = {400.0, 400.0},
              float strands = 1.0f, float periodicity = 1.0f, float rotation = 0.0f, float zoom = 1.0f);

// ---- Generators, compositing and geometry ----------------------------------------------------------------

// A fixed field of uniform noise, every channel (alpha too) independent per pixel, anchored at the
// bottom-left corner: the same size always gives the same pixels, and a larger size extends a smaller one.
// Straight (not premultiplied) alpha: QImage::Format_ARGB32.
QImage randomGenerator(QSize size);
// One channel (0 R, 1 G, 2 B, 3 A) of that field at pixel (x, y) counted from the bottom-left corner.
float randomValue(int x, int y, int channel);

// `image` drawn over `background` (Porter-Duff source over). The result has the size of the union of the
// two, both anchored at the bottom-left corner; either may be null.
QImage sourceOverCompositing(const QImage& image, const QImage& background);

// image × background + image × (1 − background alpha) + background × (1 − image alpha), premultiplied;
// the result's size as for sourceOverCompositing.
QImage multiplyCompositing(const QImage& image, const QImage& background);

// Lanczos (a = 3) resampling by `scale` vertically and scale × aspectRatio horizontally. The result is
// ceil(size × factor) pixels (at least 1), so a fill scale always covers the size it was computed for;
// null beyond 32768 pixels a side or 256 M pixels. Defaults 1 and 1.
QImage lanczosScaleTransform(const QImage& image, float scale = 1.0f, float aspectRatio = 1.0f);

// The part of `image` inside `rectangle` (bottom-left origin, y up; edges rounded to whole pixels). Cropping
// a picture to (0, 0, W, H) keeps its bottom-left W × H pixels. A rectangle outside the picture gives null.
QImage crop(const QImage& image, const QRectF& rectangle);

}  // namespace graphics::filters
