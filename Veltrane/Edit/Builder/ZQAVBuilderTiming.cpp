// The items' timing and sound notices: speed, volume and fades, trims, moves, and the photo duration of the
// whole main track. Notices from an item that the track store does not hold (an edit panel's copy) change
// nothing.
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Builder/ZQAVBuilderItemCast.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "platform/core/MainQueue.h"
#include "platform/media/CompositionTrack.h"

using media::Time;
using media::TimeRange;

namespace {

using builder::as;

double speedOf(const std::shared_ptr<ZQAVBaseItem>& item) {
    if (auto video = as<ZQAVVideoItem>(item)) return video->speed();
    if (auto stack = as<ZQAVVideoStackItem>(item)) return stack->speed();
    if (auto audio = as<ZQAVAudioItem>(item)) return audio->speed();
    return 1.0;
}

// The layer kinds that the compositor draws from the track store, without composition media of their own.
bool isDrawnFromStore(const std::shared_ptr<ZQAVBaseItem>& item) {
    return as<ZQAVPhotoLayerItem>(item) || as<ZQAVTextLayerItem>(item) || as<ZQAVFilterItem>(item) ||
           as<ZQAVOverLayerItem>(item) || as<ZQAVRichTextItem>(item);
}

}  // namespace

void ZQAVBuilder::refileItem(const ItemPtr& item, double speed, const std::function<void()>& change) {
    const int32_t oldTrackId = item->trackID();
    const int32_t oldAudioId = compositionAudioTrackId(item);
    vacateItemMedia(item);
    change();
    store_.checkSpaceForItem(item);
    placeItemMedia(item, speed);
    rebuildAudioInputOfItem(item);
    if (item->trackID() != oldTrackId) rebuildAudioInputOfTrack(oldAudioId, oldTrackId);
}

// ---- Speed, volume, fades ----

void ZQAVBuilder::timelineItemChangedSpeed(const ItemPtr& item, double speed) {
    if (!storeHolds(item) || !(speed > 0)) return;
    const double oldSpeed = speedOf(item);
    const TimeRange range = item->timeRange();
    const Time start = item->startTime();
    const Time newDuration = range.duration.multiplyByFloat64(oldSpeed / speed);
    // Start and length both rescale: the stretch of the source stays the same.
    const TimeRange newRange = TimeRange::make(range.start.multiplyByFloat64(oldSpeed / speed), newDuration);
    {
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        if (as<ZQAVVideoItem>(item)) {
            const TimeRange span = TimeRange::make(start, range.duration);
            videoTrack_->scaleTimeRange(span, newDuration);
            audioTrack()->scaleTimeRange(span, newDuration);
            item->setTimeRange(newRange);
        } else if (as<ZQAVVideoStackItem>(item) || as<ZQAVAudioItem>(item)) {
            refileItem(item, speed, [&] { item->setTimeRange(newRange); });
        }
        store_.updateMainTrackItems();
    }
    updateAudioTrackWithItem(item);
    updatePlayer();
}

void ZQAVBuilder::timelineItemChangedVolume(const ItemPtr& item, double) {
    if (!storeHolds(item)) return;
    // The whole input is written again, so the item's old volume and ramps do not stay under the new ones.
    if (rebuildAudioInputOfItem(item)) updatePlayer();
}

void ZQAVBuilder::timelineItemChangedFadeInTime(const ItemPtr& item, double seconds) {
    // The item stores the new length after this call returns.
    if (!storeHolds(item)) return;
    if (rebuildAudioInputOfItem(item, seconds, -1)) updatePlayer();
}

void ZQAVBuilder::timelineItemChangedFadeOutTime(const ItemPtr& item, double seconds) {
    if (!storeHolds(item)) return;
    if (rebuildAudioInputOfItem(item, -1, seconds)) updatePlayer();
}

// ---- Trims ----

void ZQAVBuilder::timelineItemChangedTimeRange(const ItemPtr& item, const TimeRange& timeRange) {
    if (!storeHolds(item) || !timeRange.isValid() || !timeRange.duration.isNumeric()) return;
    {
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        if (auto video = as<ZQAVVideoItem>(item)) {
            // The item still holds its old range: that is the segment to take out.
            removeFromMainTracks(video->insertRange());
            insertMainVideoMedia(video, timeRange, video->speed());
        } else if (as<ZQAVPhotoItem>(item)) {
            removeFromMainTracks(item->insertRange());
            insertMainPhotoMedia(item, timeRange.duration);
        } else if (auto stack = as<ZQAVVideoStackItem>(item)) {
            // Already holds the new range; the placement remembers the old segment.
            refileItem(item, stack->speed(), [] {});
        } else if (isDrawnFromStore(item)) {
            store_.checkSpaceForItem(item);
        } else if (auto audio = as<ZQAVAudioItem>(item)) {
            refileItem(item, audio->speed(), [&] { item->setTimeRange(timeRange); });
        }
        item->setTimeRange(timeRange);
        store_.updateMainTrackItems();
    }
    updateAudioTrackWithItem(item);
    updatePlayer();
}

void ZQAVBuilder::updateAllPhotosDuration(double seconds) {
    const Time duration = Time::makeWithSeconds(seconds, media::kDefaultTimescale);
    if (!duration.isNumeric() || duration < Time::zero()) return;
    {
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        for (const auto& photo : store_.allPhotosOnMainTrack()) {
            photo->setAllUserPhotoTime(true);
            removeFromMainTracks(photo->insertRange());
            insertMainPhotoMedia(photo, duration);
            photo->setTimeRange(TimeRange::make(Time::zero(), duration));
            store_.updateMainTrackItems();
        }
    }
    rebuildAudioInputOfTrack(audioTrack()->trackID(), store_.mainVideoTrackData()->trackID());
    updatePlayer();
}

// ---- Moves ----

void ZQAVBuilder::timelineItemChangedStartTime(const ItemPtr& item, const Time& startTime) {
    if (!storeHolds(item) || !startTime.isNumeric()) return;
    if (as<ZQAVVideoItem>(item) || as<ZQAVPhotoItem>(item)) {
        // A main clip's place follows from its order: once the item has stored the start it was given,
        // the chain puts it back where the composition has it.
        std::weak_ptr<ZQAVBuilder> weak = weak_from_this();
        core::MainQueue::async(
            [weak, item] {
                auto self = weak.lock();
                if (self && self->storeHolds(item)) self->store_.updateMainTrackItems();
            },
            projectGeneration_.guard());
    } else if (auto stack = as<ZQAVVideoStackItem>(item)) {
        refileItem(item, stack->speed(), [&] { item->setStartTime(startTime); });
    } else if (isDrawnFromStore(item)) {
        // A text template's own setter moves its layers. Re-filed, so that an item moved onto a neighbour
        // goes to another track of its type instead of overlapping it.
        item->setStartTime(startTime);
        store_.checkSpaceForItem(item);
    } else if (auto audio = as<ZQAVAudioItem>(item)) {
        refileItem(item, audio->speed(), [&] { item->setStartTime(startTime); });
    }
    updatePlayer();
}
