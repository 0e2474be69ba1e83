// core::VirtualClock — time for tests that only moves when told to. Installed with
// MainQueue::setClock(&clock), it takes over the main queue's delayed steps (MainQueue::after): they run
// only inside advance(), in the order of their due times, with now() equal to each step's due time while
// it runs, so a test walks through "0.2 s later, 2.0 s later" without waiting. Steps posted with
// MainQueue::async still go through the event loop.
//
// Owned by the test. now() may be read on any thread; advance() and destruction belong to the main thread.
// Destroying an installed clock puts the main queue back on real time.
#pragma once

#include <atomic>

namespace core {

class VirtualClock {
  public:
    VirtualClock() = default;
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    // Seconds since the clock was made (starts at 0).
    double now() const { return now_.load(std::memory_order_acquire); }
    // Moves the time forward by `seconds` (negative counts as 0) and, when this clock is the main queue's,
    // runs every delayed step that falls due up to the new time, including steps that those steps post.
    void advance(double seconds);

  private:
    friend class MainQueue;
    std::atomic<double> now_{0.0};
};

}  // namespace core
