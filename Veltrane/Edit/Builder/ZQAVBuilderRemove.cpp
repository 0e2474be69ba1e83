// Removing items from the composition, the audio mix, the stack layers and the track store, and splitting
// an item in two.
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Builder/ZQAVBuilderItemCast.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/ZQWatermarkRemoverItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVMusicItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

using media::Time;
using media::TimeRange;

namespace {

using builder::as;

}  // namespace

void ZQAVBuilder::removeAsset(const ItemPtr& item) {
    removeAssetWithUpdate(item, true);
}

// Pauses playback first, even for an item that is then refused. Each kind then gives up its own
// composition media or layers while the item is still filed, leaves the store after that, and only
// then is the player updated, for the kinds that need it. `update` only governs the jump to zero
// and the short playback at the end.
void ZQAVBuilder::removeAssetWithUpdate(const ItemPtr& item, bool update) {
    auto p = player();
    p->pause();
    // An item the timeline does not hold (removed before, or never added) changes nothing: cutting its
    // range again would cut the media of whatever moved into its place.
    if (!storeHolds(item)) return;
    if (update) p->seekToTime(Time::zero());
    double pauseDelay = 0.2;
    // Kept now because the delayed seek at the end needs the place the item had before its
    // removal.
    const Time start = item->startTime();

    if (auto main = as<ZQAVMainItem>(item)) {
        {
            // The braces close the batch before the audio rebuild and the player update, so both
            // run after the clips have been chained again.
            ZQAVTimeLineDataManager::PublishBatch batch(store_);
            removeFromMainTracks(main->insertRange());
            store_.removeAsset(item);
            store_.updateMainTrackItems();
        }
        // The main sound's input is built again from the clips that remain.
        rebuildAudioInputOfTrack(audioTrack()->trackID(), store_.mainVideoTrackData()->trackID());
        updatePlayer();
    } else if (auto stackVideo = as<ZQAVVideoStackItem>(item)) {
        vacateItemMedia(item);
        if (auto layer = stackVideo->contentLayer()) p->removeSyncEffectLayer(layer);
        store_.removeAsset(item);
        updatePlayer();
    } else if (auto text = as<ZQAVTextLayerItem>(item)) {
        if (auto textLayer = text->textLayer()) textLayer->removeFromSuperlayer();
        if (auto layer = text->contentLayer()) {
            layer->setHidden(true);
            p->removeSyncEffectLayer(layer);
        }
        store_.removeAsset(item);
        pauseDelay = 0.5;
        updatePlayer();
    } else if (auto photoLayer = as<ZQAVPhotoLayerItem>(item)) {
        if (auto layer = photoLayer->contentLayer()) p->removeSyncEffectLayer(layer);
        store_.removeAsset(item);
    } else if (as<ZQAVMusicItem>(item)) {
        // Tested ahead of the audio branch, so an item that casts to both kinds takes this path,
        // which rebuilds no audio input.
        vacateItemMedia(item);
        store_.removeAsset(item);
        updatePlayer();
    } else if (as<ZQAVAudioItem>(item)) {
        // Read before the removal, so the rebuild below names the track the item sat on whatever
        // the removal does to the item.
        const int32_t trackId = item->trackID();
        vacateItemMedia(item);
        store_.removeAsset(item);
        rebuildAudioInputOfTrack(trackId, trackId);
        updatePlayer();
    } else if (auto richText = as<ZQAVRichTextItem>(item)) {
        pauseDelay = 0.5;
        if (auto background = richText->photoLayer())
            if (auto layer = background->contentLayer()) p->removeSyncEffectLayer(layer);
        for (const auto& entry : richText->textArray())
            if (auto layer = entry ? entry->contentLayer() : nullptr) p->removeSyncEffectLayer(layer);
        store_.removeAsset(item);
    } else if (auto overlay = as<ZQAVOverLayerItem>(item)) {
        if (auto layer = overlay->contentLayer()) p->removeSyncEffectLayer(layer);
        store_.removeAsset(item);
    } else {
        // Filters, watermark removers: only the store knows them.
        store_.removeAsset(item);
    }

    // After 0.6 s the player lands 60/600 = 0.1 s past the old start: an item that began at 2 s
    // gives 2.1 s. With `update` it then plays for 0.2 s, or 0.5 s for text and rich text, and
    // pauses again.
    afterDelay(0.6, nullptr, [this, start, update, pauseDelay] {
        auto p = player();
        p->seekToTime(start + Time::make(60, 600));
        if (!update) return;
        p->play();
        afterDelay(pauseDelay, nullptr, [this] { player()->pause(); });
    });
}

void ZQAVBuilder::removeAllTrackItems() {
    for (const auto& track : store_.tracksArray()) {
        // A copy of the list, so removals inside the loop cannot shift the sequence being walked.
        const auto items = track->dataArray();
        for (const auto& item : items) removeAssetWithUpdate(item, false);
    }
}

void ZQAVBuilder::clipsItemAtTime(const ItemPtr& item, const Time& time) {
    if (!item) return;
    // Copied while the item still has its full range; a null copy ends the call with the original
    // untouched.
    const auto second = item->copy();
    if (!second) return;
    const TimeRange old = item->timeRange();
    const Time offset = time - item->startTime();
    // The cut must fall inside the item, or one of the two parts would be empty.
    if (!(offset > Time::zero()) || !(offset < old.duration)) return;
    // Shortened before the second part is added, so the place after the cut is free by then. An
    // item at 10 s with range start 3 s and length 8 s, cut at 15 s, keeps 3 s + 5 s; the second
    // part starts at 15 s with range start 8 s and length 3 s.
    item->updateTimeRange(TimeRange::make(old.start, offset));
    second->setStartTime(time);
    second->setTimeRange(TimeRange::make(old.start + offset, old.duration - offset));
    addAsset(second);
}
