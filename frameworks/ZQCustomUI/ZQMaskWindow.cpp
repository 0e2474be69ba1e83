#include "frameworks/ZQCustomUI/ZQMaskWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ZQMaskWindow::ZQMaskWindow(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void ZQMaskWindow::setMaskColor(const QColor& color) {
    maskColor_ = color;
    update();
}

void ZQMaskWindow::setRadius(double radius) {
    radius_ = std::max(0.0, radius);
    update();
}

void ZQMaskWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, radius_ > 0.0);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(path, maskColor_);
}

void ZQMaskWindow::mousePressEvent(QMouseEvent* event) { event->accept(); }
void ZQMaskWindow::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ZQMaskWindow::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void ZQMaskWindow::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void ZQMaskWindow::wheelEvent(QWheelEvent* event) { event->accept(); }
