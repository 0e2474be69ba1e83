// core::WorkerPool — a fixed set of worker threads for independent background work (reading thumbnails and
// waveforms, writing covers, an import's file-by-file worker), with an optional hand-over of each result to
// the main thread. Work items start in submission order but run side by side.
//
// `global()` is the process-wide pool (like a global queue of default priority); an owner may also keep a
// pool of its own. async and waitUntilIdle may be called from any thread (waitUntilIdle not from one of the
// pool's own threads). Destroying a pool drops the work that has not started, waits for the work that is
// running, and drops the main-thread deliveries that have not happened yet, so a delivery never reaches an
// owner that destroyed its pool. A work item may destroy its own pool.
//
// A pool that lives as long as the process (the global one, a static) ends in the same way when the
// application object is destroyed, before any exit handler runs: otherwise its threads would still take
// work while the exit handlers destroy the caches, databases and libraries that the work uses (a static made
// after the pool is destroyed before it). Work queued after that end is dropped. Without an application
// object such a pool ends only when it is destroyed.
#pragma once

#include "platform/core/MainQueue.h"
#include "platform/core/QueueGuard.h"
#include "platform/core/WorkerShutdown.h"

#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

class WorkerPool {
  public:
    // Whether the pool also ends when the application object is destroyed (for pools that live as long as
    // the process), or only when it is destroyed.
    enum class Ending { WithOwner, WithApplication };

    // threadCount < 1: one thread per core (at least two).
    explicit WorkerPool(int threadCount = 0, Ending ending = Ending::WithOwner);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    static WorkerPool& global();

    int threadCount() const { return static_cast<int>(threads_.size()); }

    // Runs `work` on one of the pool's threads.
    void async(std::function<void()> work);

    // Runs `work` on one of the pool's threads, then `deliver` with its result on the main thread — unless
    // the pool is destroyed first or `guard` says the target is gone. `deliver` takes the result by value
    // (no argument when `work` returns void).
    template <class Work, class Deliver>
    void async(Work work, Deliver deliver, QueueGuard guard = {});

    // Blocks until no work is waiting or running (deliveries to the main thread may still be queued).
    // Answers false at once when called from one of the pool's threads, where it would wait for itself.
    bool waitUntilIdle();
    // Answers whether the caller runs on one of this pool's threads.
    bool isWorkerThread() const;

  private:
    struct State;
    static void work(std::shared_ptr<State> state);
    // Present until the pool ends; deliveries hold it weakly.
    std::weak_ptr<const void> aliveToken() const;
    // Drops the waiting work and the deliveries to come, waits for the running work, ends the threads.
    void end();

    std::shared_ptr<State> state_;
    std::vector<std::thread> threads_;
    WorkerShutdown::Registration shutdown_ = 0;  // ends the pool with the application object
};

template <class Work, class Deliver>
void WorkerPool::async(Work work, Deliver deliver, QueueGuard guard) {
    using Result = std::invoke_result_t<Work&>;
    async([work = std::move(work), deliver = std::move(deliver), guard = std::move(guard),
           alive = aliveToken()]() mutable {
        if constexpr (std::is_void_v<Result>) {
            work();
            MainQueue::async(
                [deliver = std::move(deliver), alive]() mutable {
                    if (!alive.expired()) deliver();
                },
                guard);
        } else {
            // Held by a shared pointer so that move-only results can cross to the main thread.
            auto result = std::make_shared<Result>(work());
            MainQueue::async(
                [deliver = std::move(deliver), result, alive]() mutable {
                    if (!alive.expired()) deliver(std::move(*result));
                },
                guard);
        }
    });
}

}  // namespace core
