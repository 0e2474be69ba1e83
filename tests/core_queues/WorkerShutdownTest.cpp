/*
 * Checks the registry of stop functions that stopAll runs: each runs once, a removed one does not
 * run, and remove waits for a stop in progress. The registry is process-wide, so the tests share
 * it, and stopAll runs on a second thread where a test must act or keep time meanwhile.
 */
#include "platform/core/WorkerShutdown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using core::WorkerShutdown;
using namespace std::chrono_literals;

TEST(WorkerShutdown, AWorkerEndingInAStopFunctionMayRemoveAnotherRegistrationThatThenNeverRuns) {
    std::atomic<int> laterRuns{0};
    // Captured by reference, since the first stop is registered before this id exists; it is
    // assigned before stopAll starts.
    WorkerShutdown::Registration later = 0;
    // The first stop joins a thread that, on its way out, destroys an object still registered: the
    // shape of a render thread releasing the last owner of a compositor with a worker of its own.
    WorkerShutdown::add([&] {
        std::thread ending([&] { WorkerShutdown::remove(later); });
        ending.join();
    });
    later = WorkerShutdown::add([&] { ++laterRuns; });

    auto shutdown = std::async(std::launch::async, [] { WorkerShutdown::stopAll(); });
    ASSERT_EQ(shutdown.wait_for(10s), std::future_status::ready) << "the shutdown waited on itself";
    EXPECT_EQ(laterRuns.load(), 0);
}

TEST(WorkerShutdown, RemovingARegistrationWhoseStopRunsWaitsForItsEnd) {
    std::promise<void> started;
    std::atomic<bool> release{false}, finished{false};
    const auto registration = WorkerShutdown::add([&] {
        started.set_value();
        while (!release) std::this_thread::sleep_for(1ms);
        finished = true;
    });
    auto shutdown = std::async(std::launch::async, [] { WorkerShutdown::stopAll(); });
    // Ensures that the removal meets a stop already running, not one still pending.
    started.get_future().wait();
    auto removal = std::async(std::launch::async, [&] {
        WorkerShutdown::remove(registration);
        return finished.load();
    });
    // The stop cannot end while release is false, so a removal that returns within 50 ms did not
    // wait.
    EXPECT_EQ(removal.wait_for(50ms), std::future_status::timeout) << "removed while its stop still ran";
    release = true;
    EXPECT_TRUE(removal.get()) << "the caller could destroy its worker before the stop ended";
    shutdown.get();
}

TEST(WorkerShutdown, EveryStopRunsOnceAndRemovedOnesNever) {
    std::atomic<int> a{0}, b{0};
    WorkerShutdown::add([&] { ++a; });
    const auto removed = WorkerShutdown::add([&] { ++b; });
    WorkerShutdown::remove(removed);
    WorkerShutdown::stopAll();
    // The second call must find nothing left to run, so a stays at 1.
    WorkerShutdown::stopAll();
    EXPECT_EQ(a.load(), 1);
    EXPECT_EQ(b.load(), 0);
}

}  // namespace
