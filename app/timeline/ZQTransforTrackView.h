// ZQTransforTrackView — the badge of a transition at the right end of a main-track clip: the transition
// template's picture in a 30 × 20 frame (as wide as a clip shorter than 2 s). A press selects it (after
// posting "NtificationCancelItemSelected" with the badge, which deselects every clip); a right click pops
// its menu with "delete", which asks the clip view to drop the transition. The clip view makes, places and
// releases it.
//
// Owned by its clip view; main thread only.
#pragma once

#include "app/timeline/TimelineLook.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class ZQColorView;
class ZQDrawImageView;
class ZQTransforTrackView;

class ZQTransforTrackViewDelegate {
  public:
    virtual ~ZQTransforTrackViewDelegate() = default;
    virtual void transforTrackViewWithDeleteView(ZQTransforTrackView* /*view*/) {}
};

class ZQTransforTrackView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kDeleteTag = 1;

    explicit ZQTransforTrackView(QWidget* parent = nullptr);

    ZQTransforTrackViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZQTransforTrackViewDelegate* delegate) { delegate_ = delegate; }
    QImage image() const { return image_; }
    void setImage(const QImage& image);
    bool checkView() const { return checkView_; }
    void setCheckView(bool on);

    // Frame in the clip's terms (y upward from the clip's bottom edge); the widget follows, flipped.
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame, double clipHeight);

    // The badge's menu, computed without showing anything.
    static QList<TimelineMenuEntry> menuEntries();
    // The menu popped by the last right click (until it closes).
    ZQMenu* menu() const { return menu_; }
    // The menu command "delete".
    void selectDeleteFile();

    ZQDrawImageView* imageView();
    ZQColorView* checBoardkView() const { return checBoardkView_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void popMenu(QPoint screenPoint);

    ZQTransforTrackViewDelegate* delegate_ = nullptr;
    QImage image_;
    bool checkView_ = false;
    QRectF frame_;
    ZQDrawImageView* imageView_ = nullptr;
    ZQColorView* checBoardkView_ = nullptr;
    QPointer<ZQMenu> menu_;
};
