/*
 * Draws a picture inside a box that the mouse can move or resize, optionally through a mask. Each
 * mouse move computes a new frame from the frame and point where the drag began, applies it and
 * reports it; the release is passed to the delegate. The picture has one owner at a time: this box
 * while there is no mask, the child mask view once there is one. Every frame change must therefore
 * also resize the mask view.
 */
#include "app/preview/ZQAVEditDragView.h"

#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SystemLog.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

QString rectText(const QRectF& r) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

ZQAVEditDragView::ZQAVEditDragView(QGraphicsItem* parent) : ZQBasicDragView(parent) {}

// Corners set two of the flags below and edges one, so a corner drag combines both directions. A
// region that matches nothing returns the frame as it began.
QRectF ZQAVEditDragView::resizedFrame(const QRectF& begin, int region, const QPointF& delta) {
    const double X = begin.x(), Y = begin.y(), W = begin.width(), H = begin.height();
    const double dx = delta.x(), dy = delta.y();
    if (region == ZQDragRegionBody) return {X + dx, Y + dy, W, H};
    const bool left = region == ZQDragRegionLeftTop || region == ZQDragRegionMidLeft || region == ZQDragRegionLeftBottom;
    const bool right =
        region == ZQDragRegionRightTop || region == ZQDragRegionMidRight || region == ZQDragRegionRightBottom;
    const bool top = region == ZQDragRegionLeftTop || region == ZQDragRegionMidTop || region == ZQDragRegionRightTop;
    const bool bottom =
        region == ZQDragRegionLeftBottom || region == ZQDragRegionMidBottom || region == ZQDragRegionRightBottom;
    double x = X, y = Y, w = W, h = H;
    if (left) {
        // The right edge stays put: from x 10 and width 100, a dx of 30 gives x 40 and width 70,
        // still ending at 110. Past the minimum width, x is worked back from that edge so the box
        // stops instead of being pushed along.
        x = X + dx;
        w = X + W - x;
        if (w < kHandleSize) {
            w = kHandleSize;
            x = X + W - kHandleSize;
        }
    }
    if (right) w = std::max(kHandleSize, W + dx);
    // Coordinates grow upwards, so dragging the top up adds to the height and leaves y alone.
    if (top) h = std::max(kHandleSize, H + dy);
    if (bottom) {
        // The bottom moves y while the top edge stays: from y 10 and height 100, a dy of 30 gives
        // height 70 and y 40, still ending at 110.
        h = H - dy;
        y = Y + H - h;
        if (h < kHandleSize) {
            h = kHandleSize;
            y = Y + H - kHandleSize;
        }
    }
    return {x, y, w, h};
}

QRectF ZQAVEditDragView::insetRect() const {
    const QSizeF size = frame().size();
    // A frame narrower or lower than two insets gives an empty rectangle, never a negative one,
    // and `paint` then skips the picture.
    return {kInset, kInset, std::max(0.0, size.width() - 2 * kInset), std::max(0.0, size.height() - 2 * kInset)};
}

void ZQAVEditDragView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void ZQAVEditDragView::setFrame(const QRectF& frame) {
    ZQBasicDragView::setFrame(frame);
    if (maskView_) maskView_->setRect(insetRect());
}

void ZQAVEditDragView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF target = insetRect();
    if (!image_.isNull() && !target.isEmpty()) {
        painter->save();
        // The box's coordinates grow upwards; pictures are drawn upright.
        painter->translate(0, frame().height());
        // Together with the shift this maps y to height minus y. The inset is equal on both sides,
        // so the target lands on itself and only its content is turned over.
        painter->scale(1, -1);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image_);
        painter->restore();
    }
    drawDragBox(*painter);
}

void ZQAVEditDragView::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    event->accept();
    if (nonCanDrag()) return;
    // Uses the whole offset since the drag began, not the last step, so a box held at its minimum
    // size grows again only when the pointer comes back.
    const QRectF next = resizedFrame(begainFrame_, region_, event->scenePos() - begainPoint_);
    setFrame(next);
    reportFrame();
    core::SystemLog::info(QStringLiteral("self.frame %1   maskView %2 ")
                              .arg(rectText(next), rectText(maskView_ ? maskView_->rect() : QRectF())));
}

void ZQAVEditDragView::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    event->accept();
    if (maskView_) maskView_->setRect(insetRect());
    if (delegate()) delegate()->dragEditViewUp(this);
}

void ZQAVEditDragView::setMaskImageName(const QString& name) {
    if (name.isEmpty()) {
        // The picture is handed back before the mask view that holds it is deleted. A mask view
        // without a picture is left in place.
        if (maskView_ && !maskView_->image().isNull()) {
            setImage(maskView_->image());
            delete maskView_;
            maskView_ = nullptr;
        }
        return;
    }
    const QImage mask = ZQImageLibrary::imageNamed(name).toImage();
    if (!maskView_) {
        // The first mask: the picture moves into a mask view (a picture-less view when there is none) and
        // the mask arrives on the next turn of the main queue, aspect-filled.
        maskView_ = new ZQAVMaskView(this);
        maskView_->setRect(insetRect());
        maskView_->setImage(image_);
        // Cleared so that the box does not also paint the picture unmasked beneath the mask view.
        setImage(QImage());
        QPointer<ZQAVEditDragView> self(this);
        core::MainQueue::async([self, mask] {
            // By the time this runs the box may be gone or its mask view removed again; either way
            // the mask is dropped.
            if (self && self->maskView_) self->maskView_->setMask(mask, ZQAVMaskView::Gravity::ResizeAspectFill);
        });
        return;
    }
    // Later masks replace the current one at once, with the `Resize` gravity instead of the first
    // mask's aspect fill.
    maskView_->setMask(mask, ZQAVMaskView::Gravity::Resize);
}
