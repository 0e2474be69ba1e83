// media::Player — plays one PlayerItem: play, pause and rate, the playhead, exact seeks with a
// completion, frame steps, volume, replacing the item, status, periodic time observers, and the frames
// for display.
//
// Clock: while the player plays, its time is the sound its AudioOutput has played (audio is the master
// clock). The sink is chosen by AudioOutput::create (VT_AUDIO_SINK=silent forces the silent sink, whose
// clock is core::MainQueue::now(), so a test with a core::VirtualClock moves playback exactly with it).
// Rates other than 1 play silence at the sink's pace times the rate. A device lost while playing
// (AudioOutput::isLost) is replaced by a silent sink at the next tick: playback goes on, without sound, from
// where the device stopped.
//
// Frames: a worker thread renders the frames of the playhead and a few ahead (PlayerFrameRenderer)
// through the item's CompositionReader — the same path as the export — with the overlay (the layer tree,
// through the AnimationTool interface) drawn over each at its time, fitted resize-aspect into the
// display size. Each frame shown is handed to the frame handler and kept as currentFrame(). A frame not
// ready when its time has passed is dropped, never waited for. Composed frames are never reused: every
// seek (even by 3/600 s), item change, display size or overlay change composes anew.
//
// Seeks are exact (zero tolerance): the completion runs with true once the frame of the new time is
// shown (at once for an item without pictures), with false when a later seek or a new item overtakes it
// or the time is refused (not a number, no playable item). Times outside [0, duration] are clamped.
//
// Observers: blocks run on the main thread each time the playhead crosses a multiple of their interval
// during playback, and when time jumps (a seek completes, the item is replaced) or playback starts or
// stops. A token belongs to the player that issued it. Reaching the end pauses and posts
// PlayerItem::didPlayToEndTimeNotification() once.
//
// Owned through std::shared_ptr (create); main thread only, including its destruction. Any number of
// players may exist at once; each has its own sink and workers.
//
//   auto player = media::Player::create(media::PlayerItem::create(composition, videoComposition, mix));
//   player->setFrameHandler([view](const media::PlayerFrame& frame) { view->show(frame.image); });
//   auto token = player->addPeriodicTimeObserverForInterval(media::Time::make(1, 8), onTime);
//   player->seekToTime(media::Time::make(90, 600), [](bool finished) { ... });
//   player->play();
#pragma once

#include "platform/core/Error.h"
#include "platform/core/MainQueue.h"
#include "platform/media/AnimationTool.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/PlayerFrame.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/TimeObserver.h"

#include <QSize>

#include <functional>
#include <memory>
#include <vector>

namespace media {

class PlayerAudioFeed;
class PlayerFrameRenderer;

class Player : public std::enable_shared_from_this<Player> {
  public:
    enum class Status { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

    // `item` may be null (set one later); an item that another player holds is not taken.
    static std::shared_ptr<Player> create(const std::shared_ptr<PlayerItem>& item = nullptr,
                                          AudioOutputKind audioOutput = AudioOutputKind::Automatic);
    // Plays through `audioOutput` (a sink of the caller's own, as tests use); null chooses automatically.
    static std::shared_ptr<Player> create(const std::shared_ptr<PlayerItem>& item,
                                          std::unique_ptr<AudioOutput> audioOutput);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Item and status.
    const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }
    // Plays `item` from its own current time, at the present rate. False (nothing changes) when another
    // player holds it. Null empties the player.
    bool replaceCurrentItemWithPlayerItem(const std::shared_ptr<PlayerItem>& item);
    // Unknown without an item; otherwise the item's (Failed with the item's error).
    Status status() const;
    core::Error error() const;

    // Transport.
    void play() { setRate(1.0); }
    void pause() { setRate(0.0); }
    double rate() const { return rate_; }
    // 0 pauses; a negative or non-numeric rate is refused. Without a ready item the rate stays 0.
    void setRate(double rate);
    Time currentTime() const;
    void seekToTime(const Time& time, std::function<void(bool finished)> completion = {});
    // 0 to 1 (clamped).
    double volume() const { return volume_; }
    void setVolume(double volume);

    // Observers. Null (nothing registered) when `interval` is not positive.
    TimeObserver addPeriodicTimeObserverForInterval(const Time& interval,
                                                    std::function<void(const Time&)> block);
    // False for a token that this player did not issue or has already removed.
    bool removeTimeObserver(const TimeObserver& token);

    // Display.
    // The host's size in pixels; empty (the default) shows frames at the item's render size.
    void setDisplaySize(const QSize& size);
    QSize displaySize() const { return displaySize_; }
    // Drawn over every frame at the frame's time (the layer tree of the preview); may be null.
    void setOverlay(std::shared_ptr<AnimationTool> overlay);
    // Called on the main thread with each frame shown.
    void setFrameHandler(std::function<void(const PlayerFrame&)> handler) {
        frameHandler_ = std::move(handler);
    }
    // The frame shown last; null before the first.
    const PlayerFrame& currentFrame() const { return currentFrame_; }

    // "silent" or "device": the sink the player chose.
    QString audioOutputKind() const;

  private:
    friend class PlayerItem;
    Player() = default;
    void stepItem(PlayerItem& item, int count);

    bool isReady() const;
    bool isRunning() const { return running_; }
    Time clockTime() const;
    void startClock();
    void stopClock();
    // Goes on by a silent sink when the sink has lost its device.
    void replaceLostAudioOutput();
    void restartFrames(const Time& first, bool playing);
    bool showsTime(const Time& time) const;
    void scheduleTick(double delaySeconds);
    void scheduleNextTick(const Time& now);
    void cancelTick();
    void tick();
    void framesRendered();
    void presentDue(double seconds);
    void present(const PlayerFrame& frame);
    void completeSeek();
    void finishSeeks(bool finished);
    void reachEnd();
    void itemFailed(const core::Error& error);
    void postTimeJump();
    int64_t sampleFrameOf(const Time& time) const;

    std::shared_ptr<PlayerItem> item_;
    std::unique_ptr<AudioOutput> audio_;
    std::shared_ptr<PlayerAudioFeed> feed_;
    std::unique_ptr<PlayerFrameRenderer> renderer_;
    PeriodicTimeObservers observers_;

    double rate_ = 0;
    double volume_ = 1;
    bool running_ = false;      // the clock runs (rate > 0 with a ready item, not at the end)
    Time time_ = Time::zero();  // the playhead while stopped; where the clock started while running
    int64_t anchorMicroseconds_ = 0;
    uint64_t transport_ = 0;  // moves on with every change of the transport, so a tick can tell

    uint64_t frameGeneration_ = 0;  // the renderer's generation being shown
    bool deferredStart_ = false;    // the item's first frame is still to be asked for
    bool seekPending_ = false;      // the next frame shown completes the seek
    std::vector<std::function<void(bool)>> seekCompletions_;
    bool frameIsCurrent_ = false;  // currentFrame_ was made with the present item, size and overlay
    PlayerFrame currentFrame_;
    std::function<void(const PlayerFrame&)> frameHandler_;
    QSize displaySize_;
    std::shared_ptr<AnimationTool> overlay_;
    core::MainQueue::StepId tickId_ = 0;
};

}  // namespace media
