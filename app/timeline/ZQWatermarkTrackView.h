// ZQWatermarkTrackView — the box clip view of pictures (main and picture-in-picture rows), text templates,
// filters and overlays: a dark box with the item's icon (a picture's in its own shape) and title. It selects
// itself on a press, seeks the player and moves the playheads on a release over a selected box, opens the
// item's editor on a double click (and cannot be dragged while editing), applies edge trims to its item's
// timing, shows a motion marker on pictures with motion and, for pictures on the main row, hosts the
// transition badge.
//
// Owned by its row; removed with TimelineViews::release. Main thread only.
#pragma once

#include "app/timeline/ZQBasicTrackView.h"
#include "app/timeline/ZQTransforTrackView.h"

#include <QImage>
#include <QPointer>

class QLabel;
class ZQDrawFieldView;

class ZQWatermarkTrackView : public ZQBasicTrackView, public ZQTransforTrackViewDelegate {
    Q_OBJECT
  public:
    explicit ZQWatermarkTrackView(QWidget* parent = nullptr);

    void setTrackItem(const std::shared_ptr<ZQAVBaseItem>& item) override;
    void setCheckView(bool on) override;
    void setFrame(const QRectF& frame) override;
    void cancelCheck(const core::Notification& notification) override;
    void deleteCheck(const core::Notification& notification) override;

    // A transition dropped on a main-row picture.
    void addTransforType(int64_t transitionType);
    void removeMotion();
    // Edge trims proposed by the timeline (frames in the row's coordinates).
    void setMovedLeftFrame(const QRectF& frame);
    void setMovedLeftEnd(const QRectF& frame);
    void setMovedFrame(const QRectF& frame);
    void setMovedRigthEnd(const QRectF& frame);

    // The badge, made on first need.
    ZQTransforTrackView* transforView();
    bool hasTransforView() const { return transforView_ != nullptr; }
    QImage iconImage() const { return iconImage_; }
    // Where the icon is drawn, in the box's terms (y upward from the bottom edge).
    QRectF iconRect() const;
    ZQDrawFieldView* dragTitleLabel() const { return dragTitleLabel_; }
    QLabel* motionView() const { return motionView_; }
    double titleLeftInset() const { return titleLeft_; }

    // ZQDragViewDelegate
    void dragViewMouseUpDrag(ZQDragView* view, QPointF point, bool drag) override;
    // ZQTransforTrackViewDelegate
    void transforTrackViewWithDeleteView(ZQTransforTrackView* view) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    enum class Kind { Other, Picture, Template };
    bool isMainPictureWithTransition() const;
    void updateBadgeImage(int64_t transitionType);
    void layoutTitle();
    void commitTiming(bool withStart);

    Kind kind_ = Kind::Other;
    QImage iconImage_;
    ZQDrawFieldView* dragTitleLabel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* motionView_ = nullptr;
    double titleLeft_ = 30;
    QPointer<ZQTransforTrackView> transforView_;
};
