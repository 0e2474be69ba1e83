/*
 * Paints a single flat colour.
 */
#include "app/shell/ZQPanelSlot.h"

#include <QPainter>

ZQPanelSlot::ZQPanelSlot(const QString& panelName, const QColor& color, QWidget* parent)
    : QWidget(parent), color_(color) {
    setObjectName(panelName);
    // Qt then erases nothing beforehand, so paintEvent has to fill the whole rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZQPanelSlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
}
