#include "app/timeline/ZQImageTrackTableCellView.h"

#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/TrackDropRules.h"
#include "app/timeline/ZQWatermarkTrackView.h"

namespace {

// A dropped picture lasts 4 s (2400/600), whatever the default duration.
constexpr int64_t kPictureUnits = 2400;

bool isPicture(const QString& path) {
    static const QStringList pictures = {"jpg", "jpeg", "png", "gif", "apng", "heic"};
    return pictures.contains(TrackDropRules::lowerExtension(path));
}

}  // namespace

ZQImageTrackTableCellView::ZQImageTrackTableCellView(QWidget* parent) : ZQClipRowCellView(parent) {
    setTrackType(ZQTrackTypePip);
}

ZQBasicTrackView* ZQImageTrackTableCellView::makeClipView(const std::shared_ptr<ZQAVBaseItem>& item) {
    auto* box = new ZQWatermarkTrackView(this);
    box->setTrackItem(item);
    box->setTrackType(trackType());
    return box;
}

std::shared_ptr<ZQAVBaseItem> ZQImageTrackTableCellView::itemForDrop(const QString& path,
                                                                     const media::Time& start,
                                                                     bool /*preview*/) const {
    if (!isPicture(path)) return nullptr;
    auto item = ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(path), start);
    item->setTimeRange(
        media::TimeRange::make(media::Time::make(0, 600), media::Time::make(kPictureUnits, 600)));
    return item;
}

bool ZQImageTrackTableCellView::acceptDrop(const QString& path) {
    return fileIsThere(path);
}

void ZQImageTrackTableCellView::didDrop(const std::shared_ptr<ZQAVBaseItem>&, const QString& path) {
    AppSettings::importFileWithSourcePath(path);
}

QList<TimelineMenuEntry> ZQImageTrackTableCellView::menuEntriesFor(ZQBasicTrackView* view) const {
    QList<TimelineMenuEntry> entries = menuEntries();
    if (qobject_cast<ZQWatermarkTrackView*>(view))
        entries.append({AppSettings::GetAppLang(QStringLiteral("remove_motion")), kRemoveMotion});
    return entries;
}

void ZQImageTrackTableCellView::chooseMenuTag(int tag) {
    if (tag != kRemoveMotion) {
        ZQClipRowCellView::chooseMenuTag(tag);
        return;
    }
    if (auto* box = qobject_cast<ZQWatermarkTrackView*>(rightCheckDragView())) box->removeMotion();
}
