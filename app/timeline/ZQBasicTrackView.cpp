/*
 * Holds what the clip views of all rows share: the frame, the selection, the observers and the
 * gestures of the drag handle that covers the clip. A press selects the item and announces it, and
 * the other clips hear the notification and deselect themselves. Selection lives both in the
 * view's flag and in the item, and markSelected writes the two together. Observers are registered
 * at construction, dropped when the clip is hidden by the program and registered again when it is
 * shown.
 */
#include "app/timeline/ZQBasicTrackView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "platform/core/NotificationCenter.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/ZQBasicTrackViewDelegate.h"
#include "app/timeline/ZQDragView.h"

#include <QHideEvent>
#include <QShowEvent>

ZQBasicTrackView::ZQBasicTrackView(QWidget* parent) : QWidget(parent), dragView_(new ZQDragView(this)) {
    dragView_->setDelegate(this);
    observe(AppNotification::NtificationCancelItemSelected,
            [this](const core::Notification& n) { cancelCheck(n); });
    observe(AppNotification::NtificationDeleteItemSelected,
            [this](const core::Notification& n) { deleteCheck(n); });
}

ZQBasicTrackView::~ZQBasicTrackView() {
    // The blocks capture this, so none may stay registered after the view is gone.
    stopObserving();
}

void ZQBasicTrackView::setFrame(const QRectF& frame) {
    frame_ = frame;
    TimelineViews::applyFrame(this, frame);
    // Set here as well as in resizeEvent, because Qt holds back the resize event of a hidden
    // widget until it is shown.
    dragView_->setGeometry(rect());
}

void ZQBasicTrackView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dragView_->setGeometry(rect());
}

void ZQBasicTrackView::cancelCheck(const core::Notification&) {
    // Deselects whatever the notification names. A subclass that should survive its own press
    // overrides this and asks shouldDeselect.
    markSelected(false);
}

void ZQBasicTrackView::deleteCheck(const core::Notification&) {
    if (!countsAsSelected()) return;
    // A delegate that returns true has dealt with the deletion; otherwise the view releases
    // itself, which must stay the last step.
    if (delegate_ && delegate_->basicTrackViewaDelete(this)) return;
    TimelineViews::release(this);
}

bool ZQBasicTrackView::countsAsSelected() const {
    return checkView_ || (trackItem_ && trackItem_->selected());
}

bool ZQBasicTrackView::shouldDeselect(const QVariant& object) const {
    // No object means deselect everyone. With an object, a selected view stays selected only if
    // the object is its own item; a view without an item gives way too, even though null would
    // equal null.
    if (!object.isValid()) return true;
    if (!checkView_) return false;
    return TimelineViews::itemFromObject(object) != trackItem_ || !trackItem_;
}

void ZQBasicTrackView::markSelected(bool on) {
    setCheckView(on);
    if (trackItem_) trackItem_->setSelected(on);
}

void ZQBasicTrackView::observe(const QString& name, core::NotificationCenter::Block block) {
    // Token 0 marks an entry as not yet registered. startObserving skips entries that have a
    // token, so the second observe call in the constructor does not register the first one twice.
    observations_.append({name, std::move(block), 0});
    observing_ = false;
    startObserving();
}

void ZQBasicTrackView::startObserving() {
    auto& center = core::NotificationCenter::defaultCenter();
    for (Observation& observation : observations_)
        if (!observation.token) observation.token = center.addObserver(observation.name, observation.block);
    observing_ = true;
}

void ZQBasicTrackView::stopObserving() {
    auto& center = core::NotificationCenter::defaultCenter();
    for (Observation& observation : observations_) {
        if (observation.token) center.removeObserver(observation.token);
        // The name and block stay in the list and only the token is reset, so startObserving can
        // register the same entry again.
        observation.token = 0;
    }
    observing_ = false;
}

void ZQBasicTrackView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!observing_) startObserving();
}

void ZQBasicTrackView::hideEvent(QHideEvent* event) {
    // A spontaneous hide comes from the window system, for instance when the window is minimised,
    // and leaves the observers registered.
    QWidget::hideEvent(event);
    // A hidden clip (replaced, removed, or lifted out of its row for a move) no longer takes part in
    // selection and deletion.
    if (!event->spontaneous()) stopObserving();
}

// ---- Gestures shared by the clip views

void ZQBasicTrackView::dragViewMouseDown(ZQDragView*, QPointF) {
    if (!trackItem_) return;
    // Item and view are marked before the post, and the item goes along as the object, so
    // shouldDeselect can spare this clip while the others clear.
    trackItem_->setSelected(true);
    setCheckView(true);
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationCancelItemSelected,
                                                   TimelineViews::itemObject(trackItem_));
}

void ZQBasicTrackView::dragViewMouseStartDrag(ZQDragView* view, QPointF) {
    if (!isEditing_) canDragView(view);
}

void ZQBasicTrackView::canDragView(ZQDragView* view) {
    if (!isEditing_ && delegate_) delegate_->basicTrackViewasicDragimage(this, view);
}

void ZQBasicTrackView::dragViewWithDoubleMouseDown(ZQDragView*) {
    // From here until endEditingOnDeselect clears the flag, drags of this clip are not started.
    setIsEditing(true);
    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEditFile,
                                                   TimelineViews::itemObject(trackItem_));
}

std::optional<double> ZQBasicTrackView::releasePoint(ZQDragView* view, QPointF point) const {
    // Only a handle marked as selected yields a point. A release at 25 in a clip at x 100 gives
    // 125 on the row.
    if (!view || !view->checkView()) return std::nullopt;
    // The handle covers the clip, so its point is a clip point; the row's x adds the clip's own.
    return frame_.x() + point.x();
}

void ZQBasicTrackView::seekToRelease(ZQDragView* view, QPointF point) {
    const auto x = releasePoint(view, point);
    if (!x) return;
    // The player needs a time, so the x is converted at the present scale; the notification below
    // carries the same x in points.
    ZQAVBuilder::sharedInstance().player()->seekToTime(
        media::Time::makeWithSeconds(TimelineGeometry::secondsForPoints(*x, ZQTrackManager::trackManager().timeScale()), 600));
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationTimeShaftSkip, {},
                                                   {{AppNotification::SkipTrackTimePoint, *x}});
}

void ZQBasicTrackView::tellRow() {
    if (delegate_) delegate_->basicTrackViewasicTrackView(this, 0);
}

void ZQBasicTrackView::endEditingOnDeselect(bool on) {
    // Acts only when selection is switched off during an edit. The flag is cleared after the post,
    // so observers called during it still find the clip in editing.
    if (on || !isEditing_) return;
    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEndEdit,
                                                   TimelineViews::itemObject(trackItem_));
    setIsEditing(false);
}
