// Adding items: the dispatcher with its deferred seek and short play, main-track clips, the layer kinds
// with their stack layers, filters, watermark removers, and the rebuild from a list of tracks.
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Builder/ZQAVBuilderItemCast.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/ZQWatermarkRemoverItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVMusicItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"
#include "Veltrane/Utils/Helper/ZQAVOverlayerHelper.h"
#include "platform/media/Composition.h"
#include "platform/media/VideoCompositionInstruction.h"

using media::Time;
using media::TimeRange;

namespace {

// The delays of the steps that follow an add.
constexpr double kLayerDelay = 0.5;
// Longer than kLayerDelay, so when one add starts both timers the layer step runs about 0.1 s
// ahead of the seek. With a shorter delay the player would seek before the layer is hosted.
constexpr double kSeekDelay = 0.6;
const Time kSeekPastStart = Time::make(66, 600);    // 0.11 s
const Time kSeekBeforeStart = Time::make(60, 600);  // 0.1 s
const Time kLayerStartOffZero = Time::make(30, 600);

using builder::as;

// A layer item never starts at exactly 0 s.
void moveOffZero(const std::shared_ptr<ZQAVBaseItem>& item) {
    // Only an exact 0 is moved, to 30/600 = 0.05 s; a start of 0.02 s stays as it is. Callers do
    // this before filing the item, so the store receives the moved start.
    if (item->startTime().seconds() == 0) item->setStartTime(kLayerStartOffZero);
}

}  // namespace

void ZQAVBuilder::addAsset(const ItemPtr& item) {
    addAssetWithUpdateWithCompletionBlock(item, true, {});
}

void ZQAVBuilder::addAssetWithUpdate(const ItemPtr& item, bool update) {
    addAssetWithUpdateWithCompletionBlock(item, update, {});
}

void ZQAVBuilder::addAssetWithCompletionBlock(const ItemPtr& item, std::function<void()> completion) {
    addAssetWithUpdateWithCompletionBlock(item, true, std::move(completion));
}

// Files one item by its kind, then shows it with a deferred seek and, for some kinds, a short
// play. The completion runs only at the end of that deferred part, so it is not called when the
// item is null or already held, nor when update is false.
void ZQAVBuilder::addAssetWithUpdateWithCompletionBlock(const ItemPtr& item, bool update,
                                                        std::function<void()> completion) {
    auto p = player();
    // Preview and playback stop before the item is checked, so this happens even for an item that
    // is then turned away.
    p->endPreView();
    p->pause();
    // An item the timeline already holds is not filed twice.
    if (!item || storeHolds(item)) return;

    // Seconds of play before the pause, used only when playAfter is set. Photo layers and overlays
    // keep 0.2, while the text kinds lengthen it.
    double playDelay = 0.2;
    bool playAfter = false;
    // The old value is kept and put back because calls nest: buildWithTracks() has already set the
    // flag to true, and resetting it to false here would make its next clip refresh the player.
    const bool previous = addingWithoutUpdate_;
    addingWithoutUpdate_ = !update;
    // The first cast that succeeds decides. If one tested type derives from another, the derived
    // one has to be tested first or its branch is never reached.
    if (auto video = as<ZQAVVideoItem>(item)) {
        addVideoAssetWithUpdate(video, true);
    } else if (auto photo = as<ZQAVPhotoItem>(item)) {
        addPhotoAssetWithUpdate(photo, true);
    } else if (auto stackVideo = as<ZQAVVideoStackItem>(item)) {
        p->seekToTime(Time::zero());
        addStackVideoAsset(stackVideo);
    } else if (auto text = as<ZQAVTextLayerItem>(item)) {
        p->seekToTime(Time::zero());
        addTextAsset(text);
        playDelay = 0.35;
        playAfter = true;
    } else if (auto photoLayer = as<ZQAVPhotoLayerItem>(item)) {
        p->seekToTime(Time::zero());
        addStackPhotoAsset(photoLayer);
        playAfter = true;
    } else if (auto music = as<ZQAVMusicItem>(item)) {
        addMusicAsset(music);
    } else if (auto audio = as<ZQAVAudioItem>(item)) {
        addAudioAsset(audio);
    } else if (auto richText = as<ZQAVRichTextItem>(item)) {
        p->seekToTime(Time::zero());
        addRichTextAsset(richText);
        playDelay = 0.5;
        playAfter = true;
    } else if (auto filter = as<ZQAVFilterItem>(item)) {
        addFilterAsset(filter);
    } else if (auto remover = as<ZQWatermarkRemoverItem>(item)) {
        addWatermarkRemoverAsset(remover);
    } else if (auto overlay = as<ZQAVOverLayerItem>(item)) {
        p->seekToTime(Time::zero());
        addOverLayerAsset(overlay);
        playAfter = true;
    }
    // Restored before any deferred step runs, so a delayed step can't read this flag to learn how
    // its item was added; addStackVideoAsset() copies it beforehand for that reason.
    addingWithoutUpdate_ = previous;
    if (!update) return;

    // For a photo layer the layer step comes at 0.5 s, the seek and play at 0.6 s and the pause at
    // about 0.8 s. The lambda holds the item and a copy of the completion, since the caller's
    // arguments are gone by then.
    afterDelay(kSeekDelay, item, [this, item, playAfter, playDelay, completion] {
        auto p = player();
        // The start is read when the timer fires, so it includes any shift made while adding: a
        // rich text placed at 0 starts at 0.05 s and is shown from 0.16 s.
        p->seekToTime(item->startTime() + kSeekPastStart);
        if (!playAfter) {
            if (completion) completion();
            return;
        }
        p->play();
        afterDelay(playDelay, item, [this, completion] {
            player()->pause();
            if (completion) completion();
        });
    });
}

// Last step of both main-track adds. While addingWithoutUpdate_ is set a clip only requests a
// rebuild, which lets buildWithTracks() add many clips and call updatePlayer() itself after the
// last one.
void ZQAVBuilder::rebuildAfterAdd() {
    if (addingWithoutUpdate_)
        requestRebuild();
    else
        updatePlayer();
}

// ---- Main-track clips ----

void ZQAVBuilder::addVideoAssetWithUpdate(const std::shared_ptr<ZQAVVideoItem>& item, bool update) {
    if (!item) return;
    {
        // The batch lives only as long as this block, so it has ended before the audio and rebuild
        // steps below. Changes to the store belong inside the block.
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        item->setTrackID(videoTrack_->trackID());
        // Filed first: the store chains the main track, and the media goes in where the clip now starts.
        if (!store_.addAsset(item)) return;
        insertMainVideoMedia(item, item->timeRange(), item->speed());
        // This parameter decides only whether the store updates its main-track items. Whether the
        // player refreshes depends on addingWithoutUpdate_, which is why the dispatcher can pass
        // true here even for an add without update.
        if (update) store_.updateMainTrackItems();
    }
    updateAudioTrackWithItem(item);
    rebuildAfterAdd();
}

void ZQAVBuilder::addPhotoAssetWithUpdate(const std::shared_ptr<ZQAVPhotoItem>& item, bool update) {
    if (!item) return;
    {
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        item->setTrackID(videoTrack_->trackID());
        // A refused photo leaves here before any media is inserted, and skips the audio and
        // rebuild steps too.
        if (!store_.addAsset(item)) return;
        insertMainPhotoMedia(item, item->timeRange().duration);
        // Must follow the insert: the range is taken from the track, so the instruction then also
        // spans the photo just added.
        videoCompositionInstruction_->setTimeRange(videoTrack_->timeRange());
        if (update) store_.updateMainTrackItems();
    }
    updateAudioTrackWithItem(item);
    rebuildAfterAdd();
}

// ---- Picture-in-picture videos and layers ----

void ZQAVBuilder::addStackVideoAsset(const std::shared_ptr<ZQAVVideoStackItem>& item) {
    if (!item) return;
    // Without an avplayer the player is built first, before the store has accepted the item.
    if (!player()->avplayer()) updatePlayer();
    if (!store_.addItem(item, ZQAVTimelineTrackTypeStack)) return;
    placeItemMedia(item, item->speed());
    updateAudioTrackWithItem(item);
    // Copied now because the dispatcher restores the flag as soon as this function returns, long
    // before the delayed step needs it.
    const bool update = !addingWithoutUpdate_;
    afterDelay(kLayerDelay, item, [this, item, update] { makeStackVideoLayer(item, update); });
}

// Runs after kLayerDelay, when the clip's media is already placed. Frame, start, length and mask
// are read at this point, so changes made to the item during the delay are taken into account.
void ZQAVBuilder::makeStackVideoLayer(const std::shared_ptr<ZQAVVideoStackItem>& item, bool update) {
    auto layer = ZQAVContentLayer::create();
    layer->setBackgroundColor(Qt::transparent);
    layer->setFrame(item->frame());
    item->setContentLayer(layer);
    layer->setBeginTime(item->startTime().seconds());
    layer->setDuration(item->timeRange().duration.seconds());
    layer->setMaskImageName(item->maskImageName());
    hostLayer(layer);
    if (update) {
        updatePlayer();
    } else {
        requestRebuild();
    }
    // A clip starting at 3 s puts the player at 2.9 s. If it was added with update, the
    // dispatcher's own seek follows shortly and moves on to 3.11 s.
    player()->seekToTime(item->startTime() - kSeekBeforeStart);
}

void ZQAVBuilder::addStackPhotoAsset(const std::shared_ptr<ZQAVPhotoLayerItem>& item) {
    if (!item) return;
    player()->pause();
    moveOffZero(item);
    if (!store_.addItem(item, ZQAVTimelineTrackTypeStack)) return;
    afterDelay(kLayerDelay, item, [this, item] { makeStackPhotoLayer(item); });
}

void ZQAVBuilder::makeStackPhotoLayer(const std::shared_ptr<ZQAVPhotoLayerItem>& item) {
    // A picture of the application's images has a name instead of a file.
    const QString path = item->assetUrl().toLocalFile();
    auto layer = path.isEmpty() ? ZQAVOverlayerHelper::createImageLayerWithImageName(item->imageName())
                                : ZQAVOverlayerHelper::createImageLayerWithFilePath(path);
    // Without a picture the item stays filed in the store, but this step gives it no layer.
    if (!layer) return;
    layer->setFrame(item->frame());
    layer->setBeginTime(item->startTime().seconds());
    layer->setDuration(item->timeRange().duration.seconds());
    layer->setAnimationType(item->animationType());
    layer->setMaskImageName(item->maskImageName());
    item->setContentLayer(layer);
    hostLayer(layer);
    // Comes last, when the item already holds its layer and the layer has its timing and is
    // hosted.
    item->setupGIF();
}

void ZQAVBuilder::addTextAsset(const std::shared_ptr<ZQAVTextLayerItem>& item) {
    if (!item) return;
    if (!store_.addItem(item, ZQAVTimelineTrackTypeText)) return;
    afterDelay(kLayerDelay, item, [this, item] { makeTextLayer(item); });
}

void ZQAVBuilder::makeTextLayer(const std::shared_ptr<ZQAVTextLayerItem>& item) {
    // The text item brings its own layer, so this step only times and hosts it; an item without
    // one is left alone.
    auto layer = item->contentLayer();
    if (!layer) return;
    layer->setBeginTime(item->startTime().seconds());
    layer->setDuration(item->timeRange().duration.seconds());
    layer->setFillMode(graphics::FillMode::Removed);
    // Stored again so the layer carries the track ID just assigned.
    item->setContentLayer(layer);
    // Called once the layer has its begin time and duration and is stored in the item, and before
    // it is hosted.
    item->setupAnimation();
    hostLayer(layer);
}

void ZQAVBuilder::addRichTextAsset(const std::shared_ptr<ZQAVRichTextItem>& item) {
    if (!item) return;
    moveOffZero(item);
    if (!store_.addItem(item, ZQAVTimelineTrackTypeText)) return;
    afterDelay(kLayerDelay, item, [this, item] { makeRichTextLayers(item); });
}

void ZQAVBuilder::makeRichTextLayers(const std::shared_ptr<ZQAVRichTextItem>& item) {
    // The background and the texts all follow the template's own start and length.
    const double begin = item->startTime().seconds();
    const double duration = item->timeRange().duration.seconds();
    // The background is optional and is hosted ahead of the texts. If its image can't be made,
    // only the background is left out and the texts still follow.
    if (auto background = item->photoLayer()) {
        const QString path = background->assetUrl().toLocalFile();
        auto layer = path.isEmpty()
                         ? ZQAVOverlayerHelper::createImageLayerWithImageName(background->imageName())
                         : ZQAVOverlayerHelper::createImageLayerWithFilePath(path);
        if (layer) {
            layer->setFrame(background->frame());
            layer->setBeginTime(begin);
            layer->setDuration(duration);
            background->setContentLayer(layer);
            hostLayer(layer);
        }
    }
    for (const auto& text : item->textArray()) {
        // A null entry or a text without a layer is passed over, so the remaining texts are still
        // hosted.
        auto layer = text ? text->contentLayer() : nullptr;
        if (!layer) continue;
        layer->setBeginTime(begin);
        layer->setDuration(duration);
        layer->setFillMode(graphics::FillMode::Removed);
        text->setContentLayer(layer);
        hostLayer(layer);
    }
}

void ZQAVBuilder::addOverLayerAsset(const std::shared_ptr<ZQAVOverLayerItem>& item) {
    if (!item) return;
    moveOffZero(item);
    if (!store_.addItem(item, ZQAVTimelineTrackTypeOverlay)) return;
    afterDelay(kLayerDelay, item, [this, item] { makeOverLayerLayer(item); });
}

void ZQAVBuilder::makeOverLayerLayer(const std::shared_ptr<ZQAVOverLayerItem>& item) {
    auto layer = ZQAVOverlayerHelper::createImageLayerWithImageName(item->sourceName());
    if (!layer) return;
    layer->setType(ZQAVContentLayerTypeOverlay);
    const QSizeF size = ZQAVDefaultSettings::playFrameSize();
    // An overlay covers the whole play frame from its origin; no frame is read from the item. The
    // size is the one in force when this delayed step runs.
    layer->setFrame(QRectF(0, 0, size.width(), size.height()));
    layer->setBeginTime(item->startTime().seconds());
    layer->setDuration(item->timeRange().duration.seconds());
    item->setContentLayer(layer);
    hostLayer(layer);
}

// A filter is only filed here: no layer, media or rebuild follows in this function. The
// dispatcher's deferred seek still applies when it was added with update.
void ZQAVBuilder::addFilterAsset(const std::shared_ptr<ZQAVFilterItem>& item) {
    if (item) store_.addItem(item, ZQAVTimelineTrackTypeFilter);
}

void ZQAVBuilder::addWatermarkRemoverAsset(const std::shared_ptr<ZQWatermarkRemoverItem>& item) {
    if (item) store_.addItem(item, ZQAVTimelineTrackTypeWatermarkRemover);
}

// Every layer made in the steps above, picture-in-picture videos included, reaches the player
// through this one call.
void ZQAVBuilder::hostLayer(const std::shared_ptr<ZQAVContentLayer>& layer) {
    player()->addSyncEffectLayer(layer);
}

// ---- Whole timeline ----

void ZQAVBuilder::buildWithTracks(const QList<TrackPtr>& tracks) {
    // The lists are read before clear(): the tracks may be the store's own, which it empties.
    QList<ZQAVTimelineTrack::ItemList> lists;
    for (const auto& track : tracks)
        if (track) lists.append(track->dataArray());
    clear();
    // Main-track clips are laid end to end from this total: a 3 s video followed by a 2 s photo
    // gets the starts 0 and 3 s.
    Time running = Time::zero();
    const bool previous = addingWithoutUpdate_;
    // Main-track clips below are added directly rather than through the dispatcher, so the flag
    // has to be set here to keep each of them from refreshing the player.
    addingWithoutUpdate_ = true;
    for (const auto& list : lists) {
        for (const auto& item : list) {
            if (auto video = as<ZQAVVideoItem>(item)) {
                video->setStartTime(running);
                addVideoAssetWithUpdate(video, false);
                // Each clip overwrites these builder-wide settings, so the values of the last
                // main-track clip remain.
                allUserAdjust_ = video->allUserAdjust();
                useAllFilter_ = video->useAllFilter();
                useAllTransition_ = video->useAllTransition();
            } else if (auto photo = as<ZQAVPhotoItem>(item)) {
                photo->setStartTime(running);
                addPhotoAssetWithUpdate(photo, false);
                allUserAdjust_ = photo->allUserAdjust();
                useAllFilter_ = photo->useAllFilter();
                useAllTransition_ = photo->useAllTransition();
                allUserPhotoTime_ = photo->allUserPhotoTime();
            } else if (auto audio = as<ZQAVAudioItem>(item)) {
                addAssetWithUpdate(audio, false);
                audio->setVolume(audio->volume());
            } else {
                addAssetWithUpdate(item, false);
            }
            running = running + item->timeRange().duration;
        }
    }
    addingWithoutUpdate_ = previous;
    updatePlayer();
    // The layer steps started in the loop wait 0.5 s, so at 1 s they have run and the reset finds
    // their layers hosted.
    afterDelay(1.0, nullptr, [this] { player()->resetEffectLayers(); });
}
