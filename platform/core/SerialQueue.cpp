/*
 * Feeds a single worker thread from a mutex-protected list of tasks. async() appends and returns,
 * while sync() appends a wrapper and sleeps until it has run. The State is shared with the worker,
 * so it outlives a queue destroyed by its own task.
 */
#include "platform/core/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace core {
namespace {
// The queue whose task the current thread is running, for isCurrent() and inline sync.
thread_local const void* tCurrentQueue = nullptr;
}  // namespace

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
};

SerialQueue::SerialQueue(QString label)
    : label_(std::move(label)), state_(std::make_shared<State>()), thread_(&SerialQueue::work, state_) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        // Changed under the lock so the worker can't miss it between testing its condition and
        // going to sleep.
        state_->stopping = true;
    }
    state_->wakeUp.notify_one();
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();  // the thread holds the state and ends after the remaining tasks
    else
        thread_.join();
}

void SerialQueue::work(std::shared_ptr<State> state) {
    tCurrentQueue = state.get();
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(state->mutex);
            state->wakeUp.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
            // Reached with an empty list only when stopping, so tasks queued before or during the
            // shutdown still run first.
            if (state->tasks.empty()) return;  // stopping and drained
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
        }
        // Runs unlocked, so a task may call async() on its own queue.
        task();
    }
}

void SerialQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
    }
    state_->wakeUp.notify_one();
}

bool SerialQueue::sync(const std::function<void()>& task) {
    // Waiting here would block the only thread able to run the task. Running inline puts it ahead
    // of tasks already queued.
    if (isCurrent()) {
        task();
        return true;
    }
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return false;
        // Capturing locals by reference works because this call doesn't return until done is set.
        state_->tasks.push_back([&] {
            task();
            std::lock_guard doneLock(doneMutex);
            done = true;
            // Notified with doneMutex held: the waiter can't return and destroy these locals until
            // the lock is released.
            doneChanged.notify_one();
        });
    }
    state_->wakeUp.notify_one();
    std::unique_lock doneLock(doneMutex);
    doneChanged.wait(doneLock, [&] { return done; });
    return true;
}

bool SerialQueue::isCurrent() const {
    return tCurrentQueue == state_.get();
}

}  // namespace core
