// core::MainQueue — the queue of steps that run on the main thread, inside the Qt event loop of the
// application object: `async` runs a step soon, `after` runs it once a delay has passed. Every step can be
// cancelled by its id and can carry a core::QueueGuard, so that a deferred step whose target (item, project,
// view) is gone does nothing. Steps run one at a time, never nested in a poster's call: steps posted with
// `async` in the order they were posted, delayed steps in the order of their due times (ties in posting
// order).
//
// A process-wide service with static functions only; it needs a QCoreApplication (or subclass) on the
// main thread to run steps — steps posted before one exists wait for it. async, after, cancel and now may
// be called from any thread; setClock only on the main thread. Waking the main thread goes through an
// eventfd watched by the event loop and the queued steps are handed over under a std::mutex, so the hand-
// over is visible to ThreadSanitizer even though Qt itself is not instrumented.
#pragma once

#include "platform/core/QueueGuard.h"

#include <cstdint>
#include <functional>

namespace core {

class VirtualClock;

class MainQueue {
  public:
    // Identifies a posted step; 0 is never used.
    using StepId = std::uint64_t;

    // Runs `step` on the main thread at the next turn of the event loop (also when posted from the main
    // thread: never inline).
    static StepId async(std::function<void()> step, QueueGuard guard = {});
    // Runs `step` on the main thread once `delaySeconds` (negative counts as 0) have passed on the queue's
    // clock — real time, or the installed VirtualClock.
    static StepId after(double delaySeconds, std::function<void()> step, QueueGuard guard = {});
    // Removes a step that has not started; answers whether it was still waiting. A step already running
    // finishes.
    static bool cancel(StepId id);

    // Answers whether the caller runs on the thread of the application object.
    static bool isMainThread();

    // Seconds on the queue's clock (real: a monotonic clock with an arbitrary origin).
    static double now();
    // Installs a virtual clock (nullptr: back to real time). Delayed steps waiting keep their remaining
    // delay on the new clock. Main thread only; the clock must outlive its installation.
    static void setClock(VirtualClock* clock);
    static VirtualClock* clock();

  private:
    friend class VirtualClock;
    static void runVirtualSteps(VirtualClock& clock, double until);
};

}  // namespace core
