/*
 * Works out where a picture of the render size lands in a widget, and looks up ratio labels,
 * height factors and the control bar's position. Both the rectangle and the transform build on
 * magnification, so they describe the same placement.
 */
#include "app/preview/ZQAVPreViewGeometry.h"

#include <algorithm>

namespace ZQAVPreViewGeometry {

// The 0 for empty sizes avoids a division by zero, but it also makes the renderToWidget transform
// impossible to invert.
double magnification(const QSizeF& widget, const QSizeF& render) {
    if (render.width() <= 0 || render.height() <= 0 || widget.width() <= 0 || widget.height() <= 0) return 0.0;
    return std::min(widget.width() / render.width(), widget.height() / render.height());
}

// A 1920 by 1080 render size in a 960 by 600 widget gives m = 0.5 and a 960 by 540 picture at (0,
// 60). The render origin then maps to (0, 600), the picture's lower left corner.
QRectF renderRectInWidget(const QSizeF& widget, const QSizeF& render) {
    const double m = magnification(widget, render);
    const QSizeF shown = render * m;
    return {QPointF((widget.width() - shown.width()) / 2.0, widget.height() - shown.height()), shown};
}

QTransform renderToWidget(const QSizeF& widget, const QSizeF& render) {
    const double m = magnification(widget, render);
    const QRectF rect = renderRectInWidget(widget, render);
    // x' = left + m x; y' = bottom - m y
    return QTransform(m, 0, 0, -m, rect.left(), rect.bottom());
}

QString ratioText(int64_t code) {
    switch (code) {
        case 0: return QStringLiteral("16 : 9");
        case 1: return QStringLiteral("9 : 16");
        case 2: return QStringLiteral("4 : 3");
        case 3: return QStringLiteral("3 : 4");
        case 4: return QStringLiteral("1 : 1");
        default: return {};
    }
}

double ratioFactor(int64_t code) {
    switch (code) {
        case 1: return 16.0 / 9.0;
        case 2: return 0.75;
        case 3: return 4.0 / 3.0;
        case 4: return 1.0;
        default: return 0.5625;
    }
}

QPointF miniBarOrigin(const QSizeF& window, const QSizeF& bar) {
    return {(window.width() - bar.width()) / 2.0, window.height() - kMiniBarBottomMargin - bar.height()};
}

}  // namespace ZQAVPreViewGeometry
