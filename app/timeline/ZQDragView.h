// ZQDragView — the drag handle laid over a whole clip view: draws the clip's selection frame, tells the
// 4-point trim zones at both ends of a selected clip (arrowType, with the resize cursor), and turns the
// mouse into its delegate's press, drag start, release and double click. From the press to the release it
// holds the mouse (MouseGesture): drag positions go out as screen points through dragMoved, and the
// release first reaches the delegate (the clip's own steps), then dragEnded (the timeline's drag end).
// The click count alone tells a double click (there is no pressure to read). A double click whose first
// press this handle did not take (it went to a window that was over the clip then, or to another window at
// the same place) is a press here: the clip is selected as by any click, not opened for editing unselected.
//
// Owned by its clip view; main thread only.
#pragma once

#include <QPointF>
#include <QWidget>

#include <optional>

class MouseGesture;
class ZQDragViewDelegate;

class ZQDragView : public QWidget {
    Q_OBJECT
  public:
    explicit ZQDragView(QWidget* parent = nullptr);

    ZQDragViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZQDragViewDelegate* delegate) { delegate_ = delegate; }
    bool checkView() const { return checkView_; }
    void setCheckView(bool on);
    // 0 none (unselected at the last move), 1 left trim zone, 2 right trim zone, 3 body.
    int arrowType() const { return arrowType_; }
    bool mouseDrag() const { return mouseDrag_; }
    // Where the pointer was pressed (screen) for the running drag: the point its moves are measured from, so
    // the clip follows the pointer from the press on, the first move's distance included.
    QPointF dragStartPosition() const { return dragStartPosition_; }
    MouseGesture* gesture() const { return gesture_; }

  signals:
    // Every move of the gesture after its first, in screen coordinates (the first one too).
    void dragMoved(QPointF globalPosition);
    // The release of a gesture, after the delegate has handled it.
    void dragEnded(QPointF globalPosition);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void gestureMoved(QPointF globalPosition);
    void gestureReleased(QPointF globalPosition);

    ZQDragViewDelegate* delegate_ = nullptr;
    MouseGesture* gesture_ = nullptr;
    bool checkView_ = false;
    int arrowType_ = 0;
    bool mouseDrag_ = false;
    QPointF dragStartPosition_;
    // The window system's time of the last press this handle took.
    std::optional<quint64> lastPressTime_;
};
