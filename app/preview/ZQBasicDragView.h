// ZQBasicDragView — the base of the boxes the user moves and resizes over the preview: draws the box (a
// pale yellow frame inset by 4 and eight 8 x 8 handles), tells which handle or the body a press hit
// (`pointInResizeRect`, a ZQDragRegion code), records where the gesture began and keeps the active state
// (`nonCanDrag`). The subclasses turn drags into new frames.
//
// It is a graphics item of the preview's scene, whose coordinates are the render size's (points, origin at
// the lower left, y upwards): `frame()` is given in the parent's coordinates and the box's own coordinates
// run from (0, 0) at its lower-left corner, so "top" is the high-y edge. The view's magnification scales
// it on the screen.
//
// Ownership: a child of the edit layer (ZQAVPlayerWrapperView); the delegate is not owned and is cleared by
// its owner. Main thread only.
#pragma once

#include <QGraphicsObject>
#include <QRectF>

#include <cstdint>

class ZQBasicDragView;

// What the boxes report. Every message has an empty default body, so a delegate implements only what it
// needs.
class ZQBasicDragViewDelegte {
  public:
    virtual ~ZQBasicDragViewDelegte() = default;
    // The box's new frame shrunk by 4 (the framed thing's frame).
    virtual void dragEditViewUpdataFrame(ZQBasicDragView* view, const QRectF& frame) {
        Q_UNUSED(view);
        Q_UNUSED(frame);
    }
    virtual void dragEditViewDown(ZQBasicDragView* view) { Q_UNUSED(view); }
    virtual void dragEditViewUp(ZQBasicDragView* view) { Q_UNUSED(view); }
};

// What a press hit: 0 body, 1 left-top, 2 mid-top, 3 right-top, 4 mid-left, 5 mid-right, 6 left-bottom,
// 7 mid-bottom, 8 right-bottom.
enum ZQDragRegion : int {
    ZQDragRegionBody = 0,
    ZQDragRegionLeftTop = 1,
    ZQDragRegionMidTop = 2,
    ZQDragRegionRightTop = 3,
    ZQDragRegionMidLeft = 4,
    ZQDragRegionMidRight = 5,
    ZQDragRegionLeftBottom = 6,
    ZQDragRegionMidBottom = 7,
    ZQDragRegionRightBottom = 8,
};

class ZQBasicDragView : public QGraphicsObject {
    Q_OBJECT
  public:
    static constexpr double kHandleSize = 8.0;
    static constexpr double kInset = 4.0;

    explicit ZQBasicDragView(QGraphicsItem* parent = nullptr);

    // The handle square of `region` (1 to 8) in a box of `size`, in the box's coordinates (y up); empty
    // for 0.
    static QRectF handleRect(int region, const QSizeF& size);
    // The first handle of 1 to 8 that holds `point` (left and bottom edges inside, right and top outside),
    // else 0.
    static int pointInResizeRect(const QPointF& point, const QSizeF& size);
    int pointInResizeRect(const QPointF& point) const { return pointInResizeRect(point, size_); }

    // In the parent's coordinates.
    QRectF frame() const { return QRectF(pos(), size_); }
    virtual void setFrame(const QRectF& frame);

    ZQBasicDragViewDelegte* delegate() const { return delegate_; }
    void setDelegate(ZQBasicDragViewDelegte* delegate) { delegate_ = delegate; }
    bool nonCanDrag() const { return nonCanDrag_; }
    virtual void setNonCanDrag(bool nonCanDrag);
    QPointF begainPoint() const { return begainPoint_; }
    QRectF begainFrame() const { return begainFrame_; }
    int region() const { return region_; }
    bool keepAspectRatio() const { return keepAspectRatio_; }
    // The region rectangle reshapes itself when the lock turns on.
    virtual void setKeepAspectRatio(bool keep) { keepAspectRatio_ = keep; }

    // A motion preview moves, turns and fades the box for a while away from its resting frame. A press on
    // the box, a new frame or a new preview ends it and puts the box back at rest, so a drag made during a
    // preview starts from where the box rests and stays where the user left it. beginMotion answers the
    // preview's number, which motionRuns tests while the preview steps.
    uint64_t beginMotion();
    bool motionRuns(uint64_t motion) const { return motionActive_ && motion == motion_; }
    void endMotion();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  protected:
    // Records the press (scene point, frame, region) and tells the delegate, active or not.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    // The frame and the handles (nothing while inactive).
    void drawDragBox(QPainter& painter) const;
    // Reports the frame shrunk by 4 to the delegate.
    void reportFrame();

    QPointF begainPoint_;
    QRectF begainFrame_;
    int region_ = ZQDragRegionBody;

  private:
    QSizeF size_;
    ZQBasicDragViewDelegte* delegate_ = nullptr;
    bool nonCanDrag_ = false;
    bool keepAspectRatio_ = false;
    bool motionActive_ = false;
    uint64_t motion_ = 0;
    QRectF restFrame_;
};
