// ZQTrackMoveView — turns the gesture of a pressed clip into the timeline view's move and trim reports.
// It is no overlay (nothing covers the rows to swallow their clicks): the timeline makes it follow the
// drag handle whose drag has started, and it reports every drag position and the drag's end in the
// timeline view's coordinates. The clip's own release steps come first (its seek and playhead move); the
// drag end follows, so the timeline may re-pack and reload its rows from there. A click without a drag
// reports nothing.
//
// Owned by the timeline view; main thread only.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QWidget;
class ZQDragView;
class ZQTrackMoveView;

class ZQTrackMoveViewDelegate {
  public:
    virtual ~ZQTrackMoveViewDelegate() = default;
    virtual void trackMovedViewDrag(ZQTrackMoveView* /*view*/, QPointF /*point*/) {}
    virtual void trackMovedViewDragEnd(ZQTrackMoveView* /*view*/, QPointF /*point*/) {}
};

class ZQTrackMoveView : public QObject {
    Q_OBJECT
  public:
    // `timelineView` gives the coordinates of the reports.
    explicit ZQTrackMoveView(QWidget* timelineView);

    ZQTrackMoveViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZQTrackMoveViewDelegate* delegate) { delegate_ = delegate; }
    bool isDrag() const { return isDrag_; }
    // Follows the handle's gesture until its release.
    void follow(ZQDragView* handle);

  private:
    void moved(QPointF globalPosition);
    void ended(QPointF globalPosition);
    QPointF toTimeline(QPointF globalPosition) const;

    QPointer<QWidget> timelineView_;
    QPointer<ZQDragView> handle_;
    ZQTrackMoveViewDelegate* delegate_ = nullptr;
    bool isDrag_ = false;
};
