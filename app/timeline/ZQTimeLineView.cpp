/*
 * Draws the time ruler and reports presses, drags and releases on it to the delegate as a scrub.
 * The visible window and the line scale are merely stored and take effect at the next paint, so
 * whoever changes them must also ask for a redraw. The mouse handlers share moved_, which tells a
 * drag from a click, and leave the moving of the playhead to the delegate.
 */
#include "app/timeline/ZQTimeLineView.h"

#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineLook.h"
#include "app/timeline/TimelineViews.h"

#include <QMouseEvent>
#include <QPainter>

ZQTimeLineView::ZQTimeLineView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("timeLineView"));
}

void ZQTimeLineView::setVisibleWindow(double left, double width) {
    visibleLeft_ = left;
    visibleWidth_ = width;
}

// The initial -1 means that no window was set yet, and the whole widget counts as visible; a width
// of 0 is taken as given.
double ZQTimeLineView::visibleWidth() const {
    return visibleWidth_ >= 0 ? visibleWidth_ : double(width());
}

ZQTimeShaftView* ZQTimeLineView::timeShaftView() {
    // The QPointer turns null if the child is deleted elsewhere, and the next call then makes a
    // new one.
    if (!timeShaftView_) {
        timeShaftView_ = new ZQTimeShaftView(this);
        timeShaftView_->setMinx(TimelineGeometry::kHeaderWidth);
        timeShaftView_->setDelegate(this);
        // Centred on the header's right edge: with the edge at 64 and a width of 5 it starts at
        // 61.5, so its middle marks time 0. Until the ruler has a height, kHeight stands in.
        timeShaftView_->setFrame(QRectF(TimelineGeometry::kHeaderWidth - kPlayheadWidth / 2.0, 0,
                                        kPlayheadWidth, frame_.height() > 0 ? frame_.height() : kHeight));
        // A child added to a parent already on screen stays hidden until it is shown explicitly.
        timeShaftView_->show();
    }
    return timeShaftView_;
}

void ZQTimeLineView::setFrame(const QRectF& frame) {
    // The playhead keeps its time across the change and is placed at it again.
    ZQTimeShaftView* shaft = timeShaftView();
    const float time = shaft->currentTime();
    frame_ = frame;
    TimelineViews::applyFrame(this, frame);
    // The old position is kept and only the size replaced; setting the time afterwards puts the
    // playhead back in place.
    QRectF f = shaft->frame();
    f.setWidth(kPlayheadWidth);
    f.setHeight(frame.height());
    shaft->setFrame(f);
    shaft->setCurrentTime(time);
}

void ZQTimeLineView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double h = height();
    painter.fillRect(rect(), TimelineLook::timelineBackground());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(TimelineLook::rulerGrey());
    for (const auto& tick : TimelineGeometry::rulerTicks(visibleLeft_, visibleWidth(), lineScale_)) {
        painter.fillRect(QRectF(tick.x, h - tick.height - 2, 1, tick.height), TimelineLook::rulerGrey());
        // A label starts just right of its tick, clear of a playhead standing on the tick (the first label
        // at time 0 is where the playhead rests).
        if (!tick.label.isEmpty())
            painter.drawText(QRectF(tick.x + kLabelInset, 10, 80, 14), Qt::AlignLeft | Qt::AlignTop,
                             tick.label);
    }
    // Starting at the header with the full widget width, the line runs past the right edge, where
    // the painter clips it.
    painter.fillRect(QRectF(TimelineGeometry::kHeaderWidth, h - 2, width(), 1), TimelineLook::rulerGrey());
}

void ZQTimeLineView::mousePressEvent(QMouseEvent* event) {
    mouseLocation_ = event->globalPosition();
    moved_ = false;
    // The shaft argument is null because the press hit the ruler itself, so a delegate must not
    // rely on it.
    if (delegate_) delegate_->timeLineViewTimeShaftViewStartDraged(this, nullptr);
}

void ZQTimeLineView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    mouseLocation_ = event->globalPosition();
    moved_ = true;
    if (delegate_) delegate_->timeLineViewMouseDragged(this, mouseLocation_);
}

void ZQTimeLineView::mouseReleaseEvent(QMouseEvent* event) {
    mouseLocation_ = event->globalPosition();
    // A plain click places nothing; a drag ends where the mouse was let go.
    if (moved_ && delegate_) delegate_->timeLineViewMouseDragged(this, mouseLocation_);
    moved_ = false;
    // Sent after a plain click too, so the start reported by the press gets its end.
    if (delegate_) delegate_->timeLineViewTimeShaftViewEndDraged(this, nullptr);
}
