#include "app/library/media/ZQMediaEmptyView.h"

#include <QPainter>
#include <QPainterPath>

ZQMediaEmptyView::ZQMediaEmptyView(QWidget* parent) : ZQColorView(parent) {}

void ZQMediaEmptyView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawColorView(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    QPen pen(QColor::fromRgbF(1, 1, 1, 0.5), 3);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::FlatCap);

    // The four sides, each stopping 9 points short of its corners, dashed 6 on and 6 off.
    QPainterPath sides;
    sides.moveTo(x + 9, y + h);
    sides.lineTo(x + w - 9, y + h);
    sides.moveTo(x + w, y + h - 9);
    sides.lineTo(x + w, y + 9);
    sides.moveTo(x + 9, y);
    sides.lineTo(x + w - 9, y);
    sides.moveTo(x, y + 9);
    sides.lineTo(x, y + h - 9);
    QPen dashed = pen;
    dashed.setDashPattern({6.0 / 3.0, 6.0 / 3.0});  // in units of the pen's width
    painter.strokePath(sides, dashed);

    // The corners: quarter circles of radius 6, solid; top right, bottom right, bottom left, top left (angles
    // as seen on the screen, anticlockwise positive).
    const QPointF centres[] = {{x + w - 6, y + 6}, {x + w - 6, y + h - 6}, {x + 6, y + h - 6}, {x + 6, y + 6}};
    const double starts[] = {0, 0, -90, -180};
    const double spans[] = {90, -90, -90, -90};
    for (int k = 0; k < 4; ++k) {
        const QRectF box(centres[k].x() - 6, centres[k].y() - 6, 12, 12);
        QPainterPath corner;
        corner.arcMoveTo(box, starts[k]);
        corner.arcTo(box, starts[k], spans[k]);
        painter.strokePath(corner, pen);
    }
}
