/*
 * Relays the signals of one drag handle at a time to the delegate, with isDrag_ remembering
 * whether any movement came before the release.
 */
#include "app/timeline/ZQTrackMoveView.h"

#include "app/timeline/ZQDragView.h"
#include "platform/core/SystemLog.h"

#include <QWidget>

ZQTrackMoveView::ZQTrackMoveView(QWidget* timelineView) : QObject(timelineView), timelineView_(timelineView) {}

// The previous handle is disconnected first, so following the same one twice does not double its
// reports. Null simply stops the following.
void ZQTrackMoveView::follow(ZQDragView* handle) {
    if (handle_) disconnect(handle_, nullptr, this, nullptr);
    handle_ = handle;
    if (!handle) return;
    connect(handle, &ZQDragView::dragMoved, this, &ZQTrackMoveView::moved);
    connect(handle, &ZQDragView::dragEnded, this, &ZQTrackMoveView::ended);
}

QPointF ZQTrackMoveView::toTimeline(QPointF globalPosition) const {
    return timelineView_ ? timelineView_->mapFromGlobal(globalPosition) : globalPosition;
}

void ZQTrackMoveView::moved(QPointF globalPosition) {
    isDrag_ = true;
    if (delegate_) delegate_->trackMovedViewDrag(this, toTimeline(globalPosition));
}

// Handle and flag are cleared before the delegate is called, so it already sees the drag as over
// and may follow another handle from inside the call.
void ZQTrackMoveView::ended(QPointF globalPosition) {
    if (handle_) disconnect(handle_, nullptr, this, nullptr);
    handle_ = nullptr;
    if (!isDrag_) return;
    isDrag_ = false;
    if (delegate_) delegate_->trackMovedViewDragEnd(this, toTimeline(globalPosition));
}
