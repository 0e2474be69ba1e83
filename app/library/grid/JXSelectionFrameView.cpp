/*
 * Paints the selection band, letting mouse events pass to the widgets beneath.
 */
#include "app/library/grid/JXSelectionFrameView.h"

#include <QPainter>

#include <cmath>

JXSelectionFrameView::JXSelectionFrameView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void JXSelectionFrameView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Half-pixel edges keep the 1-wide outline inside the widget: a width of 100 spans 0.5 to
    // 99.5.
    const QRectF band(0.5, 0.5, std::floor(float(width())) - 1, std::floor(float(height())) - 1);
    painter.fillRect(band, QColor::fromRgbF(0, 0, 0, 0.15f));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(band);
}
