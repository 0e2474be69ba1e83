// ZQTrackView — copy, paste and split of clips. The copy buffer names the clip's resource (a file or a
// catalogue template), never the clip itself; a paste adds that resource again like any add, with the
// add's checks (a file deleted since the copy shows the missing-file dialog). A split cuts the clip at the
// track playhead and reloads its row. A clip the player shows alone for an edit panel (the video, crop and
// blur panels) is first let go by that panel, as any other way of closing it does: the crop and blur panels
// give back what they hide (the turn, the crop) and drop what was not confirmed with OK, as their Cancel
// does, so both parts are the clip as the user last confirmed it.
#include "app/timeline/ClipSplit.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/TrackCopyRules.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQTrackView.h"

#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

void ZQTrackView::selectedCopy(const core::Notification&) {
    if (!selectedItem_) return;
    uint32_t type = 0;
    for (const auto& track : ZQTrackManager::trackManager().tracklists()) {
        if (track && track->trackItems().contains(selectedItem_)) {
            type = track->trackType();
            break;
        }
    }
    if (auto resource = TrackCopyRules::resourceFor(type, TrackCopyRules::nameOf(type, selectedItem_)))
        messegeCopy_ = std::move(resource);
}

void ZQTrackView::basicTrackViewaCopy(ZQBasicTrackTableCellView* row, const QString& copyUrl) {
    if (!row) return;
    const uint32_t type = row->trackItem() ? row->trackItem()->trackType() : row->trackType();
    if (auto resource = TrackCopyRules::resourceFor(type, copyUrl)) messegeCopy_ = std::move(resource);
}

void ZQTrackView::selectedPaste(const core::Notification&) {
    if (messegeCopy_) addToTrack(*messegeCopy_);
}

void ZQTrackView::basicTrackViewaPaste(ZQBasicTrackTableCellView*) {
    if (messegeCopy_) addToTrack(*messegeCopy_);
}

void ZQTrackView::basicTrackViewaCut(ZQBasicTrackTableCellView* row,
                                     const std::shared_ptr<ZQAVBaseItem>& item) {
    if (!row || !row->trackItem() || !timeShaftView_) return;
    const double playhead = timeShaftView_->currentTime();
    if (!item || !ClipSplit::plan(item->startTime(), item->timeRange(), playhead)) return;
    if (const auto player = ZQAVBuilder::sharedInstance().player(); player && player->editItem() == item)
        core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEndEdit,
                                                       TimelineViews::itemObject(item));
    if (!ClipSplit::apply(*row->trackItem(), item, playhead)) return;
    ZQTrackManager::trackManager().setProjectChange(true);
    if (const int index = rowOf(row); index >= 0) reloadRow(index);
}
