// Helpers for the queue tests: a gate that worker threads wait at until the test opens it, and a way to
// let every main-queue step posted so far run.
#pragma once

#include "TestSupport.h"
#include "platform/core/MainQueue.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace queuetest {

// Generous bound for waits that should end almost at once; only a broken queue reaches it.
constexpr auto kPatience = std::chrono::seconds(20);
constexpr int kPatienceMs = 20000;

class Gate {
  public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Answers whether the gate opened in time.
    bool wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return open_; });
    }
    bool isOpen() {
        std::lock_guard lock(mutex_);
        return open_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Calls a function when destroyed: lets a test see when a queue drops a captured task.
struct OnDestroy {
    explicit OnDestroy(std::function<void()> call) : call(std::move(call)) {}
    OnDestroy(const OnDestroy&) = delete;
    OnDestroy& operator=(const OnDestroy&) = delete;
    ~OnDestroy() { call(); }
    std::function<void()> call;
};

// Posts a marker step and runs the event loop until it ran, so that every step posted before it (from this
// thread, or from threads that finished posting) has run too.
inline bool drainMainQueue() {
    auto ran = std::make_shared<bool>(false);
    core::MainQueue::async([ran] { *ran = true; });
    return testsupport::waitUntil([ran] { return *ran; }, kPatienceMs);
}

}  // namespace queuetest
