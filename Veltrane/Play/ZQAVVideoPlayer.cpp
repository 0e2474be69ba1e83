/*
 * Keeps the preview's layer tree: the application's parent layer holds the player layer, which
 * holds the synchronised layer, which hosts the stack layers. The timeline player draws the stack
 * layers through the synchronised layer's overlay, so a change of either one must hand the overlay
 * over again, as setAvplayer() and setSyncLayer() do. stackLayers_ is a list kept beside the tree,
 * and it still takes in new layers while an export has the others.
 */
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/TextLayer.h"

std::shared_ptr<ZQAVVideoPlayer> ZQAVVideoPlayer::create() {
    return std::shared_ptr<ZQAVVideoPlayer>(new ZQAVVideoPlayer());
}

ZQAVVideoPlayer::~ZQAVVideoPlayer() {
    // The player is shared and may outlive this object, so it is parted from the overlay first.
    if (const auto player = avplayer()) player->setOverlay(nullptr);
    if (playerLayer_) {
        playerLayer_->setPlayer(nullptr);
        playerLayer_->removeFromSuperlayer();
        playerLayer_.reset();
    }
    parentLayer_.reset();
    // The base teardown's clearPlayer must still be this class's.
    tearDown();
}

void ZQAVVideoPlayer::postUpdatePlayer() {
    core::NotificationCenter::defaultCenter().post(QStringLiteral("updatePlayer"));
}

// ---- Set-up and layout ----

void ZQAVVideoPlayer::makePlayerLayerIfNeeded() {
    if (playerLayer_) return;
    playerLayer_ = ZQAVPlayerLayer::create();
    // The new layer has to be stored before this call, because showPlayer() does nothing while
    // playerLayer_ is null.
    showPlayer(currentPlayer());
}

void ZQAVVideoPlayer::setPlayParentLayer(const std::shared_ptr<graphics::Layer>& layer) {
    parentLayer_ = layer;
    makePlayerLayerIfNeeded();
    updateShowLayersLayoutWithParentLayer(layer);
}

void ZQAVVideoPlayer::updateShowLayersLayoutWithParentLayer(const std::shared_ptr<graphics::Layer>& layer) {
    if (!layer) return;
    double scale = layer->affineTransform().m11();
    if (!(scale > 0) && !(scale < 0)) scale = 1;  // a collapsed transform lays out at the plain size
    const QRectF parentFrame = layer->frame();
    // The parent's frame includes its transform, so dividing by the scale gives the size in the
    // parent's own coordinates: a 640 x 360 frame at scale 2 gives 320 x 180.
    const QRectF frame(0, 0, parentFrame.width() / scale, parentFrame.height() / scale);
    makePlayerLayerIfNeeded();
    playerLayer_->setFrame(frame);
    syncLayer()->setFrame(frame);
    // The syncLayer() call above makes the layer if there was none, so syncLayer_ is set by now.
    playerLayer_->addSublayer(syncLayer_);
    layer->addSublayer(playerLayer_);
}

void ZQAVVideoPlayer::updateShowLayersWithParentLayerScale(const std::shared_ptr<graphics::Layer>& layer,
                                                           double scale) {
    // The scale comes from the caller here, and zero, negative and NaN values are all refused.
    // Nothing is made or attached to the parent, so the layout must have been done once before.
    if (!layer || !(scale > 0) || !playerLayer_) return;
    const QRectF parentFrame = layer->frame();
    const QRectF frame(0, 0, parentFrame.width() / scale, parentFrame.height() / scale);
    playerLayer_->setFrame(frame);
    syncLayer()->setFrame(frame);
}

void ZQAVVideoPlayer::showPlayer(const std::shared_ptr<media::Player>& player) {
    if (playerLayer_) playerLayer_->setPlayer(player);
}

// ---- Timeline player and item ----

void ZQAVVideoPlayer::setAvplayer(const std::shared_ptr<media::Player>& player) {
    // Read before the base call replaces it, since the old player must stop drawing the stack
    // layers.
    const auto previous = avplayer();
    if (previous && previous != player) previous->setOverlay(nullptr);
    ZQAVPlayer::setAvplayer(player);
    // The stack layers are drawn by the timeline player over its frames.
    if (player) player->setOverlay(syncLayer()->overlay());
    // During a preview the player layer stays on what it shows; the new timeline player is stored
    // all the same.
    if (!isPreViewMode()) showPlayer(player);
}

void ZQAVVideoPlayer::setPlayItem(const std::shared_ptr<media::PlayerItem>& item) {
    ZQAVPlayer::setPlayItem(item);
    if (syncLayer_) syncLayer_->setPlayerItem(item);
}

std::shared_ptr<ZQAVSynchronizedLayer> ZQAVVideoPlayer::syncLayer() {
    if (!syncLayer_) syncLayer_ = ZQAVSynchronizedLayer::create();
    return syncLayer_;
}

void ZQAVVideoPlayer::setSyncLayer(const std::shared_ptr<ZQAVSynchronizedLayer>& layer) {
    syncLayer_ = layer;
    if (const auto player = avplayer()) player->setOverlay(syncLayer_ ? syncLayer_->overlay() : nullptr);
}

media::Time ZQAVVideoPlayer::currentTime() const {
    const auto item = playItem();
    return item ? item->currentTime() : media::Time::zero();
}

QSizeF ZQAVVideoPlayer::naturalSize() const {
    const auto asset = playAsset();
    if (!asset) return {};
    const auto video = asset->tracksWithMediaType(media::MediaType::Video);
    if (video.isEmpty()) return {};
    return QSizeF(video.first().naturalSize());
}

void ZQAVVideoPlayer::setPlayAsset(const std::shared_ptr<const media::Asset>& asset) {
    ZQAVPlayer::setPlayAsset(asset);
    // A fresh synchronised layer for the new item (the stack layers are not carried over).
    setSyncLayer(ZQAVSynchronizedLayer::create());
    // setPlayItem() informs only the synchronised layer present when it runs, so the fresh one is
    // given the item here.
    syncLayer_->setPlayerItem(playItem());
    makePlayerLayerIfNeeded();
    if (const auto parent = parentLayer()) updateShowLayersLayoutWithParentLayer(parent);
}

void ZQAVVideoPlayer::clearPlayer() {
    for (const auto& layer : stackLayers_) {
        layer->setHidden(true);
        layer->removeFromSuperlayer();
    }
    stackLayers_.clear();
    ZQAVPlayer::clearPlayer();
}

// ---- Stack layers ----

void ZQAVVideoPlayer::addSyncEffectLayer(const std::shared_ptr<graphics::Layer>& layer) {
    if (!layer) return;
    stackLayers_.append(layer);
    // While an export holds the layers, a new one joins them in export coordinates, so that the way
    // back brings it to the frame it was given.
    if (effectLayersLent_)
        scaleLayerForExport(layer);
    else
        syncLayer()->addSublayer(layer);
}

void ZQAVVideoPlayer::insertEffectLayer(const std::shared_ptr<graphics::Layer>& layer, unsigned index) {
    if (!layer) return;
    // The list position is clamped: index 9 in a list of 3 inserts at 3, the end.
    stackLayers_.insert(std::min<qsizetype>(index, stackLayers_.size()), layer);
    if (effectLayersLent_)
        scaleLayerForExport(layer);
    else
        syncLayer()->insertSublayer(layer, qsizetype(index));
}

void ZQAVVideoPlayer::removeSyncEffectLayer(const std::shared_ptr<graphics::Layer>& layer) {
    if (!layer) return;
    // This takes the layer out of whichever superlayer holds it, and removeAll() then drops
    // repeated entries as well.
    layer->removeFromSuperlayer();
    stackLayers_.removeAll(layer);
}

void ZQAVVideoPlayer::hideEffectLayer() {
    for (const auto& layer : stackLayers_) {
        const auto content = std::dynamic_pointer_cast<ZQAVContentLayer>(layer);
        // Only a content layer with trackID 1 stays visible; a layer of another class fails the
        // cast and is hidden.
        if (content && content->trackID() == 1) continue;
        layer->setHidden(true);
    }
}

void ZQAVVideoPlayer::showEffectLayer() {
    // No earlier state is remembered, so a listed layer that was hidden before hideEffectLayer()
    // is shown too.
    for (const auto& layer : stackLayers_) layer->setHidden(false);
}

void ZQAVVideoPlayer::reloadEffectLayer() {
    const auto sync = syncLayer();
    for (const auto& sublayer : sync->sublayers()) {
        // Listed text layers come back in the loop below, in list order; a text layer that is not
        // in stackLayers_ stays out.
        if (std::dynamic_pointer_cast<graphics::TextLayer>(sublayer)) sublayer->removeFromSuperlayer();
    }
    for (const auto& layer : stackLayers_) sync->addSublayer(layer);
}
