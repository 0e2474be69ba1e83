// media::TimeObserverToken and media::PeriodicTimeObservers — a player's periodic time observers. A token
// is what Player::addPeriodicTimeObserverForInterval answers; it names one observer of the player that
// issued it, and only that player removes it. PeriodicTimeObservers is the player's list: it calls each
// block when the playhead crosses a multiple of its interval during playback, and every block when time
// jumps (a seek, a new item) or playback starts or stops.
//
// Tokens are plain values to hold and compare on any thread. PeriodicTimeObservers belongs to its
// player's main thread; blocks run there, and may add or remove observers (also themselves) while called.
#pragma once

#include "platform/media/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace media {

class TimeObserverToken {
  public:
    TimeObserverToken(const void* owner, uint64_t id) : owner_(owner), id_(id) {}
    // The list (player) that issued it; compared only, never dereferenced.
    const void* owner() const { return owner_; }
    uint64_t id() const { return id_; }

  private:
    const void* owner_;
    uint64_t id_;
};
using TimeObserver = std::shared_ptr<const TimeObserverToken>;

class PeriodicTimeObservers {
  public:
    using Block = std::function<void(const Time&)>;

    // Null when `interval` is not a positive number or `block` is empty.
    TimeObserver add(const Time& interval, Block block);
    // False for a token this list did not issue or has removed already.
    bool remove(const TimeObserver& token);
    void clear();
    bool isEmpty() const { return entries_.empty(); }

    // Playback moved on to `time`: calls each observer whose interval has a multiple in (last, time].
    void playheadMoved(const Time& time);
    // Time jumped, or playback started or stopped: calls every observer with `time`.
    void timeJumped(const Time& time);
    // The earliest multiple of any interval after `seconds`; +inf without observers.
    double nextBoundaryAfter(double seconds) const;

  private:
    struct Entry {
        TimeObserver token;
        double interval;
        std::shared_ptr<Block> block;
        int64_t lastIndex;
    };
    static int64_t indexAt(double seconds, double interval);
    void call(const std::vector<std::pair<TimeObserver, std::shared_ptr<Block>>>& due, const Time& time);

    std::vector<Entry> entries_;
};

}  // namespace media
