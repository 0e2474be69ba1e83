/*
 * Paints the table's background and passes its own drag events on to the drag session, refusing
 * every move and drop itself. The session is held weakly, so each handler checks it before use.
 */
#include "app/timeline/TrackTableWidget.h"

#include "app/timeline/TimelineLook.h"
#include "app/timeline/TrackDragSession.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"

#include <QDragEnterEvent>
#include <QPainter>

TrackTableWidget::TrackTableWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tableView"));
    setAcceptDrops(true);
}

void TrackTableWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), TimelineLook::timelineBackground());
}

void TrackTableWidget::dragEnterEvent(QDragEnterEvent* event) {
    // The null row keeps this enter from counting as one over a row, so a drag that touches only
    // the table ends without a report.
    if (dragSession_)
        dragSession_->entered(this, nullptr, ZQBasicTrackTableCellView::filePaths(event->mimeData()));
    // Accepted so that the leave is heard; no move over the table itself allows a drop.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void TrackTableWidget::dragMoveEvent(QDragMoveEvent* event) {
    event->ignore();
}

void TrackTableWidget::dragLeaveEvent(QDragLeaveEvent*) {
    if (dragSession_) dragSession_->left(this);
}

void TrackTableWidget::dropEvent(QDropEvent* event) {
    event->ignore();
    if (dragSession_) dragSession_->dropped(this);
}
