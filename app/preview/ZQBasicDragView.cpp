/*
 * Implements the basic box item: its frame, its eight handles and a temporary motion that can be
 * undone. setFrame updates position and size together, while beginMotion stores a rest frame that
 * endMotion restores. A press or a new frame ends a running motion first. The press handler
 * records the start point, start frame and region hit and tells the delegate, but moving the box
 * is left to subclasses.
 */
#include "app/preview/ZQBasicDragView.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {

const QColor kFrameColour = QColor::fromRgbF(1.0, 0.99, 0.61, 1.0);
const QColor kHandleColour(24, 24, 24);

}  // namespace

ZQBasicDragView::ZQBasicDragView(QGraphicsItem* parent) : QGraphicsObject(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
}

// Coordinates run y up, so the top handles start at h - s and the bottom ones at 0. In a box 100
// wide and 60 high the middle handles start at x = 46 or y = 26.
QRectF ZQBasicDragView::handleRect(int region, const QSizeF& size) {
    const double w = size.width(), h = size.height(), s = kHandleSize;
    switch (region) {
        case ZQDragRegionLeftTop: return {0, h - s, s, s};
        case ZQDragRegionMidTop: return {w / 2 - 4, h - s, s, s};
        case ZQDragRegionRightTop: return {w - s, h - s, s, s};
        case ZQDragRegionMidLeft: return {0, h / 2 - 4, s, s};
        case ZQDragRegionMidRight: return {w - s, h / 2 - 4, s, s};
        case ZQDragRegionLeftBottom: return {0, 0, s, s};
        case ZQDragRegionMidBottom: return {w / 2 - 4, 0, s, s};
        case ZQDragRegionRightBottom: return {w - s, 0, s, s};
        default: return {};
    }
}

int ZQBasicDragView::pointInResizeRect(const QPointF& point, const QSizeF& size) {
    // Needs the region values from left top to right bottom to be consecutive. Where handles
    // overlap in a small box, the lowest value wins; right and bottom edges do not count as
    // inside.
    for (int region = ZQDragRegionLeftTop; region <= ZQDragRegionRightBottom; ++region) {
        const QRectF r = handleRect(region, size);
        if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom())
            return region;
    }
    return ZQDragRegionBody;
}

uint64_t ZQBasicDragView::beginMotion() {
    // An earlier motion is undone first, so the rest frame is never taken from a displaced box.
    endMotion();
    restFrame_ = frame();
    motionActive_ = true;
    return ++motion_;
}

void ZQBasicDragView::endMotion() {
    // Without this check a press on a resting box would throw it back to the frame of some earlier
    // motion.
    if (!motionActive_) return;
    motionActive_ = false;
    setTransform(QTransform());
    setOpacity(1.0);
    setPos(restFrame_.topLeft());
}

void ZQBasicDragView::setFrame(const QRectF& frame) {
    // Has to run before setPos below, or restoring the rest position would overwrite the new one.
    endMotion();
    if (frame.size() != size_) {
        // Qt requires this call before the bounding rectangle changes, and boundingRect() is built
        // from size_; otherwise the scene's index would go stale.
        prepareGeometryChange();
        size_ = frame.size();
    }
    setPos(frame.topLeft());
    update();
}

void ZQBasicDragView::setNonCanDrag(bool nonCanDrag) {
    nonCanDrag_ = nonCanDrag;
    update();
}

QRectF ZQBasicDragView::boundingRect() const { return QRectF(QPointF(0, 0), size_); }

void ZQBasicDragView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) { drawDragBox(*painter); }

void ZQBasicDragView::drawDragBox(QPainter& painter) const {
    // A box that cannot be dragged shows neither frame nor handles.
    if (nonCanDrag_) return;
    painter.save();
    QPen pen(kFrameColour, 1.0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(kInset, kInset, size_.width() - 2 * kInset, size_.height() - 2 * kInset));
    painter.setBrush(kHandleColour);
    for (int region = ZQDragRegionLeftTop; region <= ZQDragRegionRightBottom; ++region)
        painter.drawRect(handleRect(region, size_));
    painter.restore();
}

void ZQBasicDragView::reportFrame() {
    // The delegate gets the content's frame without the margin around it: with an inset of 4, a
    // box of 108 by 48 at (0, 0) is reported as 100 by 40 at (4, 4).
    if (delegate_) delegate_->dragEditViewUpdataFrame(this, frame().adjusted(kInset, kInset, -kInset, -kInset));
}

void ZQBasicDragView::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    endMotion();
    begainPoint_ = event->scenePos();
    begainFrame_ = frame();
    // The handle test needs the position local to the box, while the start point above is kept in
    // scene coordinates, which stay put when the box moves.
    region_ = pointInResizeRect(event->pos());
    event->accept();
    // Comes last, so the press data is complete if the delegate acts on the box.
    if (delegate_) delegate_->dragEditViewDown(this);
}

// Accepted without effect, which also keeps the default item handling from running.
void ZQBasicDragView::mouseMoveEvent(QGraphicsSceneMouseEvent* event) { event->accept(); }

void ZQBasicDragView::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) { event->accept(); }
