#include "app/controls/ZQDrawImageView.h"

#include <QPainter>

void ZQDrawImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void ZQDrawImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawColorView(painter);
    if (image_.isNull()) return;
    // Always the whole image over the whole bounds: a partial redraw must not squeeze it into the
    // redrawn area.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(rect()), image_, QRectF(image_.rect()));
}
