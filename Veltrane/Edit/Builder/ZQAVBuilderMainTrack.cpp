// Main-track reordering and replacement, transitions and filters of main clips, and the preview ratio.
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "platform/media/CompositionTrack.h"
#include "platform/media/VideoCompositionInstruction.h"

using media::Time;
using media::TimeRange;

// ---- Reordering and replacement ----

void ZQAVBuilder::mainTrackExchangeItemAtIndexWithIndex(int64_t index, int64_t withIndex) {
    // Moves one main clip to another index, taking its media out and putting it back at the new
    // start. With clips of 4, 6 and 2 s, moving index 0 to 1 brings the second clip's start from 4
    // to 0 and puts the moved one in at 6. Moving index 2 to 0 simply inserts at 0.
    const auto moved = store_.getMainTrackItemAtIndex(index);
    const auto target = store_.getMainTrackItemAtIndex(withIndex);
    if (!moved || !target) return;
    {
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        const Time length = moved->timeRange().duration;
        // The media is taken out while the item still has its old start time, because that is
        // where it lies on the tracks.
        removeFromMainTracks(moved->insertRange());
        Time newStart = target->startTime();
        // Equal indexes also come through here: the clip's start drops by its own length and the
        // length is added back, so the media returns to where it was.
        if (index <= withIndex) {
            // The target moved earlier with the removal; the clip goes in after it.
            target->setStartTime(target->startTime() - length);
            newStart = target->startTime() + target->timeRange().duration;
        }
        moved->setStartTime(newStart);
        if (auto photo = std::dynamic_pointer_cast<ZQAVPhotoItem>(moved))
            insertMainPhotoMedia(photo, length);
        else if (auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(moved))
            insertMainVideoMedia(video, video->timeRange(), video->speed());
        store_.exchangeItemAtIndex(index, withIndex);
        store_.updateMainTrackItems();
    }
    // Mix parameters and player follow after the batch has closed, when the store already holds
    // the new order and start times.
    updateAudioTrackWithItem(moved);
    updatePlayer();
}

// The old item must be a main-track item in the store and the new one must not be filed yet,
// otherwise the same clip would be on the timeline twice. If any of this fails, nothing is
// changed.
void ZQAVBuilder::mainTrackReplaceItemWithItem(const ItemPtr& item,
                                               const std::shared_ptr<ZQAVVideoItem>& withItem) {
    if (!storeHolds(item) || !std::dynamic_pointer_cast<ZQAVMainItem>(item) || !withItem ||
        storeHolds(withItem))
        return;
    {
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        // The range is read from the old item, so its media goes out before the store lets go of
        // it. This closes the gap on both main tracks; the new clip may have another length and
        // makes its own room when it is inserted.
        removeFromMainTracks(item->insertRange());
        store_.removeAsset(item);
        withItem->setTrackID(videoTrack_->trackID());
        // Filed first, so its media goes in where the chained main track puts it.
        if (store_.addAsset(withItem))
            insertMainVideoMedia(withItem, withItem->timeRange(), withItem->speed());
        store_.updateMainTrackItems();
    }
    // Takes the sound track's ID for the mix and the store's main track for the items, since the
    // two carry different IDs.
    rebuildAudioInputOfTrack(audioTrack()->trackID(), store_.mainVideoTrackData()->trackID());
    updatePlayer();
}

void ZQAVBuilder::videoReplaceItem(const ItemPtr&) {}

// ---- Preview ratio ----

void ZQAVBuilder::setPreViewRatio(int64_t ratio) {
    // The player is rebuilt last because updatePlayer() hands it a copy of the video composition;
    // settings changed after that copy would not show until the next rebuild.
    ZQAVDefaultSettings::SetEditFrameRatio(ratio);
    resetRenderSize();
    player()->updatePreViewRatio();
    updatePlayer();
}

void ZQAVBuilder::setPreViewSize(const QSizeF& size) {
    ZQAVDefaultSettings::SetEditFrameRatioWithSize(5, size);
    resetRenderSize();
    player()->updatePreViewRatio();
    updatePlayer();
}

int64_t ZQAVBuilder::preViewRatio() {
    return ZQAVDefaultSettings::GetEditFrameRatio();
}

// ---- Transitions and filters ----

void ZQAVBuilder::addTransitionOnItem(const std::shared_ptr<ZQAVMainItem>& item, int64_t type) {
    // Only the store is changed; the composition and the player are left alone, as in the other
    // transition and filter calls that just forward to it.
    if (!storeHolds(item)) return;
    store_.addTransitionOnItem(item, type);
}

void ZQAVBuilder::addTransitionWithType(int64_t type) {
    store_.addTransition(type);
}

// The index counts segments of the composition's video track, not items of the store, and is
// zero-based.
void ZQAVBuilder::addTransitionWithTypeAtIndex(int64_t type, int64_t index) {
    const auto& segments = videoTrack_->segments();
    if (index < 0 || index >= static_cast<int64_t>(segments.size())) return;
    {
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        // The end is copied out before the cut below changes the segments. Time 1200 at scale 600
        // is 2 s: with segments of 0 to 5 s and 5 to 9 s and index 0, the stretch from 5 to 7 s
        // leaves both main tracks.
        const Time end = segments[static_cast<size_t>(index)].target.end();
        removeFromMainTracks(TimeRange::make(end, Time::make(1200, 600)));
        if (static_cast<int64_t>(videoTrack_->segments().size()) <= index + 1) return;
        videoCompositionInstruction_->setTimeRange(videoTrack_->timeRange());
        store_.addTransitionAtIndex(type, index);
    }
    updatePlayer();
}

void ZQAVBuilder::addTransitionOnAllItemsWithType(int64_t type) {
    store_.addTransitionOnAllItems(type);
}

void ZQAVBuilder::addTransitionOnAllItemsWithTypeWithTransitionDuration(int64_t type, double seconds) {
    store_.addTransitionOnAllItemsWithDuration(type, seconds);
}

void ZQAVBuilder::randomwAddTransitionsOnAllItems() {
    store_.randomwAddTransitionsOnAllItems();
}

void ZQAVBuilder::addFilterOnAllItemsWithType(int64_t type) {
    store_.addFilterOnAllItemsWithType(type);
}

void ZQAVBuilder::addFilterOnAllItemsWithTypeWithImageName(int64_t type, const QString& imageName) {
    store_.addFilterOnAllItemsWithTypeWithImageName(type, imageName);
}

void ZQAVBuilder::randomAddFilterOnAllItems() {
    store_.randomAddFilterOnAllItems();
}

// Clears the four apply-to-all flags, the same ones clear() resets. Items already changed under
// them keep their settings.
void ZQAVBuilder::removeAllselected() {
    allUserAdjust_ = false;
    useAllFilter_ = false;
    useAllTransition_ = false;
    allUserPhotoTime_ = false;
}
