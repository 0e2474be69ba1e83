// core::QueueOperation — one unit of work for a core::OperationQueue: a body that runs on one of the
// queue's threads, a cancelled flag the body can watch, and a completion block that runs on the main thread
// once the operation has finished (after its body, or at once when it was cancelled before it started; a
// cancelled operation that had not started never runs its body).
//
// Shared: the queue and whoever wants to cancel or watch it hold it through std::shared_ptr. Every method
// may be called from any thread. An operation belongs to at most one queue, once.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace core {

class OperationQueue;

class QueueOperation {
  public:
    using Body = std::function<void(QueueOperation& operation)>;

    static std::shared_ptr<QueueOperation> create(Body body);

    // Marks the operation cancelled: a waiting one is taken off its queue and never runs; a running one
    // sees isCancelled() and should stop soon.
    void cancel();
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    bool isExecuting() const { return executing_.load(std::memory_order_acquire); }
    bool isFinished() const { return finished_.load(std::memory_order_acquire); }

    // Runs on the main thread after the operation finished, while its queue still exists. Set it before
    // the operation is added.
    void setCompletionBlock(std::function<void()> block);

  private:
    friend class OperationQueue;
    struct Token {};

  public:
    QueueOperation(Token, Body body) : body_(std::move(body)) {}

  private:
    std::function<void()> takeCompletionBlock();

    Body body_;
    std::mutex mutex_;
    std::function<void()> completion_;
    std::weak_ptr<void> queue_;  // the queue's state, once added
    bool added_ = false;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace core
