/*
 * Turns a time into a bar position and back, with the stored frame as the only record of where the
 * bar stands. Both directions read the project's current scale, so after a zoom the same frame
 * means another time until the owner sets the time again. The drag flag decides both the cursor
 * and whether the delegate hears of the mouse.
 */
#include "app/timeline/ZQTimeShaftView.h"

#include "app/project/ZQTrackManager.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineLook.h"
#include "app/timeline/TimelineViews.h"

#include <QPainter>

ZQTimeShaftView::ZQTimeShaftView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("timeShaftView"));
    setNotDraged(false);
}

void ZQTimeShaftView::setNotDraged(bool on) {
    notDraged_ = on;
    if (on) unsetCursor();
    else setCursor(Qt::SizeHorCursor);
}

Qt::CursorShape ZQTimeShaftView::hoverCursor() const {
    return notDraged_ ? Qt::ArrowCursor : Qt::SizeHorCursor;
}

// Widget geometry holds whole pixels, so the fractional frame is kept here and currentTime reads
// it; going through the geometry would round the time.
void ZQTimeShaftView::setFrame(const QRectF& frame) {
    frame_ = frame;
    TimelineViews::applyFrame(this, frame);
}

float ZQTimeShaftView::currentTime() const {
    return TimelineGeometry::playheadTime(frame_.x(), frame_.width(), ZQTrackManager::trackManager().timeScale());
}

// Only the left edge moves. At scale 1, 10 s centres the bar at 64 + 120 = 184, so a bar 2 wide
// starts at 183.
void ZQTimeShaftView::setCurrentTime(float seconds) {
    QRectF f = frame_;
    f.moveLeft(TimelineGeometry::playheadXForTime(seconds, f.width(), ZQTrackManager::trackManager().timeScale(),
                                                  f.x()));
    setFrame(f);
}

void ZQTimeShaftView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), TimelineLook::playhead());
}

void ZQTimeShaftView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!notDraged_ && delegate_) delegate_->timeShaftViewStartDraged(this);
}

void ZQTimeShaftView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!notDraged_ && delegate_) delegate_->timeShaftViewEndDraged(this);
}
