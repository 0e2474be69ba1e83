#include "app/timeline/ZQWordTrackTableCellView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/ZQReFilterEntity.h"
#include "app/library/ZQReOverLayerEntity.h"
#include "app/library/ZQReTextEntity.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/ClipSplit.h"
#include "app/timeline/DropPreviewPlacement.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/TrackCopyRules.h"
#include "app/timeline/ZQBasicTrackTableCellViewDelegate.h"
#include "app/timeline/ZQWatermarkTrackView.h"

#include "frameworks/ZQCustomUI/ZQMenu.h"

#include <QCursor>

namespace {

// Every dragged template is previewed 4 s long, whatever its own length.
constexpr double kProbeSeconds = 4.0;
// The source name an overlay preview carries; the drop uses the template's own.
const QString kPreviewSourceName = QStringLiteral("ss");

core::NotificationCenter& center() {
    return core::NotificationCenter::defaultCenter();
}

}  // namespace

ZQWordTrackTableCellView::ZQWordTrackTableCellView(QWidget* parent) : ZQBasicTrackTableCellView(parent) {}

double ZQWordTrackTableCellView::timeScale() const {
    return ZQTrackManager::trackManager().timeScale();
}

QRectF ZQWordTrackTableCellView::frameFor(const ZQAVBaseItem& item) const {
    const double scale = timeScale();
    return QRectF(TimelineGeometry::pointsForSeconds(item.startTime().seconds(), scale), 0,
                  TimelineGeometry::pointsForSeconds(item.timeRange().duration.seconds(), scale), height());
}

ZQWatermarkTrackView* ZQWordTrackTableCellView::makeBox(const std::shared_ptr<ZQAVBaseItem>& item) {
    auto* box = new ZQWatermarkTrackView(this);
    box->setTrackType(trackType());
    box->setTrackItem(item);
    box->setFrame(frameFor(*item));
    box->setDelegate(this);
    box->show();
    return box;
}

bool ZQWordTrackTableCellView::boxesMatchModel() const {
    const auto model = trackItem();
    if (!model || model->trackItems().size() != trackItems_.size()) return false;
    for (qsizetype i = 0; i < trackItems_.size(); ++i) {
        if (!trackItems_[i] || trackItems_[i]->trackItem() != model->trackItems()[i]) return false;
    }
    return true;
}

void ZQWordTrackTableCellView::reloadSacle() {
    if (const auto model = trackItem()) setTrackType(model->trackType());
    // A zoom step or a reload of the same items: the boxes stay, only their frames follow the scale.
    if (boxesMatchModel()) {
        for (const auto& box : trackItems_) {
            box->setFrame(frameFor(*box->trackItem()));
            box->setCheckView(box->trackItem()->selected());
        }
        return;
    }
    for (const auto& box : std::as_const(trackItems_)) {
        if (box) TimelineViews::release(box);
    }
    trackItems_.clear();
    const auto model = trackItem();
    if (!model) return;
    for (const auto& item : model->trackItems()) {
        ZQWatermarkTrackView* box = makeBox(item);
        box->setCheckView(item->selected());
        trackItems_.append(box);
    }
}

void ZQWordTrackTableCellView::reloadFrame() {
    for (const auto& box : std::as_const(trackItems_)) {
        if (!box) continue;
        QRectF frame = box->frame();
        frame.setY(0);
        frame.setHeight(height());
        box->setFrame(frame);
    }
}

std::shared_ptr<ZQAVBaseItem> ZQWordTrackTableCellView::itemForPlaceholder(const QString& path,
                                                                           const media::Time& start,
                                                                           bool preview) const {
    const auto entity = ZQPlistHelper::instance().getItemWithFilePath(path);
    switch (trackType()) {
        case ZQTrackTypeText:
            if (const auto text = std::dynamic_pointer_cast<ZQReTextEntity>(entity))
                return ZQAVRichTextItem::create(text->title(), text->textBgImageName(), text->textArray(), start);
            return nullptr;
        case ZQTrackTypeFilter:
            if (const auto filter = std::dynamic_pointer_cast<ZQReFilterEntity>(entity)) {
                return ZQAVFilterItem::create(filter->title(), filter->filterType(), start);
            }
            return nullptr;
        case ZQTrackTypeOverlay:
            if (const auto overlay = std::dynamic_pointer_cast<ZQReOverLayerEntity>(entity))
                return ZQAVOverLayerItem::create(preview ? kPreviewSourceName : overlay->sourceName(), start);
            return nullptr;
        default:
            return nullptr;
    }
}

void ZQWordTrackTableCellView::dragWithList(const QStringList& paths, QPointF rowPoint) {
    if (paths.isEmpty()) return;
    QList<QRectF> boxes;
    for (const auto& box : std::as_const(trackItems_)) boxes.append(box ? box->frame() : QRectF());
    const double probe = TimelineGeometry::pointsForSeconds(kProbeSeconds, timeScale());
    const auto placement = DropPreviewPlacement::place(boxes, rowPoint, probe);
    if (placement.indexSet) dragIndex_ = placement.index;

    if (dragView_) {
        QRectF frame = dragView_->frame();
        frame.moveLeft(placement.x);
        dragView_->setFrame(frame);
        return;
    }
    const auto item =
        itemForPlaceholder(paths.first(), TimelineGeometry::timeForPoints(placement.x, timeScale()), true);
    if (!item) return;
    ZQWatermarkTrackView* preview = makeBox(item);
    preview->setFrame(QRectF(placement.x, 0, frameFor(*item).width(), height()));
    dragView_ = preview;
}

void ZQWordTrackTableCellView::draggingFileExited() {
    if (dragView_) TimelineViews::release(dragView_);
    dragView_ = nullptr;
}

void ZQWordTrackTableCellView::addFileList(const QStringList& paths, QPointF rowPoint) {
    if (paths.isEmpty() || !trackItem()) return;
    double x = rowPoint.x();
    if (dragView_) {
        x = dragView_->frame().x();
        draggingFileExited();
    }
    const media::Time start = TimelineGeometry::timeForPoints(std::max(0.0, x), timeScale());
    const auto item = itemForPlaceholder(paths.first(), start, false);
    // A file with the row's extension that names no template (a plain text file) is refused.
    if (!item) return;

    ZQTrackManager::trackManager().setProjectChange(true);
    center().post(AppNotification::NtificationSureExport);
    center().post(AppNotification::NtificationCancelItemSelected);
    ZQAVBuilder::sharedInstance().addAsset(item);
    item->setSelected(true);

    ZQWatermarkTrackView* box = makeBox(item);
    box->setCheckView(true);
    auto& items = trackItem()->trackItems();
    if (!trackItems_.isEmpty()) {
        const qsizetype index = std::clamp<qsizetype>(dragIndex_, 0, trackItems_.size());
        trackItems_.insert(index, box);
        items.insert(std::min(index, items.size()), item);
    } else {
        trackItems_.append(box);
        items.append(item);
    }
    if (delegate()) delegate()->trackTableCellVie(this, box);
}

QList<TimelineMenuEntry> ZQWordTrackTableCellView::menuEntries() {
    return {
        {AppSettings::title(AppSettings::GetAppLang(QStringLiteral("copy")), QStringLiteral("Ctrl+C")), kCopy},
        {AppSettings::title(AppSettings::GetAppLang(QStringLiteral("paste")), QStringLiteral("Ctrl+V")), kPaste},
        {AppSettings::GetAppLang(QStringLiteral("edit")), kEdit},
        {AppSettings::GetAppLang(QStringLiteral("split")), kSplit},
        {AppSettings::title(AppSettings::GetAppLang(QStringLiteral("delete")), QStringLiteral("Del")), kDelete},
    };
}

void ZQWordTrackTableCellView::popOperationWithPoint(QPointF windowPoint) {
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
    QPointer<ZQWordTrackTableCellView> self(this);
    menu_ = TimelineMenu::make(menuEntries(), [self](int tag) {
        if (self) self->chooseMenuTag(tag);
    });
    // Opens and returns at once; the choice arrives through the entry's action.
    menu_->popMenuToMouseLocation(QCursor::pos());
}

QString ZQWordTrackTableCellView::copyName(const std::shared_ptr<ZQAVBaseItem>& item) const {
    return TrackCopyRules::nameOf(trackType(), item);
}

void ZQWordTrackTableCellView::chooseMenuTag(int tag) {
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
            center().post(AppNotification::KNotificationEditFile, TimelineViews::itemObject(item));
            break;
        case kSplit:
            if (delegate()) delegate()->basicTrackViewaCut(this, item);
            break;
        case kDelete:
            basicTrackViewaDelete(rightCheckDragView_);
            break;
        default:
            break;
    }
}

void ZQWordTrackTableCellView::removeBox(ZQWatermarkTrackView* view) {
    trackItems_.removeAll(QPointer<ZQWatermarkTrackView>(view));
    TimelineViews::release(view);
}

bool ZQWordTrackTableCellView::basicTrackViewaDelete(ZQBasicTrackView* view) {
    auto* box = qobject_cast<ZQWatermarkTrackView*>(view);
    if (!box || !trackItems_.contains(QPointer<ZQWatermarkTrackView>(box))) return false;
    const auto item = box->trackItem();
    ZQAVBuilder::sharedInstance().removeAsset(item);
    if (const auto model = trackItem()) model->trackItems().removeAll(item);
    removeBox(box);
    if (delegate()) delegate()->trackTableCellViewUpdataCell(this);
    center().post(AppNotification::KNotificationEndEdit, TimelineViews::itemObject(item));
    return true;
}

void ZQWordTrackTableCellView::trimView() {
    for (const auto& box : std::as_const(trackItems_)) {
        if (box && box->checkView()) {
            rightCheckDragView_ = box;
            if (delegate()) delegate()->basicTrackViewaCut(this, box->trackItem());
            return;
        }
    }
}

ZQBasicTrackView* ZQWordTrackTableCellView::dragMoveView() {
    return trackItems_.isEmpty() ? nullptr : trackItems_.first().data();
}

ZQBasicTrackView* ZQWordTrackTableCellView::placeMovedBox(float distance, bool evenWhenEmpty) {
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

void ZQWordTrackTableCellView::setDragedX(float distance) {
    placeMovedBox(distance, false);
}

void ZQWordTrackTableCellView::setDragedEnd(float distance) {
    if (ZQBasicTrackView* box = placeMovedBox(distance, true))
        box->trackItem()->updateStartTime(TimelineGeometry::timeForPoints(box->frame().x(), timeScale()));
}
