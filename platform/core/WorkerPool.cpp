#include "platform/core/WorkerPool.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace core {
namespace {
thread_local const void* tCurrentPool = nullptr;
}  // namespace

struct WorkerPool::State {
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::condition_variable idle;
    std::deque<std::function<void()>> waiting;
    int running = 0;
    bool stopping = false;
    std::shared_ptr<const void> alive = std::make_shared<int>(0);
};

WorkerPool::WorkerPool(int threadCount, Ending ending) : state_(std::make_shared<State>()) {
    if (threadCount < 1) threadCount = std::max(2, QThread::idealThreadCount());
    threads_.reserve(threadCount);
    for (int i = 0; i < threadCount; ++i) threads_.emplace_back(&WorkerPool::work, state_);
    if (ending == Ending::WithApplication) shutdown_ = WorkerShutdown::add([this] { end(); });
}

WorkerPool::~WorkerPool() {
    if (shutdown_) WorkerShutdown::remove(shutdown_);  // waits while the application's end runs end()
    end();
}

void WorkerPool::end() {
    std::deque<std::function<void()>> dropped;
    std::shared_ptr<const void> alive;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->waiting);
        alive.swap(state_->alive);
    }
    // Released before waiting for the running work, outside the lock: releasing a capture may be what lets
    // a running item finish.
    dropped.clear();
    alive.reset();
    state_->wakeUp.notify_all();
    state_->idle.notify_all();
    for (auto& thread : threads_) {
        if (!thread.joinable()) continue;  // ended before
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();  // a work item destroying its own pool; the thread holds the state
        else
            thread.join();
    }
}

WorkerPool& WorkerPool::global() {
    // Ends with the application object, before the exit handlers destroy what its work uses; destroyed at
    // exit, which ends it in a process without one.
    static WorkerPool pool(0, Ending::WithApplication);
    return pool;
}

std::weak_ptr<const void> WorkerPool::aliveToken() const {
    std::lock_guard lock(state_->mutex);
    return state_->alive;
}

void WorkerPool::work(std::shared_ptr<State> state) {
    tCurrentPool = state.get();
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wakeUp.wait(lock, [&] { return state->stopping || !state->waiting.empty(); });
        if (state->stopping) return;
        std::function<void()> item = std::move(state->waiting.front());
        state->waiting.pop_front();
        ++state->running;
        lock.unlock();
        item();
        item = nullptr;  // captures released before the pool counts the item as done
        lock.lock();
        --state->running;
        if (state->running == 0 && state->waiting.empty()) state->idle.notify_all();
    }
}

void WorkerPool::async(std::function<void()> work) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->waiting.push_back(std::move(work));
    }
    state_->wakeUp.notify_one();
}

bool WorkerPool::waitUntilIdle() {
    if (isWorkerThread()) return false;
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock,
                      [&] { return state_->stopping || (state_->running == 0 && state_->waiting.empty()); });
    return true;
}

bool WorkerPool::isWorkerThread() const {
    return tCurrentPool == state_.get();
}

}  // namespace core
