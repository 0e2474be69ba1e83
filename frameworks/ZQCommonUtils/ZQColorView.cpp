/*
 * Paints a fill and a border, both along a rectangle whose corners are rounded or square one by
 * one. The setters store their value and call update(), so painting happens later, in paintEvent,
 * which hands its painter to drawColorView. That method restores the painter's state, so a
 * subclass can go on drawing with the same painter.
 */
#include "frameworks/ZQCommonUtils/ZQColorView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The rounded rectangle with the corners left out of `corners` squared off again.
QPainterPath roundedPath(const QRectF& bounds, double radius, int corners) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);  // the squares add to the shape where they overlap it
    path.addRoundedRect(bounds, radius, radius);
    if (radius <= 0.0 || corners == ZQColorView::AllCorners) return path;
    const QSizeF square(radius, radius);
    // One square of radius size for each corner: in a 100 by 40 view with radius 8 the bottom
    // right one starts at (92, 32).
    const std::pair<int, QPointF> squares[] = {
        {ZQColorView::TopLeft, bounds.topLeft()},
        {ZQColorView::TopRight, QPointF(bounds.right() - radius, bounds.top())},
        {ZQColorView::BottomLeft, QPointF(bounds.left(), bounds.bottom() - radius)},
        {ZQColorView::BottomRight, QPointF(bounds.right() - radius, bounds.bottom() - radius)}};
    for (const auto& [corner, origin] : squares)
        if (!(corners & corner)) path.addRect(QRectF(origin, square));
    // Merges the squares into one outline; otherwise the border would also stroke their inner
    // edges.
    return path.simplified();
}

}  // namespace

ZQColorView::ZQColorView(QWidget* parent) : QWidget(parent) {}

void ZQColorView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ZQColorView::setBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

void ZQColorView::setBorderLineWith(double width) {
    borderLineWith_ = std::max(0.0, width);
    update();
}

void ZQColorView::setRadius(double radius) {
    radius_ = std::max(0.0, radius);
    update();
}

void ZQColorView::setRoundedCorners(int corners) {
    // Other bits are dropped, so that the comparison with AllCorners in roundedPath holds.
    roundedCorners_ = corners & AllCorners;
    update();
}

void ZQColorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawColorView(painter);
}

void ZQColorView::drawColorView(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, radius_ > 0.0 || borderLineWith_ > 0.0);
    const QRectF bounds = QRectF(rect());
    if (color_.isValid()) painter.fillPath(roundedPath(bounds, radius_, roundedCorners_), color_);
    if (borderColor_.isValid() && borderLineWith_ > 0.0) {
        // The stroke stays inside the bounds: its centre line lies half a width in.
        const double inset = borderLineWith_ / 2.0;
        QPen pen(borderColor_, borderLineWith_);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The centre line needs a smaller radius to keep the outer edge at radius_: radius 10 and
        // width 4 give 8.
        const double r = std::max(0.0, radius_ - inset);
        painter.drawPath(roundedPath(bounds.adjusted(inset, inset, -inset, -inset), r, roundedCorners_));
    }
    painter.restore();
}
