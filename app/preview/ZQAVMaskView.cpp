/*
 * Draws a picture cut to the shape of a mask. The setters only store the picture, mask and
 * rectangle and ask for a repaint; paint then has composed build the masked picture anew at screen
 * resolution, so no cached result can go stale.
 */
#include "app/preview/ZQAVMaskView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ZQAVMaskView::ZQAVMaskView(QGraphicsItem* parent) : QGraphicsItem(parent) {
    // The view lies over its parent, so it takes no buttons and leaves presses to the drag view
    // below.
    setAcceptedMouseButtons(Qt::NoButton);
}

void ZQAVMaskView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void ZQAVMaskView::setMask(const QImage& mask, Gravity gravity) {
    mask_ = mask;
    gravity_ = gravity;
    update();
}

void ZQAVMaskView::setRect(const QRectF& rect) {
    // boundingRect depends on the size alone; a mere move is covered by setPos.
    if (rect.size() != rect_.size()) prepareGeometryChange();
    rect_ = rect;
    setPos(rect.topLeft());
    update();
}

QImage ZQAVMaskView::composed(const QSize& size) const {
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (image_.isNull() || size.isEmpty()) return out;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image_);
    if (!mask_.isNull()) {
        QRectF target(QPointF(0, 0), QSizeF(size));
        if (gravity_ == Gravity::ResizeAspectFill && mask_.width() > 0 && mask_.height() > 0) {
            // The larger ratio covers both sides. A 20 x 20 mask on 100 x 50 gives max(5, 2.5) =
            // 5, so it is drawn 100 x 100 from y = -25, cropped by 25 above and below.
            const double scale = std::max(size.width() / double(mask_.width()), size.height() / double(mask_.height()));
            const QSizeF filled(mask_.width() * scale, mask_.height() * scale);
            target = QRectF(QPointF((size.width() - filled.width()) / 2, (size.height() - filled.height()) / 2), filled);
        }
        // Destination-in keeps the picture in proportion to the mask's alpha; the mask's colours
        // do not matter.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // The mask goes onto a transparent sheet of full size first, so that pixels it does not
        // reach clear the picture too.
        QImage clear(size, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        QPainter maskPainter(&clear);
        maskPainter.setRenderHint(QPainter::SmoothPixmapTransform);
        maskPainter.drawImage(target, mask_);
        maskPainter.end();
        painter.drawImage(0, 0, clear);
    }
    return out;
}

void ZQAVMaskView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (image_.isNull() || rect_.isEmpty()) return;
    // Composed at the on-screen size, drawn upright in the box's y-up coordinates.
    const double m = std::max(1.0, std::hypot(painter->worldTransform().m11(), painter->worldTransform().m12()));
    // A box 200 wide at scale 1.5 is composed 300 pixels wide; the lower bound of 1 keeps a very
    // thin box from giving an empty image.
    const QSize pixels(std::max(1, int(std::lround(rect_.width() * m))), std::max(1, int(std::lround(rect_.height() * m))));
    painter->save();
    painter->translate(0, rect_.height());
    painter->scale(1, -1);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(QPointF(0, 0), rect_.size()), composed(pixels));
    painter->restore();
}
