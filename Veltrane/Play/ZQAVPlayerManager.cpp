/*
 * Plays one item at a time and hands each new player to the caller inside a fresh player layer.
 * Both ways of loading go through replaceItem(), which swaps item, asset and player together, so
 * it must run before the layer is given avplayer_. Seeking and thumbnails share timeWithValue(),
 * which reads a bare number in the timescale of the player's current time.
 */
#include "Veltrane/Play/ZQAVPlayerManager.h"

#include "Veltrane/Play/ZQAVAssetComposition.h"

#include "platform/core/SystemLog.h"
#include "platform/media/ImageGenerator.h"

#include <cmath>

ZQAVPlayerManager& ZQAVPlayerManager::playerManager() {
    static ZQAVPlayerManager* instance = new ZQAVPlayerManager();  // never destroyed; thread-safe first call
    return *instance;
}

ZQAVPlayerManager::~ZQAVPlayerManager() {
    stopObservingStatus();
}

// A token of 0 means that no observer is registered, so a repeated call does nothing.
void ZQAVPlayerManager::stopObservingStatus() {
    if (failureObserver_) core::NotificationCenter::defaultCenter().removeObserver(failureObserver_);
    failureObserver_ = 0;
}

// A status other than ready is only logged; playStatus_ keeps its earlier value.
void ZQAVPlayerManager::statusChanged(media::PlayerItem::Status status) {
    if (status == media::PlayerItem::Status::ReadyToPlay) {
        playStatus_ = 0;
        core::SystemLog::info(QStringLiteral("playerItem is ready"));
    } else {
        core::SystemLog::info(QStringLiteral("load break"));
    }
}

void ZQAVPlayerManager::replaceItem(const std::shared_ptr<media::PlayerItem>& item,
                                    const std::shared_ptr<const media::Asset>& asset, bool observeStatus) {
    // The watch of the item being replaced ends before it goes.
    stopObservingStatus();
    // A layer handed out earlier still holds the old player, so the item is taken from that player
    // explicitly; letting go of avplayer_ alone would leave it there.
    if (avplayer_) avplayer_->replaceCurrentItemWithPlayerItem(nullptr);
    playItem_ = item;
    asset_ = asset;
    avplayer_ = media::Player::create(item);
    if (!observeStatus) return;
    // The player has checked the item now; a later failure while playing is posted.
    statusChanged(item->status());
    // The handler holds the item weakly so that the registration does not keep it alive. The raw
    // `this` relies on stopObservingStatus() running in the destructor.
    std::weak_ptr<media::PlayerItem> watched = item;
    failureObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        media::PlayerItem::failedToPlayToEndTimeNotification(), [this, watched](const core::Notification& note) {
            const auto item = watched.lock();
            // The registration names no object, so failures of other items can arrive here too;
            // this comparison drops them.
            if (item && note.object.value<std::shared_ptr<media::PlayerItem>>() == item)
                statusChanged(media::PlayerItem::Status::Failed);
        });
}

std::shared_ptr<ZQAVPlayerLayer> ZQAVPlayerManager::playerWithFileURL(const QUrl& url) {
    const auto asset = media::Asset::forUrl(url);
    replaceItem(media::PlayerItem::create(asset), asset, false);
    auto layer = ZQAVPlayerLayer::create();
    layer->setPlayer(avplayer_);
    return layer;
}

std::shared_ptr<ZQAVPlayerLayer> ZQAVPlayerManager::playerWithAssetWithVideoCompositionWith(
    const std::shared_ptr<const media::Asset>& asset,
    const std::shared_ptr<media::VideoComposition>& videoComposition,
    const std::shared_ptr<graphics::Layer>& layer) {
    std::shared_ptr<media::VideoComposition> played;
    if (videoComposition) {
        videoComposition->setAnimationTool(nullptr);
        played = videoComposition;
    }
    replaceItem(ZQAVAssetComposition::playerItem(asset, played, nullptr), asset, true);
    auto playerLayer = ZQAVPlayerLayer::create();
    playerLayer->setPlayer(avplayer_);
    if (layer) playerLayer->addSublayer(layer);
    return playerLayer;
}

void ZQAVPlayerManager::play() {
    if (avplayer_) avplayer_->play();
    playStatus_ = 1;
}

void ZQAVPlayerManager::pause() {
    if (avplayer_) avplayer_->pause();
    playStatus_ = 2;
}

void ZQAVPlayerManager::stop() {
    if (avplayer_) avplayer_->pause();
    playStatus_ = 3;
}

media::Time ZQAVPlayerManager::timeWithValue(double value) const {
    const media::Time now = avplayer_ ? avplayer_->currentTime() : media::Time::zero();
    return media::Time::make(int64_t(std::trunc(value)), now.timescale > 0 ? now.timescale : 1);
}

void ZQAVPlayerManager::seekToTime(float value) {
    if (!avplayer_ || !avplayer_->currentItem() || !std::isfinite(value)) return;
    avplayer_->seekToTime(timeWithValue(value));
    avplayer_->play();
}

QImage ZQAVPlayerManager::thumbnailImageForTime(double value) {
    if (!playItem_ || !asset_ || !std::isfinite(value)) return {};
    media::ImageGenerator generator(asset_);
    return generator.imageAtTime(timeWithValue(value)).image;
}

double ZQAVPlayerManager::currentTime() const {
    return playItem_ ? playItem_->currentTime().seconds() : 0.0;
}

double ZQAVPlayerManager::duration() const {
    return playItem_ ? playItem_->duration().seconds() : 0.0;
}
