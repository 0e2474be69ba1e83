// ZQAVPlayer — the engine's player: the base of ZQAVVideoPlayer, which the builder owns (one per engine)
// and everything that plays, pauses, steps or seeks the preview reaches through it.
//
// It holds two platform players: the timeline player (`avplayer`, with its item `playItem`), which plays
// the builder's composition and is replaced by the builder after every structural edit, and the preview
// player (`preViewPlayer`), which plays a library entry while a library preview is shown. `currentPlayer`
// is the one shown, and every transport operation acts on it:
//
//   - play (replays from the start when standing at or past the end), replay, pause, resume, stop, frame
//     steps and exact seeks (zero tolerance), volume;
//   - the edit item: while a clip is edited alone, play, replay and seeks are confined to its place on
//     the timeline (its insertRange, start included, end excluded);
//   - the filing of periodic time-observer tokens: whoever registers an observer on one of the platform
//     players files the token with addTimeObserver(), and the builder unregisters every filed token with
//     removeAllTimeObserver() before it replaces the timeline player;
//   - the base part of the library previews (the mode and the still image), extended by ZQAVVideoPlayer;
//   - a self-contained single-asset path (setPlayFileURL / setPlayAsset / getCurrentImage).
//
// The stack-layer hooks do nothing here; ZQAVVideoPlayer gives them their effect.
//
// Ownership: shared (std::shared_ptr); the builder keeps the one instance. Threads: main thread only,
// including the observer callbacks.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "platform/graphics/Layer.h"

#include "platform/media/Asset.h"
#include "platform/media/AudioMix.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/TimeObserver.h"
#include "platform/media/VideoComposition.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

class ZQAVPlayer : public std::enable_shared_from_this<ZQAVPlayer> {
  public:
    virtual ~ZQAVPlayer();
    ZQAVPlayer(const ZQAVPlayer&) = delete;
    ZQAVPlayer& operator=(const ZQAVPlayer&) = delete;

    // Player selection and state.
    // The preview player in preview mode, else the timeline player; either may be null.
    std::shared_ptr<media::Player> currentPlayer() const;
    // The current player's rate is above 0.
    bool isPlaying() const;
    // Stores a flag that nothing reads.
    void setIsPlaying(bool playing) { isPlayingFlag_ = playing; }
    bool isPreViewMode() const { return isPreViewMode_; }

    // The timeline player and its item.
    virtual std::shared_ptr<media::Player> avplayer() const { return avplayer_; }
    virtual void setAvplayer(const std::shared_ptr<media::Player>& player) { avplayer_ = player; }
    virtual std::shared_ptr<media::PlayerItem> playItem() const { return playItem_; }
    virtual void setPlayItem(const std::shared_ptr<media::PlayerItem>& item) { playItem_ = item; }
    // The preview player; null outside preview mode.
    std::shared_ptr<media::Player> preViewPlayer() const { return preViewPlayer_; }
    void setPreViewPlayer(const std::shared_ptr<media::Player>& player) { preViewPlayer_ = player; }
    // The still picture of the current library preview; null when there is none.
    QImage preViewImage() const { return preViewImage_; }
    void setPreViewImage(const QImage& image) { preViewImage_ = image; }

    // The clip being edited in the preview (held weakly: null once the clip is gone).
    std::shared_ptr<ZQAVBaseItem> editItem() const { return editItem_.lock(); }
    void setEditItem(const std::shared_ptr<ZQAVBaseItem>& item) { editItem_ = item; }

    // Transport, on the current player. Without a current player, or one without an item, nothing happens.
    // Logs "play", then plays on, or replays when the current time is at or past the end (of the edit
    // item's insertRange, else of the item).
    void play();
    // Seeks exactly to the edit item's start (0 without one), then plays.
    void replay();
    void pause();
    // Plays from where the player stands.
    void resume();
    // Pauses (when there is a player), then clearPlayer().
    void stop();
    // Empties the timeline player and forgets `playItem`.
    virtual void clearPlayer();
    // Exact seek. Invalid times are ignored; with an edit item, so is a time outside its insertRange.
    void seekToTime(const media::Time& time);
    // One frame back / forward (the item's frame duration).
    void preStep();
    void nextStep();
    // 0 to 1; only the current player changes.
    void setVolume(double volume);
    // Seeks (whole number of the current time's timescale) and plays. Without an item nothing happens.
    void playAtTime(double value);

    // Time-observer tokens. Null tokens are ignored. Filed in the preview list while in preview mode, else
    // in the timeline list.
    void addTimeObserver(const media::TimeObserver& token);
    // Unregisters the token from the player of the list that holds it and forgets it; a token in neither
    // list changes nothing.
    void removeObserver(const media::TimeObserver& token);
    // Unregisters every filed token (preview list from the preview player, timeline list from the
    // timeline player) and empties both lists. A refusal (the token came from another player, or its
    // player is gone) is ignored: the token is forgotten all the same.
    void removeAllTimeObserver();
    // The filed tokens (for the owner's checks).
    const QList<media::TimeObserver>& preViewTimeObservers() const { return preViewObservers_; }
    const QList<media::TimeObserver>& timelineTimeObservers() const { return timelineObservers_; }

    // Library previews: the base part here (mode, still image, preview state); ZQAVVideoPlayer builds the
    // preview player, switches the player layer and posts "updatePlayer".
    virtual void playWithImageName(const QString& name, bool autoPlay);
    virtual void playWithPreViewSource(const QString& path, bool autoPlay);
    virtual void playWithTransitionType(int64_t type, bool autoPlay);
    virtual void playWithGLFilterType(int64_t type, bool autoPlay);
    // Only in preview mode: leaves it and drops the preview player and the preview state.
    virtual void endPreView();
    // Forgets the preview's GPU handle, handing it to the releaser so it is destroyed once no frame uses it.
    void destroyGLTransition();

    // Stack-layer hooks (nothing here).
    virtual void addSyncEffectLayer(const std::shared_ptr<graphics::Layer>& layer);
    virtual void removeSyncEffectLayer(const std::shared_ptr<graphics::Layer>& layer);
    virtual void insertEffectLayer(const std::shared_ptr<graphics::Layer>& layer, unsigned index);

    // Single-asset path.
    QUrl playFileURL() const { return playFileURL_; }
    void setPlayFileURL(const QUrl& url);
    std::shared_ptr<const media::Asset> playAsset() const { return playAsset_; }
    virtual void setPlayAsset(const std::shared_ptr<const media::Asset>& asset);
    void initPlayerWithAsset(const std::shared_ptr<const media::Asset>& asset);
    std::shared_ptr<media::VideoComposition> videoComposition() const { return videoComposition_; }
    void setVideoComposition(const std::shared_ptr<media::VideoComposition>& composition) {
        videoComposition_ = composition;
    }
    std::shared_ptr<media::AudioMix> audioMix() const { return audioMix_; }
    void setAudioMix(const std::shared_ptr<media::AudioMix>& mix) { audioMix_ = mix; }
    // The frame the timeline player shows now (with its item's time); null when there is none.
    QImage getCurrentImage() const;

  protected:
    ZQAVPlayer() = default;
    // Entering preview mode: the base part shared by the four previews.
    void enterPreViewMode(const QImage& image);
    // Pauses, empties and drops the preview player.
    void dropPreViewPlayer();
    // The still picture of an application image by name; null when there is none.
    static QImage applicationImage(const QString& name);
    // The still picture a media file previews with (artwork, "musicImage", the picture itself, or none).
    static QImage preViewImageForSource(const QString& path);
    // Runs from the destructor of the most derived class, so its clearPlayer() still applies.
    void tearDown();

  private:
    QUrl playFileURL_;
    std::shared_ptr<const media::Asset> playAsset_;
    QList<media::TimeObserver> preViewObservers_;
    QList<media::TimeObserver> timelineObservers_;
    bool isPlayingFlag_ = false;
    bool isPreViewMode_ = false;
    std::shared_ptr<media::Player> avplayer_;
    std::shared_ptr<media::PlayerItem> playItem_;
    std::shared_ptr<media::Player> preViewPlayer_;
    QImage preViewImage_;
    std::weak_ptr<ZQAVBaseItem> editItem_;
    std::shared_ptr<media::VideoComposition> videoComposition_;
    std::shared_ptr<media::AudioMix> audioMix_;
    bool tornDown_ = false;
};
