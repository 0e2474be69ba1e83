/*
 * Turns sound files dropped on an audio row into items, and items into ZQAudioTrackView clips,
 * through the hooks that the shared clip row declares. A path passes the existence check, becomes
 * an item, gets its view and is finally announced to the timeline and the media library.
 */
#include "app/timeline/ZQAudioTrackTableCellView.h"

#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/ZQAudioTrackView.h"
#include "platform/core/NotificationCenter.h"

ZQAudioTrackTableCellView::ZQAudioTrackTableCellView(QWidget* parent) : ZQClipRowCellView(parent) {
    setTrackType(ZQTrackTypeAudio);
}

ZQBasicTrackView* ZQAudioTrackTableCellView::makeClipView(const std::shared_ptr<ZQAVBaseItem>& item) {
    auto* clip = new ZQAudioTrackView(this);
    clip->setTrackType(trackType());
    clip->setTrackItem(item);
    // The item is set first, so the clip and its waveform already have their widths when the
    // file's samples are requested. The item is dereferenced unchecked here and must not be null.
    clip->setFilePath(item->assetUrl());
    return clip;
}

std::shared_ptr<ZQAVBaseItem> ZQAudioTrackTableCellView::itemForDrop(const QString& path,
                                                                     const media::Time& start,
                                                                     bool preview) const {
    auto item = ZQAVAudioItem::create(QUrl::fromLocalFile(path), start);
    // The whole file; the preview keeps what the item made of it.
    if (!preview) {
        const auto asset = item->asset();
        // An item without an asset gets a range of zero length.
        item->setTimeRange(media::TimeRange::make(media::Time::make(0, 600),
                                                  asset ? asset->duration() : media::Time::zero()));
    }
    return item;
}

bool ZQAudioTrackTableCellView::acceptDrop(const QString& path) {
    return fileIsThere(path);
}

void ZQAudioTrackTableCellView::didDrop(const std::shared_ptr<ZQAVBaseItem>& item, const QString& path) {
    // A clip starting at 4 s with an insert range of 10 s reports 14 s.
    const double end = item->startTime().seconds() + item->insertRange().duration.seconds();
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddVideoFile, {},
                                                   {{AppNotification::AddMaxTime, end}});
    AppSettings::importFileWithSourcePath(path);
}
