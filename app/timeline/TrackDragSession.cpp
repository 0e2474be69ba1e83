/*
 * Follows one drag across several drop targets and runs end() once for it. The first entered()
 * opens the session and fixes its source and paths; later calls only move current_ and lastRow_.
 * From there a grid drag waits for gridDragEnded(), while any other drag closes on a drop or on a
 * leave that no enter follows.
 */
#include "app/timeline/TrackDragSession.h"

#include "app/library/grid/JXGridView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "platform/core/MainQueue.h"

TrackDragSession::TrackDragSession(QObject* parent) : QObject(parent) {
    gridToken_ = core::NotificationCenter::defaultCenter().addObserver(
        JXGridView::kDragOutEnded, [this](const core::Notification&) { gridDragEnded(); });
}

TrackDragSession::~TrackDragSession() {
    core::NotificationCenter::defaultCenter().removeObserver(gridToken_);
}

void TrackDragSession::entered(QObject* target, ZQBasicTrackTableCellView* row, const QStringList& paths) {
    if (!active_) {
        active_ = true;
        fromGrid_ = AppSettings::isSourceDraggingOut();
        paths_ = paths;
    }
    current_ = target;
    if (row) {
        enteredRow_ = true;
        lastRow_ = row;
    }
}

void TrackDragSession::left(QObject* target) {
    // A leave counts only for the target entered last, so a late leave from the previous row
    // cannot clear the new one.
    if (!active_ || current_ != target) return;
    current_ = nullptr;
    if (fromGrid_) return;
    // Moving between rows leaves one and enters the next within the same event; only a drag that is
    // over none of them once that event is done has left the table.
    QPointer<TrackDragSession> self(this);
    // The check is repeated when the block runs, since a drop may have closed the session or the
    // session may be destroyed by then.
    core::MainQueue::async([self] {
        if (self && self->active_ && !self->fromGrid_ && !self->current_) self->end();
    });
}

void TrackDragSession::dropped(QObject* target) {
    if (!active_) return;
    current_ = target;
    if (!fromGrid_) end();
}

void TrackDragSession::gridDragEnded() {
    if (active_ && fromGrid_) end();
}

void TrackDragSession::end() {
    // What the report needs is copied out first because reset() clears it, and resetting before
    // draggingEnded runs means that call finds the session already closed.
    const bool report = enteredRow_;
    const QPointer<ZQBasicTrackTableCellView> row = lastRow_;
    const QStringList paths = paths_;
    reset();
    if (!report) return;
    if (row) row->draggingEnded(paths);
    core::MainQueue::after(kEndedNoticeDelay, [] {
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationDragEnded);
    });
}

void TrackDragSession::reset() {
    active_ = false;
    fromGrid_ = false;
    enteredRow_ = false;
    current_ = nullptr;
    lastRow_ = nullptr;
    paths_.clear();
}
