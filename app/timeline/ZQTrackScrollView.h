// The timeline's scroll views. ZQTrackScrollView holds the track table: it does not bounce, and it tells
// its delegate when a momentum scroll (a trackpad fling) has ended — never for a plain wheel, and not on
// X11, where Qt reports no scroll phases. Its viewport is a ZQClipScrollView, which reports every new
// scroll position, from the user (with whatever scroll bars the owner installs) or from scrollToPoint.
// ZQVideoTrackScrollView holds a main-track clip's thumbnail strip and never scrolls: wheel events and
// drags over it stop there.
//
// Owned by the timeline view (and the main-track clip views); main thread only.
#pragma once

#include "ZQToolsKit/Tools/ScrollViewExtension.h"

#include <QPointF>
#include <QScrollArea>

class ZQClipScrollView;

class ZQTrackScrollViewDelegate {
  public:
    virtual ~ZQTrackScrollViewDelegate() = default;
    virtual void videoTrackScrollViewWithScrollWheel() {}
};

class ZQClipScrollViewDelegate {
  public:
    virtual ~ZQClipScrollViewDelegate() = default;
    virtual void clipScrollView(ZQClipScrollView* /*view*/, QPointF /*point*/) {}
};

class ZQClipScrollView : public QWidget {
    Q_OBJECT
  public:
    explicit ZQClipScrollView(QScrollArea* area);
    ZQClipScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZQClipScrollViewDelegate* delegate) { delegate_ = delegate; }
    QPointF origin() const;
    void scrollToPoint(QPointF point);
    // The scroll bars moved (the user scrolled): report the new origin.
    void noteScrolled();

  private:
    void report();

    QScrollArea* area_;
    ZQClipScrollViewDelegate* delegate_ = nullptr;
    bool scrolling_ = false;
};

class ZQTrackScrollView : public kit::ScrollView {
  public:
    explicit ZQTrackScrollView(QWidget* parent = nullptr);
    ZQTrackScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZQTrackScrollViewDelegate* delegate) { delegate_ = delegate; }
    ZQClipScrollView* clipView() const { return clipView_; }

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    ZQTrackScrollViewDelegate* delegate_ = nullptr;
    ZQClipScrollView* clipView_ = nullptr;
    bool inMomentum_ = false;
};

class ZQVideoTrackScrollView : public QScrollArea {
  public:
    explicit ZQVideoTrackScrollView(QWidget* parent = nullptr);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};
