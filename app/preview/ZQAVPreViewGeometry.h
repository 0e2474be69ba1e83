// ZQAVPreViewGeometry — the one mapping between the render rectangle (points of the render size, origin at
// the lower left, y upwards) and a widget that shows it: the picture is magnified by
// m = min(widget width / render width, widget height / render height), centred left to right and set on
// the widget's bottom edge. The preview's surface, its drag views and the full-screen window all place the
// picture through it. Also the aspect-ratio table of the preview panel and the place of the full-screen
// control bar. Plain functions of values; any thread.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstdint>

namespace ZQAVPreViewGeometry {

// m; 0 for an empty render size or widget.
double magnification(const QSizeF& widget, const QSizeF& render);
// Where the render rectangle lies in the widget (widget coordinates, y down).
QRectF renderRectInWidget(const QSizeF& widget, const QSizeF& render);
// Render coordinates (y up) to widget coordinates (y down).
QTransform renderToWidget(const QSizeF& widget, const QSizeF& render);

// The ratio label of a ZQAVEditFrameRatio code ("16 : 9" ...); empty for codes outside 0 to 4, which
// leave the label as it is.
QString ratioText(int64_t code);
// Height over width of the picture container for the code (0.5625 for codes outside 0 to 4).
double ratioFactor(int64_t code);

// The control bar's top-left corner in a full-screen window of `window` size: centred left to right, its
// bottom edge 100 points above the window's bottom edge.
QPointF miniBarOrigin(const QSizeF& window, const QSizeF& bar);
inline constexpr double kMiniBarBottomMargin = 100.0;

}  // namespace ZQAVPreViewGeometry
