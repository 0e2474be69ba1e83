#include "frameworks/ZQCommonUtils/ZQColorView.h"

#include <QPainter>
#include <QPainterPath>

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

void ZQColorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawColorView(painter);
}

void ZQColorView::drawColorView(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, radius_ > 0.0 || borderLineWith_ > 0.0);
    const QRectF bounds = QRectF(rect());
    if (color_.isValid()) {
        QPainterPath path;
        path.addRoundedRect(bounds, radius_, radius_);
        painter.fillPath(path, color_);
    }
    if (borderColor_.isValid() && borderLineWith_ > 0.0) {
        // The stroke stays inside the bounds: its centre line lies half a width in.
        const double inset = borderLineWith_ / 2.0;
        QPen pen(borderColor_, borderLineWith_);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double r = std::max(0.0, radius_ - inset);
        painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), r, r);
    }
    painter.restore();
}
