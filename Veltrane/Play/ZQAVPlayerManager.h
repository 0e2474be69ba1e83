// ZQAVPlayerManager — a stand-alone player of one file, or of one asset with a video composition, shown
// in a player layer of its own, with a play status: 0 the item is ready to play, 1 playing, 2 paused,
// 3 stopped. The engine's own playback goes through ZQAVVideoPlayer; this one is kept for callers that
// want a single file played apart from the timeline.
//
// The item's status is checked when a player takes it: ready sets the status to 0 and logs "playerItem is
// ready", anything else logs "load break" (as does a later failure while playing).
//
// Ownership: the one instance (playerManager(), made on first call from any thread). Threads: main
// thread only otherwise.
#pragma once

#include "Veltrane/Play/ZQAVPlayerLayer.h"

#include "platform/core/NotificationCenter.h"
#include "platform/media/Asset.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/VideoComposition.h"

#include <QImage>
#include <QUrl>

#include <cstdint>
#include <memory>

class ZQAVPlayerManager {
  public:
    static ZQAVPlayerManager& playerManager();

    uint64_t playStatus() const { return playStatus_; }
    std::shared_ptr<media::Player> avplayer() const { return avplayer_; }
    std::shared_ptr<media::PlayerItem> playItem() const { return playItem_; }

    // A new item and player for the file; a new player layer showing it.
    std::shared_ptr<ZQAVPlayerLayer> playerWithFileURL(const QUrl& url);
    // A new item of `asset` with a copy of `videoComposition` whose animation tool is removed; a new
    // player; a new player layer showing it with `layer` as its sublayer. The item's status is watched.
    std::shared_ptr<ZQAVPlayerLayer> playerWithAssetWithVideoCompositionWith(
        const std::shared_ptr<const media::Asset>& asset,
        const std::shared_ptr<media::VideoComposition>& videoComposition,
        const std::shared_ptr<graphics::Layer>& layer);

    void play();   // status 1
    void pause();  // status 2
    void stop();   // pauses; status 3

    // Seeks to the whole number `value` in the timescale of the current time (whole seconds when the
    // current time has none), then plays. Nothing without an item.
    void seekToTime(float value);
    // The picture of the asset at that time, upright; null without an item or picture.
    QImage thumbnailImageForTime(double value);
    // Seconds; 0 without an item.
    double currentTime() const;
    double duration() const;

    ZQAVPlayerManager(const ZQAVPlayerManager&) = delete;
    ZQAVPlayerManager& operator=(const ZQAVPlayerManager&) = delete;

  private:
    ZQAVPlayerManager() = default;
    ~ZQAVPlayerManager();
    void replaceItem(const std::shared_ptr<media::PlayerItem>& item, const std::shared_ptr<const media::Asset>& asset,
                     bool observeStatus);
    void stopObservingStatus();
    void statusChanged(media::PlayerItem::Status status);
    media::Time timeWithValue(double value) const;

    uint64_t playStatus_ = 0;
    std::shared_ptr<media::Player> avplayer_;
    std::shared_ptr<media::PlayerItem> playItem_;
    std::shared_ptr<const media::Asset> asset_;
    core::NotificationCenter::ObserverToken failureObserver_ = 0;
};
