/*
 * Computes each frame of a drag on the region box, freely or at a fixed height-to-width ratio. A
 * mouse move passes the press frame and the pointer's offset since the press to dragStep, which
 * loads them into a StepFrame and runs the locked or unlocked rules for the grabbed region. The
 * result becomes the box's frame and, inset, the region sent to the delegate. The ratio is read
 * from the builder only in setKeepAspectRatio, so drags use the value of the last call.
 */
#include "app/editing/ZQdraDEditView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVEditFrameRatio.h"

#include <QGraphicsSceneMouseEvent>

namespace {

// The frame being computed, with the four edge rules of a resize. Each rule moves one edge by the
// pointer, keeps the opposite edge where it was at the press, and applies the minimum side and the bound.
struct StepFrame {
    // Begins as the press frame, so an edge that no rule touches stays where it was at the press.
    double x, y, w, h;
    // Both refer to dragStep's arguments, so a StepFrame must not outlive that call.
    const QRectF& start;
    const QRectF& bound;
    double dx, dy;

    double right() const { return start.x() + start.width(); }
    double top() const { return start.y() + start.height(); }
    double boundRight() const { return bound.x() + bound.width(); }
    double boundTop() const { return bound.y() + bound.height(); }

    // The right edge is the anchor. With start x 10 and width 100, dx 105 gives x 115 and width
    // -5; the minimum then sets width 8 and x 102, and the right edge is still at 110.
    void leftEdge() {
        x = start.x() + dx;
        w = right() - x;
        if (w < ZQdraDEditView::kMinimumSide) {
            w = ZQdraDEditView::kMinimumSide;
            x = right() - w;
        } else if (x < bound.x()) {
            x = bound.x();
            w = right() - x;
        }
    }
    void rightEdge() {
        w = start.width() + dx;
        if (w < ZQdraDEditView::kMinimumSide)
            w = ZQdraDEditView::kMinimumSide;
        else if (x + w > boundRight())
            w = boundRight() - x;
    }
    void topEdge() {
        h = start.height() + dy;
        if (h < ZQdraDEditView::kMinimumSide)
            h = ZQdraDEditView::kMinimumSide;
        else if (y + h > boundTop())
            h = boundTop() - y;
    }
    // With y upwards the bottom edge is y itself, so this rule must move y and h together to hold
    // the top, while topEdge changes only h.
    void bottomEdge() {
        h = start.height() - dy;
        y = top() - h;
        if (h < ZQdraDEditView::kMinimumSide) {
            h = ZQdraDEditView::kMinimumSide;
            y = top() - h;
        } else if (y < bound.y()) {
            y = bound.y();
            h = top() - y;
        }
    }
    // Only the position changes; a box pushed against the bound stops there at full size.
    void moveBody() {
        x = start.x() + dx;
        y = start.y() + dy;
        if (x < bound.x()) x = bound.x();
        if (y < bound.y()) y = bound.y();
        if (x + w > boundRight()) x = boundRight() - w;
        if (y + h > boundTop()) y = boundTop() - h;
    }

    // A corner is two independent edges: the horizontal rules touch only x and w, the vertical
    // ones only y and h, so their order does not matter.
    void unlocked(int region) {
        switch (region) {
            case ZQDragRegionBody: moveBody(); break;
            case ZQDragRegionLeftTop: topEdge(); leftEdge(); break;
            case ZQDragRegionMidTop: topEdge(); break;
            case ZQDragRegionRightTop: topEdge(); rightEdge(); break;
            case ZQDragRegionMidLeft: leftEdge(); break;
            case ZQDragRegionMidRight: rightEdge(); break;
            case ZQDragRegionLeftBottom: leftEdge(); bottomEdge(); break;
            case ZQDragRegionMidBottom: bottomEdge(); break;
            case ZQDragRegionRightBottom: bottomEdge(); rightEdge(); break;
            default: break;
        }
    }

    // Height = s x width. Each handle follows one direction of the pointer and derives the other side.
    void locked(int region, double s) {
        // s must be above 0, since several cases divide by it. The minimum applies to the driven
        // side only: at s 0.5625 a width of 8 gives a height of 4.5.
        switch (region) {
            case ZQDragRegionBody: moveBody(); break;
            case ZQDragRegionLeftTop:
            case ZQDragRegionMidLeft:
                leftEdge();
                h = s * w;
                // The bottom and right edges hold. With s 0.5625, a bound of 160 x 90 from the
                // origin and start (80, 45, 64, 36), dx -60 gives width 124 and height 69.75,
                // which passes the top; height becomes 45, width 80 and x 64, keeping the right
                // edge at 144.
                if (y + h > boundTop()) {
                    h = boundTop() - y;
                    w = h / s;
                    x = right() - w;
                }
                break;
            case ZQDragRegionMidTop:
                topEdge();
                w = h / s;
                // The box grows rightwards from its fixed left edge, so the right bound can stop a
                // drag that only moves up.
                if (x + w > boundRight()) {
                    w = boundRight() - x;
                    h = s * w;
                }
                break;
            case ZQDragRegionRightTop:
            case ZQDragRegionMidRight:
                rightEdge();
                h = s * w;
                if (y + h > boundTop()) {
                    h = boundTop() - y;
                    w = h / s;
                }
                break;
            case ZQDragRegionLeftBottom:
                // Only dx counts here; the upper right corner is the anchor, so x and y are both
                // derived back from it whenever a side changes.
                w = start.width() - dx;
                x = right() - w;
                if (x < bound.x()) {
                    x = bound.x();
                    w = right() - x;
                } else if (w < ZQdraDEditView::kMinimumSide) {
                    w = ZQdraDEditView::kMinimumSide;
                    x = right() - w;
                }
                h = s * w;
                y = top() - h;
                if (y < bound.y()) {
                    y = bound.y();
                    h = top() - y;
                    w = h / s;
                    x = right() - w;
                }
                break;
            case ZQDragRegionMidBottom:
            case ZQDragRegionRightBottom:
                bottomEdge();
                w = h / s;
                if (x + w > boundRight()) {
                    w = boundRight() - x;
                    h = s * w;
                    // The shorter height must be measured down from the top again, or the top edge
                    // would sink with it.
                    y = top() - h;
                }
                break;
            default: break;
        }
    }
};

}  // namespace

ZQdraDEditView::ZQdraDEditView(QGraphicsItem* parent) : ZQBasicDragView(parent) {}

// Height divided by width, so 16:9 gives 9 / 16 = 0.5625 and the portrait ratios lie above 1.
double ZQdraDEditView::editScaleForRatio(int64_t ratio) {
    switch (ratio) {
        case ZQAVEditFrameRatio16_9: return 0.5625;
        case ZQAVEditFrameRatio9_16: return 16.0 / 9.0;
        case ZQAVEditFrameRatio4_3: return 0.75;
        case ZQAVEditFrameRatio3_4: return 4.0 / 3.0;
        case ZQAVEditFrameRatio1_1: return 1.0;
        default: return 0.5625;
    }
}

QRectF ZQdraDEditView::dragStep(const QRectF& start, int region, double dx, double dy, const QRectF& maxFrame,
                                bool lock, double scale) {
    // The pointer's offset is a single-precision number, as the window's event locations are.
    StepFrame f{start.x(), start.y(), start.width(), start.height(), start, maxFrame, double(float(dx)),
                double(float(dy))};
    // The view's scale is 0 until setKeepAspectRatio first runs; such a scale takes the free rules
    // instead of dividing by zero.
    if (lock && scale > 0)
        f.locked(region, scale);
    else
        f.unlocked(region);
    return QRectF(f.x, f.y, f.w, f.h);
}

// The width never grows, so the right edge needs no check. For a box at y 50 and width 160, scale
// 0.5625 and a top at 100, the height 90 is cut to 50 and the width becomes about 88.9.
QRectF ZQdraDEditView::lockedFrame(const QRectF& frame, const QRectF& maxFrame, double scale) {
    double w = frame.width();
    double h = scale * w;
    const double boundTop = maxFrame.y() + maxFrame.height();
    if (frame.y() + h > boundTop) {
        h = boundTop - frame.y();
        w = h / scale;
    }
    return QRectF(frame.x(), frame.y(), w, h);
}

void ZQdraDEditView::setKeepAspectRatio(bool keep) {
    ZQBasicDragView::setKeepAspectRatio(keep);
    editScale_ = editScaleForRatio(ZQAVBuilder::sharedInstance().preViewRatio());
    // The bound must already be set, because the reshaped height is cut to its top.
    if (keep) setFrame(lockedFrame(frame(), maxFrame_, editScale_));
}

void ZQdraDEditView::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    event->accept();
    // The scene offset is added to the frame unconverted, so this relies on the parent using the
    // scene's scale and orientation.
    const QPointF delta = event->scenePos() - begainPoint_;
    const QRectF next =
        dragStep(begainFrame_, region_, delta.x(), delta.y(), maxFrame_, keepAspectRatio(), editScale_);
    setFrame(next);
    updataFrame_ = next.adjusted(kInset, kInset, -kInset, -kInset);
    if (delegate()) delegate()->dragEditViewUpdataFrame(this, updataFrame_);
}
