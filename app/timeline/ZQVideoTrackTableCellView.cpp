#include "app/timeline/ZQVideoTrackTableCellView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "ZQToolsKit/Tools/ToolFile.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/ClipMoveRules.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/TrackDropRules.h"
#include "app/timeline/ZQBasicTrackTableCellViewDelegate.h"
#include "app/timeline/ZQVideoTrackPreviewView.h"
#include "app/timeline/ZQWatermarkTrackView.h"

#include <QUrl>

namespace {

constexpr double kPictureSeconds = 4.0;

double timeScale() {
    return ZQTrackManager::trackManager().timeScale();
}

bool isVideoExtension(const QString& path) {
    const QString ext = TrackDropRules::lowerExtension(path);
    return ext == QLatin1String("mp4") || ext == QLatin1String("mov") || ext == QLatin1String("3gp");
}

}  // namespace

ZQVideoTrackTableCellView::ZQVideoTrackTableCellView(QWidget* parent) : ZQBasicTrackTableCellView(parent) {
    setTrackType(ZQTrackTypeVideo);
}

QRectF ZQVideoTrackTableCellView::frameFor(const ZQTrackModel::ItemPtr& item) const {
    const double scale = timeScale();
    return {TimelineGeometry::pointsForSeconds(item->startTime().seconds(), scale), 0,
            TimelineGeometry::pointsForSeconds(item->timeRange().duration.seconds(), scale),
            double(height())};
}

ZQBasicTrackView* ZQVideoTrackTableCellView::makeClipView(const ZQTrackModel::ItemPtr& item) {
    ZQBasicTrackView* view = nullptr;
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
        clip->setSuperScrollView(superScrollView());
        clip->setFrame(frameFor(item));
        clip->setTrackItem(item);
        view = clip;
    }
    view->setDelegate(this);
    view->show();
    return view;
}

void ZQVideoTrackTableCellView::reloadSacle() {
    const auto model = trackItem();
    const QList<ZQTrackModel::ItemPtr> items = model ? model->trackItems() : QList<ZQTrackModel::ItemPtr>{};
    bool same = items.size() == trackItems_.size();
    for (qsizetype i = 0; same && i < items.size(); ++i)
        same = trackItems_[i] && trackItems_[i]->trackItem() == items[i];
    if (same) {
        // A zoom step or a plain reload: the same clips, laid out again at the current scale.
        for (qsizetype i = 0; i < items.size(); ++i) {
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
        if (!view || view->parentWidget() != this) continue;
        QRectF f = view->frame();
        view->setFrame(QRectF(f.x(), 0, f.width(), height()));
    }
}

void ZQVideoTrackTableCellView::resizeEvent(QResizeEvent* event) {
    ZQBasicTrackTableCellView::resizeEvent(event);
    reloadFrame();
}

ZQBasicTrackView* ZQVideoTrackTableCellView::dragMoveView() {
    for (const auto& view : trackItems_)
        if (view && view->checkView()) return view;
    return nullptr;
}

void ZQVideoTrackTableCellView::trimView() {
    rightCheckDragView_ = dragMoveView();
    if (rightCheckDragView_ && delegate())
        delegate()->basicTrackViewaCut(this, rightCheckDragView_->trackItem());
}

double ZQVideoTrackTableCellView::moveTrackView(ZQBasicTrackView* view, double offset) {
    const int d = int(trackItems_.indexOf(view));
    const auto model = trackItem();
    if (d < 0 || !model || model->trackItems().size() != trackItems_.size()) return 0;
    QList<double> widths;
    for (const auto& clip : trackItems_) widths.append(clip ? clip->frame().width() : 0);
    const auto swap = ClipMoveRules::reorderStep(widths, d, offset);
    if (swap.neighbour < 0) return 0;
    const int first = std::min(d, swap.neighbour);
    ZQBasicTrackView* left = trackItems_[first];
    ZQBasicTrackView* right = trackItems_[first + 1];
    const double x = left->frame().x();
    right->setFrame(QRectF(x, right->frame().y(), right->frame().width(), right->frame().height()));
    left->setFrame(
        QRectF(x + right->frame().width(), left->frame().y(), left->frame().width(), left->frame().height()));
    ZQAVBuilder::sharedInstance().mainTrackExchangeItemAtIndexWithIndex(swap.neighbour, d);
    trackItems_.swapItemsAt(d, swap.neighbour);
    model->trackItems().swapItemsAt(d, swap.neighbour);
    return swap.consumed;
}

void ZQVideoTrackTableCellView::removeClipView(ZQBasicTrackView* view) {
    const auto model = trackItem();
    const auto item = view->trackItem();
    if (item) ZQAVBuilder::sharedInstance().removeAsset(item);
    if (model && item) model->trackItems().removeOne(item);
    trackItems_.removeOne(view);
    TimelineViews::release(view);
    closeUp();
    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEndEdit,
                                                   TimelineViews::itemObject(item));
}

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
    if (passed && passed != deleted && trackItems_.contains(passed)) removeClipView(passed);
    return true;
}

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
    for (qsizetype i = at + 1; i < trackItems_.size(); ++i) {
        ZQBasicTrackView* before = trackItems_[i - 1];
        ZQBasicTrackView* clip = trackItems_[i];
        if (!before || !clip) continue;
        QRectF f = clip->frame();
        clip->setFrame(QRectF(before->frame().right(), f.y(), f.width(), f.height()));
    }
}

void ZQVideoTrackTableCellView::addFileList(const QStringList& paths, QPointF) {
    if (paths.isEmpty()) return;
    const QString path = paths.first();
    auto& center = core::NotificationCenter::defaultCenter();
    center.post(AppNotification::NtificationSureExport);
    ZQTrackManager::trackManager().setProjectChange(true);
    if (TrackDropRules::lowerExtension(path) == QLatin1String("transition")) return;
    if (!ToolFile::isFileExistsAtPath(path)) {
        if (ZQDeleteFileWindow* dialog = ZQDeleteFileWindow::present(window())) dialog->setPathString(path);
        return;
    }
    const auto model = trackItem();
    if (!model) return;
    center.post(AppNotification::NtificationCancelItemSelected);
    const media::Time start =
        model->trackItems().isEmpty() ? media::Time::zero() : model->trackItems().last()->insertRange().end();
    ZQTrackModel::ItemPtr item;
    if (isVideoExtension(path)) {
        item = ZQAVVideoItem::create(QUrl::fromLocalFile(path), start);
    } else {
        auto photo = ZQAVPhotoItem::create(QUrl::fromLocalFile(path), start);
        if (photo)
            photo->setTimeRange(media::TimeRange::make(
                media::Time::make(0, 600), media::Time::make(int64_t(kPictureSeconds * 600), 600)));
        item = photo;
    }
    if (!item) return;
    item->setSelected(true);
    model->trackItems().append(item);
    ZQBasicTrackView* view = makeClipView(item);
    view->setCheckView(true);
    trackItems_.append(view);
    ZQAVBuilder::sharedInstance().addAsset(item);
    if (isVideoExtension(path))
        center.post(AppNotification::NotificationAddVideoFile, {},
                    {{AppNotification::AddMaxTime,
                      item->startTime().seconds() + item->insertRange().duration.seconds()}});
    AppSettings::importFileWithSourcePath(path);
    if (delegate()) delegate()->trackTableCellVie(this, view);
}
