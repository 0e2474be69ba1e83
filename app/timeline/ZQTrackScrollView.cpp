/*
 * Reports scroll positions and the end of flings for the track table, and keeps the thumbnail
 * strip still. A move of either bar reaches scrollContentsBy, which passes it to the clip view,
 * and the clip view reads the position back from the bars and tells its delegate. Moves made by
 * scrollToPoint take the same path but are held back until both bars are set.
 */
#include "app/timeline/ZQTrackScrollView.h"

#include "app/timeline/TimelineLook.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

// ---- ZQClipScrollView

ZQClipScrollView::ZQClipScrollView(QScrollArea* area) : area_(area) {
    setObjectName(QStringLiteral("clipView"));
}

QPointF ZQClipScrollView::origin() const {
    return QPointF(area_->horizontalScrollBar()->value(), area_->verticalScrollBar()->value());
}

// Setting the bars one after the other would report a position with the new x and the old y, so
// the flag mutes both and a single report follows. It is sent even if nothing moved. The bars
// clamp to their range and fractions are cut, so the delegate gets the position reached, which can
// differ from the point asked for.
void ZQClipScrollView::scrollToPoint(QPointF point) {
    scrolling_ = true;
    area_->horizontalScrollBar()->setValue(int(point.x()));
    area_->verticalScrollBar()->setValue(int(point.y()));
    scrolling_ = false;
    report();
}

void ZQClipScrollView::noteScrolled() {
    report();
}

void ZQClipScrollView::report() {
    if (!scrolling_ && delegate_) delegate_->clipScrollView(this, origin());
}

// ---- ZQTrackScrollView

ZQTrackScrollView::ZQTrackScrollView(QWidget* parent) : kit::ScrollView(parent) {
    setObjectName(QStringLiteral("scrollView"));
    clipView_ = new ZQClipScrollView(this);
    setViewport(clipView_);
    kit::ScrollViewExtension::apply(this);
}

// Every move of either scroll bar comes through here, whichever bars are installed: a connection made to
// the bars at construction would stay with bars that an owner's own replace.
void ZQTrackScrollView::scrollContentsBy(int dx, int dy) {
    kit::ScrollView::scrollContentsBy(dx, dy);
    clipView_->noteScrolled();
}

void ZQTrackScrollView::wheelEvent(QWheelEvent* event) {
    kit::ScrollView::wheelEvent(event);
    switch (event->phase()) {
    // A scroll by the fingers alone also finishes with ScrollEnd. The flag tells the two apart,
    // and a new ScrollBegin clears it so that an interrupted fling is not reported later.
    case Qt::ScrollMomentum:
        inMomentum_ = true;
        break;
    case Qt::ScrollEnd:
        if (inMomentum_ && delegate_) delegate_->videoTrackScrollViewWithScrollWheel();
        inMomentum_ = false;
        break;
    case Qt::ScrollBegin:
        inMomentum_ = false;
        break;
    default:
        break;
    }
}

// ---- ZQVideoTrackScrollView

ZQVideoTrackScrollView::ZQVideoTrackScrollView(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("scrollView"));
    setFrameShape(QFrame::NoFrame);
    // Hiding the bars does not stop a scroll area from scrolling by wheel, which is why the wheel
    // handlers below are needed too.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
}

void ZQVideoTrackScrollView::wheelEvent(QWheelEvent* event) {
    event->accept();  // the strip never scrolls, and the wheel stops here
}

void ZQVideoTrackScrollView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

// Events for the viewport come here before the base class handles them. Returning true ends them,
// so a wheel never moves the strip and the background fill replaces the usual painting.
bool ZQVideoTrackScrollView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Paint) {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), TimelineLook::timelineBackground());
        return true;
    }
    return QScrollArea::viewportEvent(event);
}
