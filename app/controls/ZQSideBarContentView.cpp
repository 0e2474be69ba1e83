/*
 * Paints a panel background in two independent steps, a rounded fill and then a three-sided border
 * over it, from values that the setters store before requesting a repaint.
 */
#include "app/controls/ZQSideBarContentView.h"

#include <QPainter>
#include <QPainterPath>

void ZQSideBarContentView::setColor(const QColor& c) {
    color_ = c;
    update();
}

void ZQSideBarContentView::setBorderColor(const QColor& c) {
    borderColor_ = c;
    update();
}

void ZQSideBarContentView::setRadius(float r) {
    radius_ = r;
    update();
}

void ZQSideBarContentView::setBorderLineWith(float w) {
    borderLineWith_ = w;
    update();
}

void ZQSideBarContentView::paintEvent(QPaintEvent*) {
    // An invalid QColor, the initial value of both colours, means "not set" and skips its step.
    if (!color_.isValid() && !borderColor_.isValid()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (color_.isValid()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.fillPath(path, color_);
    }
    if (borderColor_.isValid() && borderLineWith_ > 0.0f) {
        // Insetting by w / 2 keeps the horizontal strokes inside: w = 2 puts the top line at y 1,
        // covering 0 to 2.
        const double w = borderLineWith_, W = width(), H = height();
        // Bottom edge, right side, top edge: open towards the left.
        const QPointF points[] = {{0, H - w / 2}, {W - w, H - w / 2}, {W - w, w / 2}, {0, w / 2}};
        painter.setPen(QPen(borderColor_, w));
        painter.drawPolyline(points, 4);
    }
}
