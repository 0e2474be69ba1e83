/*
 * Paints a translucent black veil over the whole widget and, on top of it, a pie whose sweep
 * follows the stored progress; setting the progress only schedules the repaint that draws it.
 */
#include "app/library/grid/ZQInstallView.h"

#include <QPainter>

#include <algorithm>

void ZQInstallView::setProgress(double progress) {
    progress_ = progress;
    update();
}

QPainterPath ZQInstallView::piePath(QSizeF size, double progress) {
    // The pie stays 20 px clear of the shorter side: a 200x120 view gives r = 40, and a view with
    // a side of 40 px or less gives an empty path.
    const double r = std::min(size.width(), size.height()) / 2 - 20;
    const QPointF c(size.width() / 2, size.height() / 2);
    QPainterPath path;
    if (r <= 0) return path;
    path.moveTo(c);
    // Qt's angles run counter-clockwise on screen; a negative sweep grows clockwise from 12 o'clock.
    path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90, -360.0 * std::clamp(progress, 0.0, 1.0));
    path.closeSubpath();
    return path;
}

void ZQInstallView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.5f));
    painter.fillPath(piePath(size(), progress_), pieColor());
}
