// ZQBasicTrackView — the base of the timeline's clip views (box, main-track and audio clips): the clip's
// engine item, its row's track type, its selection mark (`checkView`, which the item's `selected` flag
// follows) and editing flag, its row cell (delegate) and the drag handle laid over it. It observes the
// timeline-wide "NtificationCancelItemSelected" (cancelCheck) and "NtificationDeleteItemSelected"
// (deleteCheck) while it is shown or not yet shown, and drops its observations when hidden or destroyed.
//
// Frames are kept in points as given (frame()), the widget geometry follows rounded. Owned by its row;
// removed with TimelineViews::release. Main thread only.
//
// It is its drag handle's delegate and answers the gestures every clip view shares: a press selects the
// clip, the first drag asks the row to start a drag (not while editing), a double click opens the clip's
// editor. The release is each clip view's own (releasePoint gives its shared first step).
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "app/timeline/ZQDragViewDelegate.h"
#include "platform/core/NotificationCenter.h"

#include <QList>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

class ZQBasicTrackViewDelegate;
class ZQDragView;

class ZQBasicTrackView : public QWidget, public ZQDragViewDelegate {
    Q_OBJECT
  public:
    explicit ZQBasicTrackView(QWidget* parent = nullptr);
    ~ZQBasicTrackView() override;

    ZQBasicTrackViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZQBasicTrackViewDelegate* delegate) { delegate_ = delegate; }
    std::shared_ptr<ZQAVBaseItem> trackItem() const { return trackItem_; }
    virtual void setTrackItem(const std::shared_ptr<ZQAVBaseItem>& item) { trackItem_ = item; }
    unsigned trackType() const { return trackType_; }
    void setTrackType(unsigned type) { trackType_ = type; }
    double maxWidth() const { return maxWidth_; }
    void setMaxWidth(double width) { maxWidth_ = width; }
    bool checkView() const { return checkView_; }
    virtual void setCheckView(bool on) { checkView_ = on; }
    bool isEditing() const { return isEditing_; }
    void setIsEditing(bool editing) { isEditing_ = editing; }

    QRectF frame() const { return frame_; }
    virtual void setFrame(const QRectF& frame);
    // After a zoom step that kept the view: whatever inside the clip is laid out by the scale follows it.
    virtual void followScale() {}

    ZQDragView* dragView() const { return dragView_; }

    // The base rules: cancelCheck clears the mark and `selected`; deleteCheck has a selected clip deleted
    // by its row (or removes it when the row does not).
    virtual void cancelCheck(const core::Notification& notification);
    virtual void deleteCheck(const core::Notification& notification);
    // Counts as selected for a delete: marked or its item selected.
    bool countsAsSelected() const;

    // ZQDragViewDelegate: the gestures every clip view shares.
    void dragViewMouseDown(ZQDragView* view, QPointF windowPoint) override;
    void dragViewMouseStartDrag(ZQDragView* view, QPointF windowPoint) override;
    void dragViewWithDoubleMouseDown(ZQDragView* view) override;

  protected:
    // Observes `name` on the default centre for as long as the view observes at all.
    void observe(const QString& name, core::NotificationCenter::Block block);
    // The selection rule of the clip views: deselect on nil, or when selected and the object is not the
    // item.
    bool shouldDeselect(const QVariant& object) const;
    // Sets the mark (through setCheckView) and the item's flag together.
    void markSelected(bool on);
    // Asks the row to start a drag of this clip, unless it is being edited.
    void canDragView(ZQDragView* view);
    // The release over a selected clip: the x in the row of the release point; nothing when the handle is
    // not selected.
    std::optional<double> releasePoint(ZQDragView* view, QPointF point) const;
    // The release over a selected clip seeks the player to that x and moves the ruler there.
    void seekToRelease(ZQDragView* view, QPointF point);
    // An edge trim changed this clip: the row lays out its clips again.
    void tellRow();
    // The mark goes off while the clip is edited: the edit ends first.
    void endEditingOnDeselect(bool on);

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    struct Observation {
        QString name;
        core::NotificationCenter::Block block;
        core::NotificationCenter::ObserverToken token = 0;
    };
    void startObserving();
    void stopObserving();

    ZQBasicTrackViewDelegate* delegate_ = nullptr;
    std::shared_ptr<ZQAVBaseItem> trackItem_;
    unsigned trackType_ = 0;
    double maxWidth_ = 0;
    bool checkView_ = false;
    bool isEditing_ = false;
    QRectF frame_;
    ZQDragView* dragView_ = nullptr;
    QList<Observation> observations_;
    bool observing_ = false;
};
