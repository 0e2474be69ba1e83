/*
 * Runs queued operations on lazily started worker threads that share one State with the queue
 * object. An operation moves from waiting to running to finished under the State's mutex, while
 * bodies run, captures are released and completion blocks are posted outside it. Cancelling takes
 * a waiting operation straight to finished but only flags a running one. Where both locks are
 * needed, the queue's is taken before the operation's.
 */
#include "platform/core/OperationQueue.h"

#include "platform/core/MainQueue.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace core {
namespace {
// Set once by each worker to its State's address, so waitUntilAllOperationsAreFinished() can
// recognise a call made from one of its own operations.
thread_local const void* tCurrentOperationQueue = nullptr;

// A count of 3 stays 3; 0 or a negative count becomes the ideal thread count, with 1 as the floor
// so that the queue can always make progress.
int resolvedCount(int count) {
    return count >= 1 ? count : std::max(1, QThread::idealThreadCount());
}

}  // namespace

// A completion block on its way to the main thread; posted once the queue's lock is released.
struct OperationQueue::Completion {
    std::function<void()> block;
    // Expires when the destructor resets State::alive, which is how a block still queued to the
    // main thread gets dropped.
    std::weak_ptr<const void> queueAlive;

    void post() {
        if (block) MainQueue::async(std::move(block), QueueGuard(queueAlive));
    }
};

// Held by the queue and by every worker, so a detached worker can still use it after the queue
// object is gone. The mutex guards all fields.
struct OperationQueue::State {
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::condition_variable idle;
    std::deque<std::shared_ptr<QueueOperation>> waiting;
    std::vector<std::shared_ptr<QueueOperation>> running;
    int maxConcurrent = 1;
    bool stopping = false;
    // Present while the queue lives; completion blocks hold it weakly.
    std::shared_ptr<const void> alive = std::make_shared<int>(0);

    bool isIdle() const { return waiting.empty() && running.empty(); }
};

OperationQueue::OperationQueue(int maxConcurrentOperationCount) : state_(std::make_shared<State>()) {
    state_->maxConcurrent = resolvedCount(maxConcurrentOperationCount);
}

OperationQueue::~OperationQueue() {
    std::deque<std::shared_ptr<QueueOperation>> dropped;  // released outside the lock
    std::vector<std::function<void()>> droppedCompletions;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        // Reset under the lock, so a running operation that finishes later gets a completion whose
        // guard has already expired.
        state_->alive.reset();
        for (auto& operation : state_->waiting) {
            operation->cancelled_.store(true, std::memory_order_release);
            operation->finished_.store(true, std::memory_order_release);
            // Collected rather than destroyed here, because releasing captures can run foreign
            // destructors that may call back into this queue and need the lock.
            droppedCompletions.push_back(operation->takeCompletionBlock());
        }
        dropped.swap(state_->waiting);
        for (auto& operation : state_->running) operation->cancelled_.store(true, std::memory_order_release);
    }
    // Released before waiting for the running operations, outside the lock: releasing a capture may be
    // what lets a running operation finish.
    for (auto& operation : dropped) operation->body_ = nullptr;
    dropped.clear();
    droppedCompletions.clear();
    state_->wakeUp.notify_all();
    state_->idle.notify_all();
    for (auto& thread : threads_) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();  // an operation destroying its own queue; the thread holds the state
        else
            thread.join();
    }
}

OperationQueue::Completion OperationQueue::finishLocked(const std::shared_ptr<const void>& alive,
                                                        QueueOperation& operation) {
    // Cleared before finished_ is set, so a thread that sees isFinished() then reads isExecuting()
    // as false.
    operation.executing_.store(false, std::memory_order_release);
    operation.finished_.store(true, std::memory_order_release);
    return Completion{operation.takeCompletionBlock(), alive};
}

void OperationQueue::work(std::shared_ptr<State> state) {
    tCurrentOperationQueue = state.get();
    std::unique_lock lock(state->mutex);
    for (;;) {
        // With a limit of 2 and two running, workers sleep even if three wait; when one finishes,
        // 1 < 2 lets the next start. After the limit drops from 4 to 2 with four running, nothing
        // new starts until only one is left.
        state->wakeUp.wait(lock, [&] {
            return state->stopping ||
                   (!state->waiting.empty() && int(state->running.size()) < state->maxConcurrent);
        });
        if (state->stopping) return;
        std::shared_ptr<QueueOperation> operation = std::move(state->waiting.front());
        state->waiting.pop_front();
        if (operation->isCancelled()) {
            // Cancelled between its flag being set and its removal from the waiting list.
            Completion completion = finishLocked(state->alive, *operation);
            if (state->isIdle()) state->idle.notify_all();
            lock.unlock();
            operation->body_ = nullptr;  // never runs; taken off the queue, so no other thread has it
            completion.post();
            lock.lock();
            continue;
        }
        // Done under the same lock that took it off the waiting list, so operationCount() and
        // isIdle() never miss an operation between the two lists.
        state->running.push_back(operation);
        operation->executing_.store(true, std::memory_order_release);
        lock.unlock();

        // Runs unlocked, so the body may add or cancel operations on this queue. The local
        // shared_ptr keeps the operation alive meanwhile.
        operation->body_(*operation);
        operation->body_ = nullptr;  // only this thread touches the body; drop its captures now

        lock.lock();
        state->running.erase(std::find(state->running.begin(), state->running.end(), operation));
        Completion completion = finishLocked(state->alive, *operation);
        if (state->isIdle()) state->idle.notify_all();
        state->wakeUp.notify_one();  // a slot is free
        lock.unlock();
        completion.post();
        // Drops the completion and the operation reference before relocking, so destructors they
        // trigger don't run under the queue's lock.
        completion = {};
        operation.reset();
        lock.lock();
    }
}

// One running and one waiting under a limit of 4 give two threads. Threads are not retired when
// the limit drops; the surplus ones just sleep.
void OperationQueue::startThreadsIfNeeded() {
    // Called with the state's lock held. Threads start lazily, never more than the concurrency allows.
    const std::size_t wanted =
        std::min<std::size_t>(state_->maxConcurrent, state_->running.size() + state_->waiting.size());
    while (threads_.size() < wanted) threads_.emplace_back(&OperationQueue::work, state_);
}

bool OperationQueue::addOperation(const std::shared_ptr<QueueOperation>& operation) {
    if (!operation) return false;
    {
        // Released before the queue's lock is taken, because finishLocked() takes the two in the
        // opposite order. Setting added_ here lets just one of several racing calls succeed.
        std::lock_guard lock(operation->mutex_);
        if (operation->added_ || operation->isFinished()) return false;
        operation->added_ = true;
        // Set before the operation is listed: a cancel() in between finds the queue but no waiting
        // entry, and the worker later sees the flag and skips the body.
        operation->queue_ = std::static_pointer_cast<void>(state_);
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->waiting.push_back(operation);
        startThreadsIfNeeded();
    }
    state_->wakeUp.notify_one();
    return true;
}

// The operation may have run before the caller gets it back, so a completion block set on the
// result can come too late. Use create(), setCompletionBlock() and addOperation() when one is
// needed.
std::shared_ptr<QueueOperation> OperationQueue::addOperationWithBlock(QueueOperation::Body body) {
    auto operation = QueueOperation::create(std::move(body));
    addOperation(operation);
    return operation;
}

void OperationQueue::operationCancelled(const std::shared_ptr<void>& opaque, QueueOperation& operation) {
    State& state = *static_cast<State*>(opaque.get());
    std::shared_ptr<QueueOperation> removed;
    Completion completion;
    {
        std::lock_guard lock(state.mutex);
        auto it = std::find_if(state.waiting.begin(), state.waiting.end(),
                               [&](const auto& waiting) { return waiting.get() == &operation; });
        if (it == state.waiting.end()) return;  // running or finished: the body watches isCancelled()
        // Keeps the operation alive past the erase, so its body can be cleared after the lock is
        // released.
        removed = std::move(*it);
        state.waiting.erase(it);
        completion = finishLocked(state.alive, operation);
        if (state.isIdle()) state.idle.notify_all();
    }
    removed->body_ = nullptr;  // never runs; taken off the queue, so no other thread has it
    completion.post();
}

// Waiting operations finish here without running, and their completions are posted in queue order
// after unlocking. Running ones only get the flag and stay counted until their bodies return.
void OperationQueue::cancelAllOperations() {
    std::deque<std::shared_ptr<QueueOperation>> removed;
    std::vector<Completion> completions;
    {
        std::lock_guard lock(state_->mutex);
        for (auto& operation : state_->waiting) {
            operation->cancelled_.store(true, std::memory_order_release);
            completions.push_back(finishLocked(state_->alive, *operation));
        }
        removed.swap(state_->waiting);
        for (auto& operation : state_->running) operation->cancelled_.store(true, std::memory_order_release);
        if (state_->isIdle()) state_->idle.notify_all();
    }
    for (auto& operation : removed) operation->body_ = nullptr;
    for (auto& completion : completions) completion.post();
}

int OperationQueue::operationCount() const {
    std::lock_guard lock(state_->mutex);
    return int(state_->waiting.size() + state_->running.size());
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->maxConcurrent;
}

// Raising the limit may open several slots at once, hence notify_all. Lowering it doesn't
// interrupt running operations.
void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(state_->mutex);
        state_->maxConcurrent = resolvedCount(count);
        startThreadsIfNeeded();
    }
    state_->wakeUp.notify_all();
}

bool OperationQueue::waitUntilAllOperationsAreFinished() {
    // The calling operation is itself in the running list, so waiting here would never end.
    if (tCurrentOperationQueue == state_.get()) return false;
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return state_->stopping || state_->isIdle(); });
    return true;
}

}  // namespace core
