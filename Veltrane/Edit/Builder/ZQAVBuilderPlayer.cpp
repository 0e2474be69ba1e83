// The builder's side of the player: the rebuild after every structural change, the redraw nudge, the reset
// for a new project, the clip edit mode and the hooks that lend the stack layers to an export.
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"

#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/ZQAssetThumb.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/AudioMix.h"
#include "platform/media/Composition.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/VideoComposition.h"
#include "platform/media/VideoCompositionInstruction.h"

using media::Time;
using media::TimeRange;

namespace {

const Time kRedrawNudge = Time::make(3, 600);       // 0.005 s
const Time kClearedPlayhead = Time::make(30, 600);  // 0.05 s

}  // namespace

std::shared_ptr<ZQAVVideoPlayer> ZQAVBuilder::player() {
    if (!player_) player_ = ZQAVVideoPlayer::create();
    return player_;
}

// Must be read before a new player item is set, since the time comes from the current one. Without
// an item the playhead counts as zero.
Time ZQAVBuilder::rememberedPlayerTime() {
    const auto item = player()->playItem();
    return item ? item->currentTime() : Time::zero();
}

// ---- Rebuild ----

void ZQAVBuilder::requestRebuild() {
    if (pendingRebuild_) return;
    std::weak_ptr<ZQAVBuilder> weak = weak_from_this();
    pendingRebuild_ = core::MainQueue::async([weak] {
        auto self = weak.lock();
        if (!self || !self->pendingRebuild_) return;
        // Reset before the call, because updatePlayer() would otherwise try to cancel the very
        // block it is running in.
        self->pendingRebuild_ = 0;
        self->updatePlayer();
    });
}

// Builds a new platform player and item from the present state and returns to the remembered time.
// A rebuild still waiting in the queue is cancelled, as this one already covers it.
void ZQAVBuilder::updatePlayer() {
    if (pendingRebuild_) {
        core::MainQueue::cancel(pendingRebuild_);
        pendingRebuild_ = 0;
    }
    auto p = player();
    // Observers go before the platform player is swapped below, while the one they were added to
    // is still in place.
    p->removeAllTimeObserver();
    const Time remembered = rememberedPlayerTime();

    Time length = maxTimeRangeInComposition().duration;
    maxVideoTimeDuration_ = maxVideoTimeRangeInComposition().duration;
    // The instruction covers at least the length of the last export: with 8 s of media and a last
    // export of 10 s it spans 10 s.
    if (length < lastExportDuration_) length = lastExportDuration_;
    videoCompositionInstruction_->setTimeRange(TimeRange::make(Time::zero(), length));

    // The player never draws an export's layers, nor stamps its picture-in-picture frames for one.
    auto videoComposition = videoComposition_->copy();
    videoComposition->setAnimationTool(nullptr);
    videoComposition->setCustomVideoCompositorFactory(
        compositorFactory(ZQAVContentLayer::kPlayerRenderTarget));
    audioMix_->setInputParameters(audioInputParameters_);
    // The item gets a copy of the composition, so later edits to the builder's own one do not
    // reach it. That is why structural changes have to end in a rebuild.
    auto item = media::PlayerItem::create(composition_->copy(), videoComposition, audioMix_);
    auto avplayer = media::Player::create(item);
    p->setAvplayer(avplayer);
    p->setPlayItem(item);

    p->endPreView();
    p->seekToTime(remembered);
    core::NotificationCenter::defaultCenter().post(kUpdatePlayerNotification);
}

// Recomputes the lengths as updatePlayer() does, then keeps the platform player and swaps just its
// item. updatePlayer2() alone leaves the instruction's time range as it was, so use this one when
// the length may have changed.
void ZQAVBuilder::updatePlayer3() {
    auto p = player();
    p->pause();
    Time length = maxTimeRangeInComposition().duration;
    maxVideoTimeDuration_ = maxVideoTimeRangeInComposition().duration;
    if (length < lastExportDuration_) length = lastExportDuration_;
    videoCompositionInstruction_->setTimeRange(TimeRange::make(Time::zero(), length));
    updatePlayer2();
}

void ZQAVBuilder::updatePlayer2() {
    // A player item is a snapshot of what it plays, so new settings reach the current player through an
    // item made afresh on the same platform player.
    auto p = player();
    audioMix_->setInputParameters(audioInputParameters_);
    auto avplayer = p->avplayer();
    // With no platform player yet there is nothing to swap the item in, so the full rebuild makes
    // one.
    if (!avplayer) {
        updatePlayer();
        return;
    }
    const Time remembered = rememberedPlayerTime();
    p->removeAllTimeObserver();
    auto videoComposition = videoComposition_->copy();
    videoComposition->setAnimationTool(nullptr);
    videoComposition->setCustomVideoCompositorFactory(
        compositorFactory(ZQAVContentLayer::kPlayerRenderTarget));
    auto item = media::PlayerItem::create(composition_->copy(), videoComposition, audioMix_);
    avplayer->replaceCurrentItemWithPlayerItem(item);
    p->setPlayItem(item);
    p->seekToTime(remembered);
    core::NotificationCenter::defaultCenter().post(kUpdatePlayerNotification);
}

// ---- Redraw ----

void ZQAVBuilder::refreshUI() {
    // Makes the player draw the frame again by a tiny seek. The direction alternates so that
    // repeated calls do not drift: from 2 s the first goes to 2.005 and the next back to 2. At
    // exactly zero it goes forward, as there is nothing before it.
    auto p = player();
    const bool backward = refreshOffset_;
    refreshOffset_ = !refreshOffset_;
    if (!p->playItem()) return;
    const Time now = p->currentTime();
    if (backward && now.seconds() != 0)
        p->seekToTime(now - kRedrawNudge);
    else
        p->seekToTime(now + kRedrawNudge);
}

// Forces a redraw by really playing: a nudge and 0.1 s of play, a 0.05 s pause, then the same
// again. The player ends up paused after about 0.25 s, even if it was playing before.
void ZQAVBuilder::updateUI() {
    auto p = player();
    p->seekToTime(p->currentTime() + kRedrawNudge);
    p->play();
    afterDelay(0.1, nullptr, [this] {
        player()->pause();
        afterDelay(0.05, nullptr, [this] {
            auto p = player();
            p->seekToTime(p->currentTime() + kRedrawNudge);
            p->play();
            afterDelay(0.1, nullptr, [this] { player()->pause(); });
        });
    });
}

void ZQAVBuilder::playerPause() {
    auto p = player();
    if (p->isPlaying()) p->pause();
}

void ZQAVBuilder::seekPlayerToTime(const Time& time) {
    player()->seekToTime(time);
}

// ---- Reset ----

void ZQAVBuilder::clear() {
    allUserAdjust_ = false;
    allUserPhotoTime_ = false;
    useAllTransition_ = false;
    useAllFilter_ = false;

    // Steps scheduled for the old project (layers, seeks, a pending rebuild) must not touch the new one.
    projectGeneration_.advance();
    if (pendingRebuild_) {
        core::MainQueue::cancel(pendingRebuild_);
        pendingRebuild_ = 0;
    }

    // The player is emptied before the tracks are, so it is not left showing the old project while
    // the composition is taken apart.
    auto p = player();
    p->pause();
    p->seekToTime(Time::zero());
    p->clearPlayer();
    p->seekToTime(kClearedPlayhead);

    ZQAVTimeLineDataManager::PublishBatch batch(store_);
    // The loop walks a local list because removing tracks changes the composition's own.
    const auto tracks = composition_->tracks();
    for (const auto& track : tracks) {
        if (track == videoTrack_ || track == audioTrack_)
            track->removeTimeRange(track->timeRange());
        else
            composition_->removeTrack(track);
    }
    audioInputParameters_.clear();
    // The main sound track is replaced, not just emptied. The member is set to null first so that
    // audioTrack() creates a new track instead of returning the old one.
    if (audioTrack_) {
        composition_->removeTrack(audioTrack_);
        audioTrack_ = nullptr;
    }
    audioTrack();
    // Placements are keyed by the item's address. A leftover entry could match a new item created
    // at the same address and point to media of the old project.
    placements_.clear();
    // A new project starts unmuted and measures its own export length.
    for (const auto& track : store_.allTracks()) store_.mutedTrackWithTrackId(track->trackID(), false);
    // Left standing, the old value would stretch the new project's instruction to the length of
    // the former export.
    lastExportDuration_ = Time::zero();
    store_.clear();
}

// ---- Edit mode ----

void ZQAVBuilder::beginEditMainItem(const std::shared_ptr<ZQAVMainItem>& item) {
    beginEditMainItemUpdata(item, true);
}

// The edit item is set before nextStep() so that the player's step already sees it. A null item is
// passed on as well, but then there is no start to seek to.
void ZQAVBuilder::beginEditMainItemUpdata(const std::shared_ptr<ZQAVMainItem>& item, bool update) {
    auto p = player();
    p->hideEffectLayer();
    p->setEditItem(item);
    if (update && item) p->seekToTime(item->startTime());
    p->nextStep();
}

void ZQAVBuilder::endEdit() {
    auto p = player();
    p->showEffectLayer();
    p->setEditItem(nullptr);
    p->nextStep();
}

// Gives the picture of the clip being edited, or a null image when there is none or a video has no
// thumbnail source.
QImage ZQAVBuilder::getCurrentImage() {
    auto p = player();
    const auto item = p->editItem();
    if (!item) return {};
    if (auto photo = std::dynamic_pointer_cast<ZQAVPhotoItem>(item)) return photo->imageRef();
    auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(item);
    if (!video || !video->assetThumb()) return {};
    // Turns the playhead into file time, the same scaling used when media is placed. With the
    // player at 12 s, a clip starting at 10 s, a range start of 3 s and speed 2, it is (12 - 10 +
    // 3) * 2 = 10 s.
    const Time sourceTime =
        (p->currentTime() - video->startTime() + video->timeRange().start).multiplyByFloat64(video->speed());
    return video->assetThumb()->getGeneratorCGImageAtTimeWithMaxSize(sourceTime, QSizeF(200, 200));
}

// ---- Export hooks ----

void ZQAVBuilder::setupAnimationTool() {
    // The tool goes on the builder's own video composition. updatePlayer() takes it off its copy,
    // so a rebuild in the meantime leaves the export's setup in place.
    const QSizeF renderSize = videoComposition_->renderSize();
    auto tool = player()->videoAnimationToolWithRenderSize(renderSize);
    videoComposition_->setAnimationTool(tool);
    // The export's compositor pushes picture-in-picture frames for the tool's layers.
    videoComposition_->setCustomVideoCompositorFactory(compositorFactory(tool->renderTarget()));
}

// Undoes setupAnimationTool() after an export: the compositor serves the player again and the
// effect layers lent to the tool are reset. Call it once the export no longer needs them.
void ZQAVBuilder::resetRenderView() {
    videoComposition_->setAnimationTool(nullptr);
    videoComposition_->setCustomVideoCompositorFactory(
        compositorFactory(ZQAVContentLayer::kPlayerRenderTarget));
    resetRenderSize();
    player()->resetEffectLayers();
}

// ---- Layers ----

void ZQAVBuilder::addEffectLayer(const std::shared_ptr<graphics::Layer>& layer) {
    if (layer) player()->addSyncEffectLayer(layer);
}

void ZQAVBuilder::removeEffectLayer(const std::shared_ptr<graphics::Layer>& layer) {
    if (layer) player()->removeSyncEffectLayer(layer);
}

void ZQAVBuilder::removePlayerSyncEffectLayer(const std::shared_ptr<graphics::Layer>& layer) {
    removeEffectLayer(layer);
}
