// media::PlayerFrameRenderer — the player's render-ahead: one worker thread that asks the item's
// CompositionReader for the frames the player is about to show, draws the player's overlay over each at
// its time and fits it into the display size. Paused, it renders the one frame of the playhead; playing,
// it renders the frames of the frame grid after it, up to kAhead frames ahead while they take no more than
// kAheadBytes (never fewer than kMinAhead), and passes over frames that the playhead has already left
// behind (late frames are dropped, the clock never waits for them). The deeper the queue, the longer a
// stall of the machine or of one costly frame it rides out without a drop.
//
// Composed frames are never kept beyond what is queued: restart() drops them all, so a seek or a new
// item always composes anew (decoded source frames stay with the reader's decoders).
//
// Owned by one Player. restart, stop, setPlayhead and takeLatest may be called from any thread (the
// player calls them on the main thread); `notify` runs on the render thread after each frame is queued.
#pragma once

#include "platform/core/Error.h"
#include "platform/media/AnimationTool.h"
#include "platform/media/CompositionReader.h"
#include "platform/media/PlayerFrame.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/WorkerShutdown.h"

namespace media {

class PlayerFrameRenderer {
  public:
    static constexpr int kAhead = 15;
    static constexpr int kMinAhead = 6;
    static constexpr qsizetype kAheadBytes = 16 * 1024 * 1024;
    // How many frames of `frameBytes` each are rendered ahead while playing.
    static int aheadFor(qsizetype frameBytes);

    struct Plan {
        std::shared_ptr<CompositionReader> reader;  // null: nothing to render
        Time duration = Time::zero();               // frames at or past it show the last instant before it
        Time frameDuration = Time::make(1, 30);     // the spacing of the frames rendered ahead
        QSize displaySize;                          // empty: the reader's render size
        std::shared_ptr<AnimationTool> overlay;     // drawn over every frame at its time; may be null
        Time first = Time::zero();                  // rendered exactly, first
        bool playing = false;                       // then the grid frames after it, while playing
    };
    struct Rendered {
        PlayerFrame frame;  // null when `error` is set
        core::Error error;
        uint64_t generation = 0;
    };

    explicit PlayerFrameRenderer(std::function<void()> notify);
    ~PlayerFrameRenderer();
    PlayerFrameRenderer(const PlayerFrameRenderer&) = delete;
    PlayerFrameRenderer& operator=(const PlayerFrameRenderer&) = delete;

    // Drops every queued frame and starts on `plan`; answers the generation its frames will carry.
    uint64_t restart(Plan plan);
    // Drops every queued frame and renders nothing more until the next restart.
    void stop();
    // Where the playhead is (seconds): grid frames that end before it are not rendered any more.
    void setPlayhead(double seconds);
    // The latest queued frame of `generation` whose time is at or before `seconds`, taken off the queue
    // together with the earlier ones (counted in `passedOver`). Nullopt when none is due yet.
    std::optional<Rendered> takeLatest(uint64_t generation, double seconds, int* passedOver = nullptr);

    // The grid time after `time` and the grid time at or before it.
    static Time gridTimeAfter(const Time& time, const Time& frameDuration);
    static Time gridTimeAtOrBefore(const Time& time, const Time& frameDuration);

  private:
    void run();
    void halt();  // ends and joins the worker thread; harmless when it has ended
    bool hasWork() const;
    static Rendered render(const Plan& plan, const Time& time);

    std::function<void()> notify_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Plan plan_;
    uint64_t generation_ = 0;
    std::optional<Time> next_;
    double playhead_ = 0;
    std::deque<Rendered> queue_;
    int ahead_ = kMinAhead;  // frames rendered ahead, from the size of the last frame rendered
    bool stopping_ = false;
    std::thread thread_;
    core::WorkerShutdown::Registration shutdown_ = 0;
};

}  // namespace media
