/*
 * Receives Qt's drag, mouse and paint events for a timeline row and turns them into row rules,
 * subclass hooks and delegate reports. Each drag step sorts the paths again with TrackDropRules
 * for the row's type, so no drag state is kept here and trackType_ must be set before a drag
 * arrives. Media files lead to the preview and add hooks, while template placeholders only lead to
 * reports to the delegate. The drag session, if there is one, hears of enter, leave and drop.
 */
#include "app/timeline/ZQBasicTrackTableCellView.h"

#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/timeline/TimelineLook.h"
#include "app/timeline/TrackDragSession.h"
#include "app/timeline/TrackDropRules.h"
#include "app/timeline/ZQBasicTrackTableCellViewDelegate.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQTrackScrollView.h"
#include "platform/core/SystemLog.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

ZQBasicTrackTableCellView::ZQBasicTrackTableCellView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    // The block captures this, so the token is kept and the destructor removes the observer with
    // it.
    trimToken_ = core::NotificationCenter::defaultCenter().addObserver(
        AppNotification::KNtificationTrimItemSelected, [this](const core::Notification&) { trimCheck(); });
}

ZQBasicTrackTableCellView::~ZQBasicTrackTableCellView() {
    core::NotificationCenter::defaultCenter().removeObserver(trimToken_);
}

void ZQBasicTrackTableCellView::setTrackItem(const std::shared_ptr<ZQTrackModel>& model) {
    trackItem_ = model;
    reloadSacle();
}

void ZQBasicTrackTableCellView::trimCheck() {
    trimView();
}

unsigned ZQBasicTrackTableCellView::dragKindForArrowType(int arrowType) {
    switch (arrowType) {
        case 1:
            return 2;
        case 2:
            return 3;
        default:
            return 1;
    }
}

void ZQBasicTrackTableCellView::basicTrackViewasicDragimage(ZQBasicTrackView* view, ZQDragView* dragView) {
    if (delegate_)
        delegate_->trackTableCellViewStartDragimage(
            this, view, dragKindForArrowType(dragView ? dragView->arrowType() : 0));
}

// ---- Drops

const QStringList& ZQBasicTrackTableCellView::supportFileTypes() const {
    return TrackDropRules::supportFileTypes(trackType_);
}

const QStringList& ZQBasicTrackTableCellView::otherSupportFileTypes() {
    return TrackDropRules::otherSupportFileTypes();
}

QStringList ZQBasicTrackTableCellView::filePaths(const QMimeData* data) {
    QStringList paths;
    // No data or no URLs gives an empty list, and so do URLs that are not local files; the later
    // drag steps then refuse the drag.
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    return paths;
}

QStringList ZQBasicTrackTableCellView::GetUsableFileListFromPasteboard(const QMimeData* data) const {
    return TrackDropRules::split(filePaths(data), trackType_).usable;
}

bool ZQBasicTrackTableCellView::audioRowRefuses(const QStringList& media) const {
    // Only audio rows refuse here. The list must not be empty, because its first file is read and
    // decides for the whole drag; the callers check that beforehand.
    if (trackType_ != ZQTrackTypeAudio) return false;
    // A file with no sound, or with a sound of no length (which would make a clip of no length).
    const QUrl url = QUrl::fromLocalFile(media.first());
    return !AppSettings::legalVideoFileWithUrl(url) || !(AppSettings::getMediaFileTime(url) > 0);
}

ZQBasicTrackTableCellView::DragOperation ZQBasicTrackTableCellView::draggingEntered(
    const QStringList& paths) {
    const TrackDropRules::Lists lists = TrackDropRules::split(paths, trackType_);
    if (lists.usable.isEmpty()) return DragOperation::None;
    // Media takes precedence: once the drag holds a media file, its placeholders are not looked at
    // in this step.
    if (!lists.media.isEmpty())
        return audioRowRefuses(lists.media) ? DragOperation::None : DragOperation::Copy;
    const int64_t type = TrackDropRules::templateType(lists.placeholders.first());
    if (type == int64_t(trackType_)) return DragOperation::Copy;
    // The type is checked against the 32-bit range before it is narrowed. A negative or larger
    // value would otherwise wrap into some other track type; -1, for example, would become
    // 4294967295.
    if (delegate_ && type >= 0 && type <= int64_t(UINT32_MAX))
        delegate_->basicTrackViewAddCell(this, uint32_t(type));
    return DragOperation::None;
}

ZQBasicTrackTableCellView::DragOperation ZQBasicTrackTableCellView::draggingUpdated(const QStringList& paths,
                                                                                    QPointF rowPoint) {
    const TrackDropRules::Lists lists = TrackDropRules::split(paths, trackType_);
    // The preview needs media files, so a drag of templates alone gets None here and never reaches
    // dragWithList.
    if (lists.usable.isEmpty() || lists.media.isEmpty() || audioRowRefuses(lists.media))
        return DragOperation::None;
    dragWithList(lists.usable, rowPoint);
    return DragOperation::Copy;
}

bool ZQBasicTrackTableCellView::prepareForDragOperation(const QStringList& paths, QPointF rowPoint) {
    const QStringList media = TrackDropRules::split(paths, trackType_).media;
    // What the row showed refused while the drag was over it is refused when dropped.
    if (media.isEmpty() || audioRowRefuses(media)) return false;
    // The clips are added in this step, and only from media files; templates are reported later by
    // draggingEnded.
    addFileList(media, rowPoint);
    return true;
}

bool ZQBasicTrackTableCellView::performDragOperation(const QStringList& paths) const {
    // Adds nothing itself, it only confirms that the row takes something from the drag.
    return !TrackDropRules::split(paths, trackType_).usable.isEmpty();
}

void ZQBasicTrackTableCellView::draggingExited() {
    draggingFileExited();
}

void ZQBasicTrackTableCellView::draggingEnded(const QStringList& paths) {
    core::SystemLog::info(kDragEndedLog);
    const QStringList placeholders = TrackDropRules::split(paths, trackType_).placeholders;
    // A drag of media files alone ends here without a report. Otherwise the first placeholder
    // gives the type for all of them.
    if (placeholders.isEmpty() || !delegate_) return;
    const int64_t type = TrackDropRules::templateType(placeholders.first());
    if (type >= 0 && type <= int64_t(UINT32_MAX)) delegate_->basicTrackViewDragEnded(this, uint32_t(type));
}

// ---- Qt drag events

void ZQBasicTrackTableCellView::dragEnterEvent(QDragEnterEvent* event) {
    const QStringList paths = filePaths(event->mimeData());
    // The session is told before draggingEntered, which may call the delegate.
    if (dragSession_) dragSession_->entered(this, this, paths);
    const DragOperation operation = draggingEntered(paths);
    // Accepted in every case, so that the row keeps hearing of the drag (moves, leave, drop).
    event->setDropAction(operation == DragOperation::Copy ? Qt::CopyAction : Qt::IgnoreAction);
    event->accept();
}

void ZQBasicTrackTableCellView::dragMoveEvent(QDragMoveEvent* event) {
    const QStringList paths = filePaths(event->mimeData());
    // Judged anew at each move, with the preview following the pointer through dragWithList.
    if (draggingUpdated(paths, event->position()) == DragOperation::Copy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ZQBasicTrackTableCellView::dragLeaveEvent(QDragLeaveEvent*) {
    draggingExited();
    if (dragSession_) dragSession_->left(this);
}

void ZQBasicTrackTableCellView::dropEvent(QDropEvent* event) {
    const QStringList paths = filePaths(event->mimeData());
    // The order matters: prepareForDragOperation adds the files, and when it refuses, the second
    // check is skipped and the drop is ignored.
    const bool carried = prepareForDragOperation(paths, event->position()) && performDragOperation(paths);
    // Qt sends no leave event after a drop, so the hook for the end of a hover is called here as
    // well, whether or not files were added.
    draggingFileExited();
    if (carried) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    // The session hears of the drop last, when the clips are in place and the hover hook has run.
    if (dragSession_) dragSession_->dropped(this);
}

// ---- Mouse and drawing

void ZQBasicTrackTableCellView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // Returning here leaves the selection as it is, since the notification below is not
        // posted. The point is passed in window coordinates.
        popOperationWithPoint(mapTo(window(), event->position()));
        return;
    }
    QWidget::mousePressEvent(event);
    // Posted without an object, which shouldDeselect in ZQBasicTrackView reads as a request to
    // every clip.
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationCancelItemSelected);
}

void ZQBasicTrackTableCellView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reloadFrame();
}

void ZQBasicTrackTableCellView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), TimelineLook::timelineBackground());
    painter.fillRect(QRectF(0, height() - 1, width(), 1), TimelineLook::rowLine());
}
