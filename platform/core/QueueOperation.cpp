/*
 * Holds an operation's cancelled flag and completion block, and passes cancel() on to the queue
 * that took it, if that queue's state still exists.
 */
#include "platform/core/QueueOperation.h"

#include "platform/core/OperationQueue.h"

#include <utility>

namespace core {

std::shared_ptr<QueueOperation> QueueOperation::create(Body body) {
    return std::make_shared<QueueOperation>(Token{}, std::move(body));
}

void QueueOperation::cancel() {
    // Set before the queue is looked up, so an operation cancelled before being added is still
    // skipped by the worker.
    cancelled_.store(true, std::memory_order_release);
    std::shared_ptr<void> queue;
    {
        std::lock_guard lock(mutex_);
        queue = queue_.lock();
    }
    // Outside this operation's lock: the queue takes its own lock first, then ours.
    if (queue) OperationQueue::operationCancelled(queue, *this);
}

void QueueOperation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard lock(mutex_);
    completion_ = std::move(block);
}

std::function<void()> QueueOperation::takeCompletionBlock() {
    std::lock_guard lock(mutex_);
    // Emptying the member means the block is handed out at most once.
    return std::exchange(completion_, nullptr);
}

}  // namespace core
