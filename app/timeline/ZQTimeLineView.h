// ZQTimeLineView — the time ruler over the track table, 35 points high: a tick every 12 points (every
// `lineScale` seconds), 5 points tall with an "hh:mm:ss" label on every fifth, 3 otherwise, standing on a
// base line from x 64; grey 170 on grey 24. Only the ticks of the visible window (half a width either side)
// are drawn. It carries the ruler's playhead, which keeps its time when the ruler's frame changes. A press
// and a release report to the timeline (the start and end of a playhead scrub), and so does every move of
// the pressed mouse (a step of the scrub); a release after a move reports that last place as a step first.
//
// Owned by the timeline view; main thread only.
#pragma once

#include "app/timeline/ZQTimeShaftView.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

class ZQTimeLineView;

class ZQTimeLineViewDelegate {
  public:
    virtual ~ZQTimeLineViewDelegate() = default;
    virtual void timeLineViewTimeShaftViewStartDraged(ZQTimeLineView* /*view*/, ZQTimeShaftView* /*shaft*/) {}
    virtual void timeLineViewTimeShaftViewEndDraged(ZQTimeLineView* /*view*/, ZQTimeShaftView* /*shaft*/) {}
    // The pressed mouse moved to `screenPoint`.
    virtual void timeLineViewMouseDragged(ZQTimeLineView* /*view*/, QPointF /*screenPoint*/) {}
};

class ZQTimeLineView : public QWidget, public ZQTimeShaftViewDelegate {
    Q_OBJECT
  public:
    static constexpr double kHeight = 35.0;
    static constexpr double kPlayheadWidth = 5.0;
    // Labels start this far right of their tick: past half the playhead's width and a gap.
    static constexpr double kLabelInset = kPlayheadWidth / 2 + 2;

    explicit ZQTimeLineView(QWidget* parent = nullptr);

    ZQTimeLineViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZQTimeLineViewDelegate* delegate) { delegate_ = delegate; }
    double lineScale() const { return lineScale_; }
    // Stored for the next drawing; does not redraw.
    void setLineScale(double scale) { lineScale_ = scale; }
    // The visible window: its left edge in the ruler and the width of the table's scroll view.
    void setVisibleWindow(double left, double width);
    double visibleLeft() const { return visibleLeft_; }
    double visibleWidth() const;

    ZQTimeShaftView* timeShaftView();
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame);
    // Where the mouse was (screen coordinates) at the last press, move or release the ruler handled.
    QPointF mouseLocation() const { return mouseLocation_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    ZQTimeLineViewDelegate* delegate_ = nullptr;
    double lineScale_ = 1.0;
    double visibleLeft_ = 0;
    double visibleWidth_ = -1;
    QRectF frame_;
    QPointer<ZQTimeShaftView> timeShaftView_;
    QPointF mouseLocation_;
    bool moved_ = false;
};
