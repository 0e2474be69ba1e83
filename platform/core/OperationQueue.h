// core::OperationQueue — runs core::QueueOperation objects on threads of its own, at most
// `maxConcurrentOperationCount` at a time, in the order they were added. Operations can be cancelled one by
// one or all together; each one's completion block runs on the main thread.
//
// Owned by the object whose work it runs (a plain member). Every method may be called from any thread
// (waitUntilAllOperationsAreFinished not from one of the queue's operations). Destroying the queue cancels
// every operation, waits for the running ones to return, and drops completion blocks not yet run, so none
// reaches an owner that is gone. An operation may destroy its own queue.
#pragma once

#include "platform/core/QueueOperation.h"

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace core {

class OperationQueue {
  public:
    // maxConcurrentOperationCount < 1: one per core.
    explicit OperationQueue(int maxConcurrentOperationCount = 0);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // Queues an operation; answers false (and changes nothing) when it is null, was already added to a
    // queue, or is finished.
    bool addOperation(const std::shared_ptr<QueueOperation>& operation);
    // Makes an operation of `body`, queues it and answers it.
    std::shared_ptr<QueueOperation> addOperationWithBlock(QueueOperation::Body body);

    void cancelAllOperations();
    // Operations waiting or running.
    int operationCount() const;
    int maxConcurrentOperationCount() const;
    // Values < 1 mean one per core. Raising it starts waiting operations at once.
    void setMaxConcurrentOperationCount(int count);
    // Blocks until no operation waits or runs (completion blocks may still be queued to the main thread).
    // Answers false at once when called from one of the queue's operations.
    bool waitUntilAllOperationsAreFinished();

  private:
    friend class QueueOperation;
    struct State;
    struct Completion;
    static void work(std::shared_ptr<State> state);
    // Marks `operation` finished and hands back its completion block; the queue's lock is held.
    static Completion finishLocked(const std::shared_ptr<const void>& alive, QueueOperation& operation);
    static void operationCancelled(const std::shared_ptr<void>& state, QueueOperation& operation);
    void startThreadsIfNeeded();

    std::shared_ptr<State> state_;
    std::vector<std::thread> threads_;
};

}  // namespace core
