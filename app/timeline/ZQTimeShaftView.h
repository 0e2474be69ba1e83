// ZQTimeShaftView — a playhead: a blue bar whose centre marks a time (x = 64 + t ÷ timeScale × 12, with
// timeScale read from the open project). It keeps no time of its own: currentTime reads its frame back.
// A draggable one (not `notDraged`) shows the resize cursor under the mouse and tells its delegate when
// the mouse enters and leaves it; presses pass through to the view underneath.
//
// Owned by the ruler or the timeline view; main thread only.
#pragma once

#include <QRectF>
#include <QWidget>

class ZQTimeShaftView;

class ZQTimeShaftViewDelegate {
  public:
    virtual ~ZQTimeShaftViewDelegate() = default;
    virtual void timeShaftViewDraged(ZQTimeShaftView* /*view*/) {}
    virtual void timeShaftViewStartDraged(ZQTimeShaftView* /*view*/) {}
    virtual void timeShaftViewEndDraged(ZQTimeShaftView* /*view*/) {}
};

class ZQTimeShaftView : public QWidget {
    Q_OBJECT
  public:
    explicit ZQTimeShaftView(QWidget* parent = nullptr);

    ZQTimeShaftViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZQTimeShaftViewDelegate* delegate) { delegate_ = delegate; }
    bool notDraged() const { return notDraged_; }
    void setNotDraged(bool on);
    double minx() const { return minx_; }
    void setMinx(double x) { minx_ = x; }

    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame);
    float currentTime() const;
    void setCurrentTime(float seconds);
    // The cursor shown over it (the resize cursor only on a draggable playhead).
    Qt::CursorShape hoverCursor() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    ZQTimeShaftViewDelegate* delegate_ = nullptr;
    bool notDraged_ = false;
    double minx_ = 0;
    QRectF frame_;
};
