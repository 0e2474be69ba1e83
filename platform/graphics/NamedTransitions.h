// graphics::transitions — the named transitions between two pictures that the engine's transition helper
// asks for, one function per transition (each in its own Transition<Name>.cpp), on QImage.
//
// Conventions of every function:
// - `time` is the progress from 0 to 1. Values outside are clamped, as the platform's transitions clamp
//   theirs: a caller that passes seconds of a longer window sees the transition finish at 1. At 0 the
//   result is `from`, at 1 it is `to`, pixel for pixel.
// - The result has the size of `from` (the render size) in QImage::Format_ARGB32_Premultiplied and covers
//   it whole. `to` is read where it lies: when its size differs it is anchored at the bottom-left corner and
//   transparent beyond its edges. A null `from` gives a null result.
// - Points, rectangles and angles as in NamedFilters.h: pixels from the bottom-left corner, y up, radians
//   counter-clockwise. A null (invalid) extent means the whole picture, the project's choice.
// - A default written beside a parameter is the project's choice for a value the callers leave unset.
// - Rows are spread over the cores the process may use.
//
// Stateless and reentrant: any thread may call any function, several at once.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

namespace graphics::transitions {

// mix(from, to, time) of every premultiplied pixel.
QImage dissolve(const QImage& from, const QImage& to, double time);

// A bar of light `width` pixels wide sweeps across `extent` in the direction `angle`, `to` appearing
// behind it; the bar is `color` at its middle, mixed in by `opacity` and fading to its edges. Defaults:
// extent the whole picture, color (0.6, 1, 0.8), angle 0, width 200, opacity 1.3.
QImage copyMachine(const QImage& from, const QImage& to, double time, const QRectF& extent = {},
                   const QColor& color = QColor::fromRgbF(0.6f, 1.0f, 0.8f), float angle = 0.0f,
                   float width = 200.0f, float opacity = 1.3f);

// `from` rolls up like a page around a cylinder of `radius`, the fold moving across `extent` against the
// direction `angle`, showing `to` beneath. The back of the page is `backsideImage` when given, else the
// page's own picture washed out towards white (paper seen from behind). The cylinder is lit from above; a
// `shadingImage`, when given, darkens the curl by its brightness (each of its pixels scales the light by
// 0.75 + 0.25 × its luma). The page is the band of the picture that the extent spans along the direction;
// what lies beyond its far side counts as already uncovered. Defaults: no shading or backside image,
// angle 0, radius 100, extent the whole picture.
QImage pageCurl(const QImage& from, const QImage& to, double time, const QImage& shadingImage = {},
                float angle = 0.0f, float radius = 100.0f, const QRectF& extent = {},
                const QImage& backsideImage = {});

// A flash of `color` grows from `center` with rays (striations) until it fills the picture at
// `fadeThreshold`, then fades into `to`. The rays reach `maxStriationRadius` times the flash core,
// `striationStrength` sets how bright they are and `striationContrast` how sharp. Defaults: centre
// (150, 150), extent the whole picture, colour (1, 0.8, 0.6), 2.58, 0.5, 1.375, 0.85.
QImage flash(const QImage& from, const QImage& to, double time, QPointF center = {150.0, 150.0},
             const QRectF& extent = {}, const QColor& color = QColor::fromRgbF(1.0f, 0.8f, 0.6f),
             float maxStriationRadius = 2.58f, float striationStrength = 0.5f,
             float striationContrast = 1.375f, float fadeThreshold = 0.85f);

// `to` shows through holes that open on a grid of cells 2 × radius wide, turned by `angle` about
// `center`, squeezed across by 1 + compression / 100, opening first near the centre and spreading out.
// An approximation (the named look has no published formula). Defaults: centre (150, 150), angle 2,
// radius 150, compression 300.
QImage mod(const QImage& from, const QImage& to, double time, QPointF center = {150.0, 150.0},
           float angle = 2.0f, float radius = 150.0f, float compression = 300.0f);

// A straight edge `width` pixels soft sweeps across `extent` in the direction `angle`, `to` behind it;
// inside the edge `color` is mixed in by `opacity`. Defaults: extent the whole picture, colour white,
// angle 0, width 300, opacity 0.
QImage swipe(const QImage& from, const QImage& to, double time, const QRectF& extent = {},
             const QColor& color = Qt::white, float angle = 0.0f, float width = 300.0f, float opacity = 0.0f);

}  // namespace graphics::transitions
