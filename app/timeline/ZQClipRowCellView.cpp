/*
 * Keeps a row's clip widgets in step with the engine items of its track, and turns drops, menu
 * choices and drags into changes of that model. reloadSacle lays the widgets out from the items. A
 * drop runs from dragWithList, which leaves a preview and an insert index behind, to addFileList,
 * which uses both. The box list and the model's item list run in parallel, so code that changes
 * one must change the other at the same position. Drop and delete finish both lists before they
 * tell the delegate, while copy, paste and split are handed to the delegate to carry out.
 */
#include "app/timeline/ZQClipRowCellView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/DropPreviewPlacement.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/TrackCopyRules.h"
#include "app/timeline/TrackDropRules.h"
#include "app/timeline/ZQBasicTrackTableCellViewDelegate.h"
#include "app/timeline/ZQImageTableCellView.h"

#include "frameworks/ZQCustomUI/ZQMenu.h"

#include <QCursor>

ZQClipRowCellView::ZQClipRowCellView(QWidget* parent) : ZQBasicTrackTableCellView(parent) {}

double ZQClipRowCellView::timeScale() const {
    return TimelineViews::timeScale();
}

QRectF ZQClipRowCellView::frameFor(const ZQAVBaseItem& item) const {
    const double scale = timeScale();
    return QRectF(TimelineGeometry::pointsForSeconds(item.startTime().seconds(), scale), 0,
                  TimelineGeometry::pointsForSeconds(item.timeRange().duration.seconds(), scale), height());
}

// The caller decides whether the box joins trackItems_; the drag preview does not. The delegate
// must be set for a delete on the clip to reach this row, and show() is needed because Qt keeps a
// child hidden when it is added to a parent already on screen.
ZQBasicTrackView* ZQClipRowCellView::makeBox(const std::shared_ptr<ZQAVBaseItem>& item) {
    ZQBasicTrackView* box = makeClipView(item);
    box->setFrame(frameFor(*item));
    box->setDelegate(this);
    box->show();
    return box;
}

// Compares item pointers, not contents, position by position. A reordered item, a box whose widget
// is gone or a missing model counts as a mismatch and makes reloadSacle rebuild the row.
bool ZQClipRowCellView::boxesMatchModel() const {
    const auto model = trackItem();
    if (!model || model->trackItems().size() != trackItems_.size()) return false;
    for (qsizetype i = 0; i < trackItems_.size(); ++i) {
        if (!trackItems_[i] || trackItems_[i]->trackItem() != model->trackItems()[i]) return false;
    }
    return true;
}

void ZQClipRowCellView::reloadSacle() {
    if (const auto model = trackItem()) setTrackType(model->trackType());
    // A zoom step or a reload of the same items: the boxes stay, only their frames follow the scale.
    if (boxesMatchModel()) {
        // No null check is needed here, since boxesMatchModel has just refused a list with an
        // empty entry.
        for (const auto& box : trackItems_) {
            box->setFrame(frameFor(*box->trackItem()));
            box->followScale();
            box->setCheckView(box->trackItem()->selected());
        }
        return;
    }
    // The rebuild releases the old boxes before the list is cleared. With no model the row then
    // stays empty. The preview in dragView_ is not in this list and is left alone.
    for (const auto& box : std::as_const(trackItems_)) {
        if (box) TimelineViews::release(box);
    }
    trackItems_.clear();
    const auto model = trackItem();
    if (!model) return;
    for (const auto& item : model->trackItems()) {
        ZQBasicTrackView* box = makeBox(item);
        box->setCheckView(item->selected());
        trackItems_.append(box);
    }
}

// Fits the boxes to a new row height without reading the items, so x and width stay as they are,
// even in the middle of a move.
void ZQClipRowCellView::reloadFrame() {
    for (const auto& box : std::as_const(trackItems_)) {
        if (!box) continue;
        QRectF frame = box->frame();
        // QRectF::setY moves the top edge and keeps the bottom, which changes the height, so
        // setHeight has to come second. With a row 60 high and a frame at y 2, the reverse order
        // would end at height 62.
        frame.setY(0);
        frame.setHeight(height());
        box->setFrame(frame);
    }
}

void ZQClipRowCellView::dragWithList(const QStringList& paths, QPointF rowPoint) {
    if (paths.isEmpty()) return;
    QList<QRectF> boxes;
    // A vanished box still adds an empty rectangle, so the index that comes back counts the same
    // positions as trackItems_.
    for (const auto& box : std::as_const(trackItems_)) boxes.append(box ? box->frame() : QRectF());
    const double probe = TimelineGeometry::pointsForSeconds(probeSeconds(paths.first()), timeScale());
    const auto placement = DropPreviewPlacement::place(boxes, rowPoint, probe);
    if (placement.indexSet) dragIndex_ = placement.index;

    // Later moves only slide the preview. moveLeft keeps its width, and the preview item's start
    // time is not updated, which is why the drop reads the x from the frame.
    if (dragView_) {
        QRectF frame = dragView_->frame();
        frame.moveLeft(placement.x);
        dragView_->setFrame(frame);
        return;
    }
    const auto item =
        itemForDrop(paths.first(), TimelineGeometry::timeForPoints(placement.x, timeScale()), true);
    if (!item) return;
    ZQBasicTrackView* preview = makeBox(item);
    // makeBox has already framed the preview from its item; this puts it at the placement's x and
    // keeps the item's own width.
    preview->setFrame(QRectF(placement.x, 0, frameFor(*item).width(), height()));
    dragView_ = preview;
}

void ZQClipRowCellView::draggingFileExited() {
    if (dragView_) TimelineViews::release(dragView_);
    dragView_ = nullptr;
}

void ZQClipRowCellView::addFileList(const QStringList& paths, QPointF rowPoint) {
    if (paths.isEmpty() || !trackItem()) return;
    double x = rowPoint.x();
    // The preview's x must be read before draggingFileExited clears dragView_. It replaces the
    // pointer's x, so the clip lands where the preview stood. The preview goes away here even if
    // the drop is refused below.
    if (dragView_) {
        x = dragView_->frame().x();
        draggingFileExited();
    }
    // A refused drop (a file gone since the drag began) leaves the project unchanged.
    if (!acceptDrop(paths.first())) return;
    // A position left of the row's start is pulled to it: an x of -12 becomes 0.
    const media::Time start = TimelineGeometry::timeForPoints(std::max(0.0, x), timeScale());
    const auto item = itemForDrop(paths.first(), start, false);
    // A file that makes no item of the row's kind (a plain text file on a text row) is refused.
    if (!item) return;

    ZQTrackManager::trackManager().setProjectChange(true);
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationSureExport);
    // Must be posted before the new item is selected and its box exists. Clip views answer this
    // notification by clearing their mark and the item's flag, so posting it later would deselect
    // the clip just dropped.
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationCancelItemSelected);
    ZQAVBuilder::sharedInstance().addAsset(item);
    item->setSelected(true);

    ZQBasicTrackView* box = makeBox(item);
    box->setCheckView(true);
    // A reference to the model's own list, so the inserts below change the model itself.
    auto& items = trackItem()->trackItems();
    qsizetype index = items.size();
    if (!trackItems_.isEmpty()) {
        // dragIndex_ may be older than the current list, so it is clamped: 5 with three boxes
        // becomes 3. It is then capped again by the model's size before the item goes in.
        index = std::clamp<qsizetype>(dragIndex_, 0, trackItems_.size());
        trackItems_.insert(index, box);
        index = std::min(index, items.size());
        items.insert(index, item);
    } else {
        // In a row without boxes both lists are appended to, and index already holds the item's
        // place, the model's size before the append.
        trackItems_.append(box);
        items.append(item);
    }
    didDrop(item, paths.first());
    // The engine may file a dropped sound on a track of its own: a muted row keeps all its clips silent.
    if (trackItem()->Mute()) ZQImageTableCellView::applyMute(*trackItem());
    if (delegate()) {
        delegate()->trackTableCellVie(this, box);
        // The preview was placed with a probe length, so a longer clip (or one pushed to the row's start)
        // may reach into its neighbour: the tracks of the type are then laid out again, as after a move.
        if (overlapsNeighbour(index)) delegate()->trackTableCellViewUpdataCell(this);
    }
}

// Two ranges overlap when the earlier end lies after the later start. 2–6 s and 5–9 s overlap
// because 6 > 5; 2–5 s and 5–9 s merely touch, as 5 > 5 is false. At the ends of the row the
// absent neighbour counts as no overlap.
bool ZQClipRowCellView::overlapsNeighbour(qsizetype index) const {
    const auto model = trackItem();
    if (!model || index < 0 || index >= model->trackItems().size()) return false;
    const auto& items = model->trackItems();
    const media::TimeRange range = items[index]->insertRange();
    const auto overlap = [&](qsizetype other) {
        if (other < 0 || other >= items.size() || !items[other]) return false;
        const media::TimeRange neighbour = items[other]->insertRange();
        return std::min(range.end(), neighbour.end()) > std::max(range.start, neighbour.start);
    };
    return overlap(index - 1) || overlap(index + 1);
}

// chooseMenuTag receives the tag, not the position or the title, so entries can be reordered or
// translated freely.
QList<TimelineMenuEntry> ZQClipRowCellView::menuEntries() {
    return {
        {AppSettings::title(AppSettings::GetAppLang(QStringLiteral("copy")), QStringLiteral("Ctrl+C")),
         kCopy},
        {AppSettings::title(AppSettings::GetAppLang(QStringLiteral("paste")), QStringLiteral("Ctrl+V")),
         kPaste},
        {AppSettings::GetAppLang(QStringLiteral("edit")), kEdit},
        {AppSettings::GetAppLang(QStringLiteral("split")), kSplit},
        {AppSettings::title(AppSettings::GetAppLang(QStringLiteral("delete")), QStringLiteral("Del")),
         kDelete},
    };
}

void ZQClipRowCellView::popOperationWithPoint(QPointF windowPoint) {
    // Box frames are in row coordinates, so the window point is converted first. Where boxes
    // overlap, the first one in list order is taken.
    const QPointF point = mapFrom(window(), windowPoint);
    rightCheckDragView_ = nullptr;
    for (const auto& box : std::as_const(trackItems_)) {
        if (box && DropPreviewPlacement::contains(box->frame(), point)) {
            rightCheckDragView_ = box;
            break;
        }
    }
    // Empty row space opens no menu.
    if (!rightCheckDragView_) return;
    if (menu_) menu_->close();
    // The choice may come after the row has been destroyed, so the callback holds a guarded
    // pointer instead of `this`.
    QPointer<ZQClipRowCellView> self(this);
    menu_ = TimelineMenu::make(menuEntriesFor(rightCheckDragView_), [self](int tag) {
        if (self) self->chooseMenuTag(tag);
    });
    // Opens and returns at once; the choice arrives through the entry's action.
    menu_->popMenuToMouseLocation(QCursor::pos());
}

QString ZQClipRowCellView::copyName(const std::shared_ptr<ZQAVBaseItem>& item) const {
    return TrackCopyRules::nameOf(trackType(), item);
}

void ZQClipRowCellView::chooseMenuTag(int tag) {
    // The clip can disappear while its menu is open; the guarded pointer then reads null and the
    // choice is dropped.
    if (!rightCheckDragView_) return;
    const auto item = rightCheckDragView_->trackItem();
    switch (tag) {
        case kCopy:
            if (delegate()) delegate()->basicTrackViewaCopy(this, copyName(item));
            break;
        case kPaste:
            if (delegate()) delegate()->basicTrackViewaPaste(this);
            break;
        case kEdit:
            core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEditFile,
                                                           TimelineViews::itemObject(item));
            break;
        case kSplit:
            if (delegate()) delegate()->basicTrackViewaCut(this, item);
            break;
        case kDelete:
            basicTrackViewaDelete(rightCheckDragView_);
            break;
        // kRemoveMotion has no case here, so a row that offers it must handle it in its own
        // override.
        default:
            break;
    }
}

// The result is false for a missing file whether or not a dialog could be presented.
bool ZQClipRowCellView::fileIsThere(const QString& path) {
    if (TrackDropRules::isRegularFile(path)) return true;
    if (ZQDeleteFileWindow* dialog = ZQDeleteFileWindow::present(this)) dialog->setPathString(path);
    return false;
}

void ZQClipRowCellView::removeBox(ZQBasicTrackView* view) {
    // Taken out before the release: once the widget is destroyed its entry reads null, would no
    // longer match, and would leave a hole in the list.
    trackItems_.removeAll(QPointer<ZQBasicTrackView>(view));
    TimelineViews::release(view);
}

bool ZQClipRowCellView::basicTrackViewaDelete(ZQBasicTrackView* view) {
    ZQBasicTrackView* box = view;
    // Refuses a view that is not in the list, such as the drag preview. The clip then learns that
    // the row did not take the deletion.
    if (!box || !trackItems_.contains(QPointer<ZQBasicTrackView>(box))) return false;
    // This shared pointer keeps the item alive after the builder and the model drop it, for the
    // end-of-edit notification below.
    const auto item = box->trackItem();
    ZQAVBuilder::sharedInstance().removeAsset(item);
    if (const auto model = trackItem()) model->trackItems().removeAll(item);
    ZQTrackManager::trackManager().setProjectChange(true);
    removeBox(box);
    if (delegate()) delegate()->trackTableCellViewUpdataCell(this);
    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEndEdit,
                                                   TimelineViews::itemObject(item));
    return true;
}

void ZQClipRowCellView::trimView() {
    for (const auto& box : std::as_const(trackItems_)) {
        if (box && box->checkView()) {
            // Records the target just as the menu does. The loop ends right after the delegate
            // call, so one clip is split at a time and the list is not walked further if the split
            // changed it.
            rightCheckDragView_ = box;
            if (delegate()) delegate()->basicTrackViewaCut(this, box->trackItem());
            return;
        }
    }
}

// Moves act on the row's first clip, whichever clip is marked.
ZQBasicTrackView* ZQClipRowCellView::dragMoveView() {
    return trackItems_.isEmpty() ? nullptr : trackItems_.first().data();
}

// The distance counts from the item's start time, not from the current frame, so repeated calls do
// not add up. With a start at 100 points, distances 30 and then 50 give x 130 and 150, and -120
// gives 0.
ZQBasicTrackView* ZQClipRowCellView::placeMovedBox(float distance, bool evenWhenEmpty) {
    ZQBasicTrackView* box = dragMoveView();
    if (!box || (!evenWhenEmpty && box->frame().width() == 0)) return nullptr;
    // The sum in single precision, as the drag reports its distance.
    const auto startX = static_cast<float>(
        TimelineGeometry::pointsForSeconds(box->trackItem()->startTime().seconds(), timeScale()));
    QRectF frame = box->frame();
    frame.moveLeft(std::max(0.0f, distance + startX));
    box->setFrame(frame);
    return box;
}

// Moves the frame alone; the item keeps its start time until setDragedEnd.
void ZQClipRowCellView::setDragedX(float distance) {
    placeMovedBox(distance, movesClipWithoutWidth());
}

// Stores the clamped x as the item's start, for a clip without width too. Call it once per drag:
// from a start at 100 points, a second call with 30 would measure from 130 and end at 160.
void ZQClipRowCellView::setDragedEnd(float distance) {
    if (ZQBasicTrackView* box = placeMovedBox(distance, true))
        box->trackItem()->updateStartTime(TimelineGeometry::timeForPoints(box->frame().x(), timeScale()));
}
