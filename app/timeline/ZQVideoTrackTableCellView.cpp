/*
 * Manages the clips of the main row: it builds a view for each item, keeps them edge to edge, and
 * carries out adds, reorders, deletes, drop previews and the context menu. The view list and the
 * model's item list are matched by index, so an add or a swap has to be made in both, and in the
 * builder too, in the same order. Drop previews are held apart from these lists and never enter
 * the model. A right click stores its clip in rightCheckDragView_, and the menu's choice, which
 * arrives later, acts on that stored clip.
 */
#include "app/timeline/ZQVideoTrackTableCellView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "ZQToolsKit/Tools/ToolFile.h"
#include "app/controls/ZQDrawImageView.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/ClipMoveRules.h"
#include "app/timeline/DropPreviewPlacement.h"
#include "app/timeline/MainRowMenus.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/TrackCopyRules.h"
#include "app/timeline/TrackDropRules.h"
#include "app/timeline/ZQBasicTrackTableCellViewDelegate.h"
#include "app/timeline/ZQVideoTrackPreviewView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "platform/core/SystemLog.h"

#include <QCursor>
#include <QUrl>

namespace {

constexpr double kPictureSeconds = 4.0;

// Only these three extensions count as video. Both the add and the preview treat any other file
// that is not a transition as a picture.
bool isVideoExtension(const QString& path) {
    const QString ext = TrackDropRules::lowerExtension(path);
    return ext == QLatin1String("mp4") || ext == QLatin1String("mov") || ext == QLatin1String("3gp");
}

bool isTransition(const QString& path) {
    return TrackDropRules::lowerExtension(path) == QLatin1String("transition");
}

// A picture on the main row lasts 4 s, whatever the default duration.
std::shared_ptr<ZQAVPhotoItem> pictureItem(const QString& path, const media::Time& start) {
    auto photo = ZQAVPhotoItem::create(QUrl::fromLocalFile(path), start);
    // 4.0 s times 600 gives a range of 2400 units of 1/600 s. A failed create is passed on as
    // null, which the callers test for.
    if (photo)
        photo->setTimeRange(media::TimeRange::make(media::Time::make(0, 600),
                                                   media::Time::make(int64_t(kPictureSeconds * 600), 600)));
    return photo;
}

// The transition template a placeholder file names; nullptr for any other template.
std::shared_ptr<ZQReTransitionEntity> transitionTemplate(const QString& path) {
    return std::dynamic_pointer_cast<ZQReTransitionEntity>(
        ZQPlistHelper::instance().getItemWithFilePath(path));
}

}  // namespace

ZQVideoTrackTableCellView::ZQVideoTrackTableCellView(QWidget* parent) : ZQBasicTrackTableCellView(parent) {
    setTrackType(ZQTrackTypeVideo);
}

// The left edge comes from the item's start time and the width from its duration, both at the
// scale of the moment, so a frame kept from before a zoom no longer fits.
QRectF ZQVideoTrackTableCellView::frameFor(const ZQTrackModel::ItemPtr& item) const {
    const double scale = TimelineViews::timeScale();
    return {TimelineGeometry::pointsForSeconds(item->startTime().seconds(), scale), 0,
            TimelineGeometry::pointsForSeconds(item->timeRange().duration.seconds(), scale),
            double(height())};
}

ZQBasicTrackView* ZQVideoTrackTableCellView::makeClipView(const ZQTrackModel::ItemPtr& item, bool preview) {
    ZQBasicTrackView* view = nullptr;
    // Pictures get a ZQWatermarkTrackView, every other item the video clip view.
    if (std::dynamic_pointer_cast<ZQAVPhotoItem>(item)) {
        auto* box = new ZQWatermarkTrackView(this);
        box->setTrackType(ZQTrackTypeVideo);
        box->setCheckView(item->selected());
        box->setTrackItem(item);
        box->setFrame(frameFor(item));
        view = box;
    } else {
        auto* clip = new ZQVideoTrackPreviewView(this);
        clip->setTrackType(ZQTrackTypeVideo);
        // The scroll area and the frame have to be in place before the item, because setTrackItem
        // lays the strip out at once from the visible window and the frame's height, and keeps the
        // frame's left edge.
        clip->setSuperScrollView(superScrollView());
        clip->setFrame(frameFor(item));
        clip->setTrackItem(item);
        view = clip;
    }
    // A preview only shows where the clip would go: it reports nothing to the row.
    if (!preview) view->setDelegate(this);
    view->show();
    return view;
}

void ZQVideoTrackTableCellView::reloadSacle() {
    const auto model = trackItem();
    const QList<ZQTrackModel::ItemPtr> items = model ? model->trackItems() : QList<ZQTrackModel::ItemPtr>{};
    // The views are kept only if each one still shows the very same item object at the same index.
    // An added, removed or reordered item makes the whole row be built again.
    bool same = items.size() == trackItems_.size();
    for (qsizetype i = 0; same && i < items.size(); ++i)
        same = trackItems_[i] && trackItems_[i]->trackItem() == items[i];
    if (same) {
        // A zoom step or a plain reload: the same clips, laid out again at the current scale.
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Handing over the same item again makes the clip measure its width, trim limits and
            // strip at the current scale. It does not move the clip, which is left to the setFrame
            // below.
            if (auto* clip = qobject_cast<ZQVideoTrackPreviewView*>(trackItems_[i].data()))
                clip->setTrackItem(items[i]);
            trackItems_[i]->setFrame(frameFor(items[i]));
        }
        return;
    }
    for (const auto& view : trackItems_) TimelineViews::release(view);
    trackItems_.clear();
    for (const auto& item : items)
        if (item) trackItems_.append(makeClipView(item));
}

void ZQVideoTrackTableCellView::reloadFrame() {
    for (const auto& view : trackItems_) {
        // Skips views that are gone and views that now sit in another parent, whose frames are not
        // in this row's coordinates.
        if (!view || view->parentWidget() != this) continue;
        QRectF f = view->frame();
        view->setFrame(QRectF(f.x(), 0, f.width(), height()));
    }
}

void ZQVideoTrackTableCellView::resizeEvent(QResizeEvent* event) {
    ZQBasicTrackTableCellView::resizeEvent(event);
    reloadFrame();
}

// The first marked clip in track order, or null when none is marked.
ZQBasicTrackView* ZQVideoTrackTableCellView::dragMoveView() {
    for (const auto& view : trackItems_)
        if (view && view->checkView()) return view;
    return nullptr;
}

void ZQVideoTrackTableCellView::trimView() {
    // The marked clip takes the place of a right-clicked one, so this ends in the same delegate
    // call as the menu's split entry.
    rightCheckDragView_ = dragMoveView();
    if (rightCheckDragView_ && delegate())
        delegate()->basicTrackViewaCut(this, rightCheckDragView_->trackItem());
}

// Swaps the clip with a neighbour once it has been dragged far enough, and returns how much of the
// offset the swap used up. Zero means that nothing moved.
double ZQVideoTrackTableCellView::moveTrackView(ZQBasicTrackView* view, double offset) {
    const int d = int(trackItems_.indexOf(view));
    const auto model = trackItem();
    // One index is used for the views, the model and the builder, so a row whose lists differ in
    // length is left alone.
    if (d < 0 || !model || model->trackItems().size() != trackItems_.size()) return 0;
    QList<double> widths;
    // A view that is gone still adds a width of 0, which keeps the widths in line with the
    // indexes.
    for (const auto& clip : trackItems_) widths.append(clip ? clip->frame().width() : 0);
    const auto swap = ClipMoveRules::reorderStep(widths, d, offset);
    if (swap.neighbour < 0) return 0;
    const int first = std::min(d, swap.neighbour);
    ZQBasicTrackView* left = trackItems_[first];
    ZQBasicTrackView* right = trackItems_[first + 1];
    // The pair keeps its left edge and only trades places: clips 100 and 60 wide starting at 40
    // end up with the 60 wide one at 40 and the other at 100. This relies on the neighbour being
    // directly beside d.
    const double x = left->frame().x();
    right->setFrame(QRectF(x, right->frame().y(), right->frame().width(), right->frame().height()));
    left->setFrame(
        QRectF(x + right->frame().width(), left->frame().y(), left->frame().width(), left->frame().height()));
    // The builder, the view list and the model are swapped together; if one were left out, later
    // index-based calls would reach the wrong clip.
    ZQAVBuilder::sharedInstance().mainTrackExchangeItemAtIndexWithIndex(swap.neighbour, d);
    trackItems_.swapItemsAt(d, swap.neighbour);
    model->trackItems().swapItemsAt(d, swap.neighbour);
    return swap.consumed;
}

void ZQVideoTrackTableCellView::removeClipView(ZQBasicTrackView* view) {
    const auto model = trackItem();
    // The item is held here because it is still needed for the notification at the end, after its
    // view has been released.
    const auto item = view->trackItem();
    if (item) ZQAVBuilder::sharedInstance().removeAsset(item);
    if (model && item) model->trackItems().removeOne(item);
    ZQTrackManager::trackManager().setProjectChange(true);
    trackItems_.removeOne(view);
    TimelineViews::release(view);
    // Runs after the view has left the list, so the clips behind it move up into the gap.
    closeUp();
    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEndEdit,
                                                   TimelineViews::itemObject(item));
}

// Removes the passed view, and before it the marked clip if the passed view is not the current
// menu target. With A marked and B passed both go; with A both marked and passed it goes once. The
// result is true in every case.
bool ZQVideoTrackTableCellView::basicTrackViewaDelete(ZQBasicTrackView* view) {
    if (!view) return true;
    QPointer<ZQBasicTrackView> passed(view);
    QPointer<ZQBasicTrackView> deleted;
    if (view != rightCheckDragView_) {
        rightCheckDragView_ = dragMoveView();
        if (rightCheckDragView_) {
            deleted = rightCheckDragView_;
            removeClipView(rightCheckDragView_);
        }
    }
    // The first removal may have released the passed view too, so it is removed only if it still
    // exists, is a different view and is still in the row.
    if (passed && passed != deleted && trackItems_.contains(passed)) removeClipView(passed);
    return true;
}

// Lays the clips out from 0 without gaps: widths 100, 50 and 80 start at 0, 100 and 150. Only the
// frames are moved here.
void ZQVideoTrackTableCellView::closeUp() {
    double x = 0;
    for (const auto& view : trackItems_) {
        if (!view) continue;
        QRectF f = view->frame();
        view->setFrame(QRectF(x, f.y(), f.width(), f.height()));
        x += f.width();
    }
}

void ZQVideoTrackTableCellView::basicTrackViewasicTrackView(ZQBasicTrackView* view, double) {
    const qsizetype at = trackItems_.indexOf(view);
    if (at < 0) return;
    // Clips before the changed one stay put. The walk must go from left to right, since each clip
    // takes its position from the already moved one before it.
    for (qsizetype i = at + 1; i < trackItems_.size(); ++i) {
        ZQBasicTrackView* before = trackItems_[i - 1];
        ZQBasicTrackView* clip = trackItems_[i];
        if (!before || !clip) continue;
        QRectF f = clip->frame();
        clip->setFrame(QRectF(before->frame().right(), f.y(), f.width(), f.height()));
    }
}

void ZQVideoTrackTableCellView::addFileList(const QStringList& paths, QPointF rowPoint) {
    if (paths.isEmpty()) return;
    // Only the first file of a drop is used.
    const QString path = paths.first();
    if (isTransition(path)) {
        // Only a transition that lands on a clip changes the project.
        if (!applyTransition(path, rowPoint)) return;
        core::NotificationCenter::defaultCenter().post(AppNotification::NtificationSureExport);
        ZQTrackManager::trackManager().setProjectChange(true);
        return;
    }
    // The media preview goes before any of the checks below, so a refused file does not leave it
    // behind on the row.
    removeDragView();
    if (!ToolFile::isFileExistsAtPath(path)) {
        if (ZQDeleteFileWindow* dialog = ZQDeleteFileWindow::present(window())) dialog->setPathString(path);
        return;
    }
    const auto model = trackItem();
    if (!model) return;
    // A video that holds no media would make a clip of no length: refused, as every other add refuses it.
    if (isVideoExtension(path) && !(AppSettings::getMediaFileTime(QUrl::fromLocalFile(path)) > 0)) {
        core::SystemLog::warning(QStringLiteral("timeline: nothing added: no media in %1").arg(path));
        return;
    }
    // A new clip starts where the last one's insert range ends, or at zero on an empty row: after
    // a clip that ends at 6 s it starts at 6 s.
    const media::Time start =
        model->trackItems().isEmpty() ? media::Time::zero() : model->trackItems().last()->insertRange().end();
    ZQTrackModel::ItemPtr item;
    if (isVideoExtension(path)) {
        item = ZQAVVideoItem::create(QUrl::fromLocalFile(path), start);
    } else {
        item = pictureItem(path, start);
    }
    if (!item) {
        core::SystemLog::warning(
            QStringLiteral("timeline: nothing added: no clip could be made of %1").arg(path));
        return;
    }
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationSureExport);
    ZQTrackManager::trackManager().setProjectChange(true);
    // Must be posted before the new item is marked, or the new clip could lose its selection along
    // with the old ones.
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationCancelItemSelected);
    item->setSelected(true);
    model->trackItems().append(item);
    ZQBasicTrackView* view = makeClipView(item);
    view->setCheckView(true);
    trackItems_.append(view);
    ZQAVBuilder::sharedInstance().addAsset(item);
    // Only a video reports its end time: a start of 6 s and a length of 10 s are sent as 16.
    if (isVideoExtension(path))
        core::NotificationCenter::defaultCenter().post(
            AppNotification::NotificationAddVideoFile, {},
            {{AppNotification::AddMaxTime,
              item->startTime().seconds() + item->insertRange().duration.seconds()}});
    AppSettings::importFileWithSourcePath(path);
    if (delegate()) delegate()->trackTableCellVie(this, view);
}

// ---- Drop feedback

ZQBasicTrackView* ZQVideoTrackTableCellView::clipViewAt(QPointF rowPoint) const {
    for (const auto& view : trackItems_)
        if (view && DropPreviewPlacement::contains(view->frame(), rowPoint)) return view;
    return nullptr;
}

double ZQVideoTrackTableCellView::trackEndX() const {
    // Searches from the back so that views already gone are passed over. An empty row ends at 0.
    for (qsizetype i = trackItems_.size() - 1; i >= 0; --i)
        if (trackItems_[i]) return trackItems_[i]->frame().right();
    return 0;
}

// Returns false when the point is on no clip or the file names no transition template, and
// addFileList then leaves the project unmarked. The preview is removed in either case.
bool ZQVideoTrackTableCellView::applyTransition(const QString& path, QPointF rowPoint) {
    removeTransitionPreview();
    ZQBasicTrackView* target = clipViewAt(rowPoint);
    const auto transition = target ? transitionTemplate(path) : nullptr;
    auto* clip = qobject_cast<ZQVideoTrackPreviewView*>(target);
    auto* box = qobject_cast<ZQWatermarkTrackView*>(target);
    if (!transition || (!clip && !box)) return false;
    // As a dropped filter or text does: the selection goes, and with it the library's preview, so the
    // player shows the timeline with its new transition.
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationCancelItemSelected);
    if (clip)
        clip->addTransforType(transition->transitionType());
    else
        box->addTransforType(transition->transitionType());
    return true;
}

// Meant to be called again and again during a drag. A transition's preview follows the pointer
// from clip to clip, while a media preview is built once, since it sits at the end of the track
// wherever the pointer is.
void ZQVideoTrackTableCellView::dragWithList(const QStringList& paths, QPointF rowPoint) {
    if (paths.isEmpty()) return;
    if (isTransition(paths.first()))
        previewTransition(paths.first(), rowPoint);
    else if (!dragView_)
        previewMedia(paths.first());
}

void ZQVideoTrackTableCellView::previewTransition(const QString& path, QPointF rowPoint) {
    ZQBasicTrackView* target = clipViewAt(rowPoint);
    if (!target) return;
    if (!dragImageView_) {
        dragImageView_ = new ZQDrawImageView(target);
        if (const auto transition = transitionTemplate(path))
            dragImageView_->setImage(ZQImageLibrary::imageNamed(transition->imageName()).toImage());
    } else if (dragImageView_->parentWidget() != target) {
        // One preview is reused and moved to the clip under the pointer. Qt hides a widget when
        // its parent changes, which is why show() is called below on every pass.
        dragImageView_->setParent(target);
    }
    // A picture, or a video whose sound was detached, counts as having no sound when the preview's
    // frame is worked out.
    const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(target->trackItem());
    const bool keepsSound = video && !video->isSeparatedAudio();
    TimelineViews::applyFrame(
        dragImageView_, TimelineGeometry::transitionPreviewFrame(target->frame().width(),
                                                                 TimelineViews::timeScale(), keepsSound));
    dragImageView_->show();
    dragImageView_->raise();
}

void ZQVideoTrackTableCellView::previewMedia(const QString& path) {
    const double x = trackEndX();
    const double scale = TimelineViews::timeScale();
    ZQTrackModel::ItemPtr item;
    if (isVideoExtension(path))
        item = ZQAVVideoItem::create(QUrl::fromLocalFile(path), TimelineGeometry::timeForPoints(x, scale));
    else
        item = pictureItem(path, media::Time::make(0, 600));
    if (!item) return;
    // The item exists for this preview only and is added to neither the model nor the builder.
    // Being outside trackItems_, the view is also skipped by closeUp and reloadFrame.
    ZQBasicTrackView* preview = makeClipView(item, true);
    // Placed by hand because a picture's item starts at time 0, which would put its preview at the
    // left end of the row.
    preview->setFrame(QRectF(
        x, 0, TimelineGeometry::pointsForSeconds(item->timeRange().duration.seconds(), scale), height()));
    dragView_ = preview;
}

void ZQVideoTrackTableCellView::removeDragView() {
    if (dragView_) TimelineViews::release(dragView_);
    dragView_ = nullptr;
}

void ZQVideoTrackTableCellView::removeTransitionPreview() {
    if (dragImageView_) TimelineViews::release(dragImageView_);
    dragImageView_ = nullptr;
}

void ZQVideoTrackTableCellView::draggingFileExited() {
    removeDragView();
    removeTransitionPreview();
}

// ---- Context menus

void ZQVideoTrackTableCellView::popOperationWithPoint(QPointF windowPoint) {
    // The point arrives in window coordinates and is mapped into the row. The target is stored
    // even when it is null, so a click on empty space also forgets the previous one.
    rightCheckDragView_ = clipViewAt(mapFrom(window(), windowPoint));
    // Empty row space opens no menu.
    if (!rightCheckDragView_) return;
    if (qobject_cast<ZQWatermarkTrackView*>(rightCheckDragView_.data()))
        popCheckOperationWatermarkWithPoint();
    else
        popCheckOperationWithPoint();
}

void ZQVideoTrackTableCellView::popCheckOperationWithPoint() {
    const auto video = targetItem<ZQAVVideoItem>();
    // Without a target video the menu is built as for one that is not muted.
    popMenu(MainRowMenus::videoEntries(video && video->muted()));
}

void ZQVideoTrackTableCellView::popCheckOperationWatermarkWithPoint() {
    const auto photo = targetItem<ZQAVPhotoItem>();
    popMenu(MainRowMenus::pictureEntries(photo && photo->animationType() != 0));
}

void ZQVideoTrackTableCellView::popMenu(const QList<TimelineMenuEntry>& entries) {
    if (menu_) menu_->close();
    // The choice may come after the row has been destroyed, so the callback holds a guarded
    // pointer instead of this.
    QPointer<ZQVideoTrackTableCellView> self(this);
    menu_ = TimelineMenu::make(entries, [self](int tag) {
        if (self) self->chooseMenuTag(tag);
    });
    // Opens and returns at once; the choice arrives through the entry's action.
    menu_->popMenuToMouseLocation(QCursor::pos());
}

void ZQVideoTrackTableCellView::chooseMenuTag(int tag) {
    switch (tag) {
        case MainRowMenus::kCopy:
            selectCopyFile();
            break;
        case MainRowMenus::kPaste:
            selectPasteFile();
            break;
        case MainRowMenus::kEdit:
            selectEditFile();
            break;
        case MainRowMenus::kMute:
            silenceFile();
            break;
        case MainRowMenus::kSplit:
            selectCutFile();
            break;
        case MainRowMenus::kAudioDetach:
            selectSeparationFile();
            break;
        case MainRowMenus::kDelete:
            selectDeleteFile();
            break;
        case MainRowMenus::kRemoveMotion:
            selectDeleteMotion();
            break;
        default:
            break;
    }
}

void ZQVideoTrackTableCellView::selectCopyFile() {
    if (rightCheckDragView_ && delegate())
        delegate()->basicTrackViewaCopy(
            this, TrackCopyRules::nameOf(trackType(), rightCheckDragView_->trackItem()));
}

void ZQVideoTrackTableCellView::selectPasteFile() {
    // Pasting needs no target clip, only the row itself.
    if (delegate()) delegate()->basicTrackViewaPaste(this);
}

void ZQVideoTrackTableCellView::selectEditFile() {
    if (rightCheckDragView_)
        core::NotificationCenter::defaultCenter().post(
            AppNotification::KNotificationEditFile,
            TimelineViews::itemObject(rightCheckDragView_->trackItem()));
}

void ZQVideoTrackTableCellView::silenceFile() {
    const auto video = targetItem<ZQAVVideoItem>();
    if (!video) return;
    // The same entry mutes and unmutes. The project is marked as changed only when there is a
    // video to switch.
    video->setMuted(!video->muted());
    ZQTrackManager::trackManager().setProjectChange(true);
}

void ZQVideoTrackTableCellView::selectCutFile() {
    if (rightCheckDragView_ && delegate())
        delegate()->basicTrackViewaCut(this, rightCheckDragView_->trackItem());
}

void ZQVideoTrackTableCellView::selectSeparationFile() {
    const auto video = targetItem<ZQAVVideoItem>();
    // Sound can be detached once per clip: the clip view marks the item as separated below, and a
    // later choice stops here.
    if (!video || video->isSeparatedAudio()) return;
    const auto audio = video->separateAudio();
    core::SystemLog::info(QStringLiteral("音视频开始分离"));
    if (auto* clip = qobject_cast<ZQVideoTrackPreviewView*>(rightCheckDragView_.data()))
        clip->setVideoWithAudioSeparation(true);
    core::NotificationCenter::defaultCenter().post(AppNotification::NotifacationSeparateAudio,
                                                   TimelineViews::itemObject(audio));
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationCancelItemSelected);
    core::SystemLog::info(QStringLiteral("音视频分离成功"));
}

void ZQVideoTrackTableCellView::selectDeleteFile() {
    // The target is passed as itself, so the delete skips its search for a marked clip and removes
    // only the one that was right-clicked, even if another is selected.
    if (rightCheckDragView_) basicTrackViewaDelete(rightCheckDragView_);
}

void ZQVideoTrackTableCellView::selectDeleteMotion() {
    // The cast gives null for a video clip or a missing target, and then nothing happens.
    if (auto* box = qobject_cast<ZQWatermarkTrackView*>(rightCheckDragView_.data())) box->removeMotion();
}
