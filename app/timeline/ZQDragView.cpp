/*
 * Turns raw mouse events on a clip into hover zones, presses, drags and double clicks. A press
 * marks the handle, starts the gesture object and tells the delegate; from then on moves and the
 * release arrive through the gesture's signals. mouseDrag_ separates a plain click from a drag: it
 * is cleared on press, set by the first move, and decides whether dragEnded is sent.
 */
#include "app/timeline/ZQDragView.h"

#include "app/timeline/MouseGesture.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineLook.h"
#include "app/timeline/ZQDragViewDelegate.h"
#include "platform/core/SystemLog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

ZQDragView::ZQDragView(QWidget* parent) : QWidget(parent), gesture_(new MouseGesture(this)) {
    setObjectName(QStringLiteral("dragView"));
    // Without tracking, Qt sends no move events while no button is down, and the trim zones would
    // not be noticed on hover.
    setMouseTracking(true);
    connect(gesture_, &MouseGesture::moved, this, &ZQDragView::gestureMoved);
    connect(gesture_, &MouseGesture::released, this, &ZQDragView::gestureReleased);
}

void ZQDragView::setCheckView(bool on) {
    checkView_ = on;
    update();
}

void ZQDragView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TimelineLook::drawSelectionOutline(painter, rect(), checkView_);
}

void ZQDragView::mouseMoveEvent(QMouseEvent* event) {
    // While a button is held the zone stays frozen, so a trim begun at an edge remains a trim once
    // the pointer leaves it.
    if (event->buttons() != Qt::NoButton) return;
    arrowType_ = TimelineGeometry::arrowTypeAt(event->position().x(), width(), checkView_);
    if (arrowType_ == 1 || arrowType_ == 2)
        setCursor(Qt::SizeHorCursor);
    else if (arrowType_ == 3)
        setCursor(Qt::ArrowCursor);
}

void ZQDragView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
}

void ZQDragView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();  // right clicks go up to the row
        return;
    }
    lastPressTime_ = event->timestamp();
    mouseDrag_ = false;
    dragStartPosition_ = event->globalPosition();
    setCheckView(true);
    gesture_->begin();
    if (delegate_) delegate_->dragViewMouseDown(this, event->scenePosition());
}

void ZQDragView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Qt counts two presses at one place as a double click wherever the first one went.
    const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // With an interval of 400 ms and a press at 1000, an event at 1300 is a double click, while
    // one at 1450 is handled as a new press.
    if (!lastPressTime_ || event->timestamp() - *lastPressTime_ >= interval) {
        mousePressEvent(event);
        return;
    }
    core::SystemLog::info(QStringLiteral("dragView double click"));
    mouseDrag_ = false;
    if (delegate_) delegate_->dragViewWithDoubleMouseDown(this);
}

void ZQDragView::gestureMoved(QPointF globalPosition) {
    // The delegate hears of the drag start before the first dragMoved goes out.
    if (!mouseDrag_) {
        mouseDrag_ = true;
        const QPointF windowPoint = window() ? window()->mapFromGlobal(globalPosition) : globalPosition;
        if (delegate_) delegate_->dragViewMouseStartDrag(this, windowPoint);
    }
    emit dragMoved(globalPosition);
}

void ZQDragView::gestureReleased(QPointF globalPosition) {
    setCursor(Qt::ArrowCursor);
    // Saved before the reset, because both the delegate and the dragEnded test need it.
    const bool dragged = mouseDrag_;
    mouseDrag_ = false;
    // The clip's own steps (its seek and the playhead move) come before the timeline's drag end.
    if (delegate_) delegate_->dragViewMouseUpDrag(this, mapFromGlobal(globalPosition), dragged);
    if (dragged) emit dragEnded(globalPosition);
}
