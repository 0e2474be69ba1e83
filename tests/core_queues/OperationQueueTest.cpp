/*
 * Drives operation queues from the test thread and checks what operations report while they wait,
 * run, get cancelled and finish. Bodies run on worker threads and store their results in atomics;
 * completion blocks arrive on the main thread, so they write plain variables. Waiting for the
 * queue and waiting for completions are therefore separate steps, the second one through
 * waitUntil. Gates pin an operation at a known point, so that a cancel, a queue's destruction or a
 * delete meets it in the intended state.
 */
#include "platform/core/OperationQueue.h"

#include "platform/core/MainQueue.h"

#include "QueueTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using core::MainQueue;
using core::OperationQueue;
using core::QueueOperation;

namespace {

// Waits, on the worker, until the operation is cancelled; answers whether it saw the cancel in time.
bool waitForCancel(const QueueOperation& operation, queuetest::Gate* started = nullptr) {
    // Opened from inside the body, so a test that has waited on this gate knows the operation is
    // running, not merely queued.
    if (started) started->open();
    // Without a deadline, a cancel that never arrives would keep the body, and so the test's wait
    // for the queue, going forever. Instead the answer is false and the test fails on its flag.
    const auto deadline = std::chrono::steady_clock::now() + queuetest::kPatience;
    while (!operation.isCancelled()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

TEST(OperationQueue, RunsEveryOperationWithinTheConcurrencyLimitAndCompletesOnTheMainThread) {
    OperationQueue queue(2);
    EXPECT_EQ(queue.maxConcurrentOperationCount(), 2);
    std::atomic<int> inside{0}, mostInside{0}, ran{0};
    int completions = 0;
    bool allOnMain = true;
    std::vector<std::shared_ptr<QueueOperation>> operations;
    for (int i = 0; i < 12; ++i) {
        auto operation = QueueOperation::create([&](QueueOperation& self) {
            EXPECT_TRUE(self.isExecuting());
            const int now = ++inside;
            // Raises mostInside to now unless another worker already stored as much. With now 2
            // and seen 1 the exchange stores 2; if another worker stored 2 first, the failed
            // exchange reloads seen as 2 and the loop ends.
            for (int seen = mostInside; now > seen && !mostInside.compare_exchange_weak(seen, now);) {
            }
            // Lets another worker enter while this one is still counted, which gives a breach of
            // the limit a chance to show.
            std::this_thread::yield();
            --inside;
            ++ran;
        });
        // The block takes a raw pointer because a shared one would make the operation own itself
        // through its own block. The operations vector keeps the pointer valid until the test
        // ends.
        operation->setCompletionBlock([&, raw = operation.get()] {
            allOnMain = allOnMain && MainQueue::isMainThread() && raw->isFinished() && !raw->isExecuting();
            ++completions;
        });
        EXPECT_TRUE(queue.addOperation(operation));
        operations.push_back(operation);
    }
    EXPECT_TRUE(queue.waitUntilAllOperationsAreFinished());
    EXPECT_EQ(queue.operationCount(), 0);
    EXPECT_EQ(ran.load(), 12);
    // An upper bound only: a run in which the operations never overlapped would pass too.
    EXPECT_LE(mostInside.load(), 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return completions == 12; }, queuetest::kPatienceMs));
    EXPECT_TRUE(allOnMain);
    for (const auto& operation : operations) EXPECT_FALSE(operation->isCancelled());
}

TEST(OperationQueue, AWaitingOperationCancelledNeverRunsButCompletes) {
    OperationQueue queue(1);
    queuetest::Gate started, release;
    std::atomic<bool> secondRan{false};
    bool secondCompleted = false, secondCancelledInCompletion = false;
    // Takes the only slot and keeps it until release opens, so the second operation cannot start
    // before it is cancelled.
    auto first = queue.addOperationWithBlock([&](QueueOperation&) {
        started.open();
        EXPECT_TRUE(release.wait());
    });
    auto second = QueueOperation::create([&](QueueOperation&) { secondRan = true; });
    second->setCompletionBlock([&] {
        secondCompleted = true;
        secondCancelledInCompletion = second->isCancelled();
    });
    ASSERT_TRUE(queue.addOperation(second));
    ASSERT_TRUE(started.wait());
    // One running and one waiting operation. The cancel below takes the waiting one out of the
    // count at once, leaving 1 while the first still holds its slot.
    EXPECT_EQ(queue.operationCount(), 2);
    // Must come before release opens; the other way round the second operation could start and
    // run.
    second->cancel();
    EXPECT_TRUE(second->isFinished()) << "a waiting operation finishes as soon as it is cancelled";
    EXPECT_EQ(queue.operationCount(), 1);
    release.open();
    EXPECT_TRUE(queue.waitUntilAllOperationsAreFinished());
    ASSERT_TRUE(testsupport::waitUntil([&] { return secondCompleted; }, queuetest::kPatienceMs));
    EXPECT_FALSE(secondRan);
    EXPECT_TRUE(secondCancelledInCompletion);
    EXPECT_FALSE(first->isCancelled());
    EXPECT_TRUE(first->isFinished());
}

TEST(OperationQueue, ARunningOperationSeesItsCancel) {
    OperationQueue queue(1);
    queuetest::Gate started;
    std::atomic<bool> sawCancel{false};
    bool completed = false;
    auto operation =
        QueueOperation::create([&](QueueOperation& self) { sawCancel = waitForCancel(self, &started); });
    operation->setCompletionBlock([&] { completed = true; });
    queue.addOperation(operation);
    // A cancel that came before the start would finish the operation without running its body, and
    // sawCancel would stay false.
    ASSERT_TRUE(started.wait());
    EXPECT_TRUE(operation->isExecuting());
    operation->cancel();
    EXPECT_TRUE(queue.waitUntilAllOperationsAreFinished());
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(testsupport::waitUntil([&] { return completed; }, queuetest::kPatienceMs));
}

TEST(OperationQueue, CancelAllStopsWaitingOperationsAndSignalsRunningOnes) {
    OperationQueue queue(1);
    queuetest::Gate started;
    std::atomic<bool> sawCancel{false};
    std::atomic<int> laterRan{0};
    int completions = 0;
    auto running =
        queue.addOperationWithBlock([&](QueueOperation& self) { sawCancel = waitForCancel(self, &started); });
    // Setting the block after the operation was added is in time here, because the body does not
    // return until it sees the cancel further down.
    running->setCompletionBlock([&] { ++completions; });
    for (int i = 0; i < 4; ++i) {
        auto later = QueueOperation::create([&](QueueOperation&) { ++laterRan; });
        later->setCompletionBlock([&] { ++completions; });
        queue.addOperation(later);
    }
    // Makes sure that cancelAllOperations meets one running and four waiting operations.
    ASSERT_TRUE(started.wait());
    queue.cancelAllOperations();
    EXPECT_TRUE(queue.waitUntilAllOperationsAreFinished());
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(laterRan.load(), 0);
    // One completion from the running operation and four from those that never ran: cancelling
    // does not suppress completion blocks.
    EXPECT_TRUE(testsupport::waitUntil([&] { return completions == 5; }, queuetest::kPatienceMs));
}

TEST(OperationQueue, AnOperationIsAddedOnceOnly) {
    OperationQueue queue(1), other(1);
    EXPECT_FALSE(queue.addOperation(nullptr));
    auto operation = QueueOperation::create([](QueueOperation&) {});
    EXPECT_TRUE(queue.addOperation(operation));
    // The operation may be waiting, running or finished by now; it is refused in each case, so the
    // result does not depend on timing.
    EXPECT_FALSE(queue.addOperation(operation));
    EXPECT_FALSE(other.addOperation(operation));
    EXPECT_TRUE(queue.waitUntilAllOperationsAreFinished());
    EXPECT_TRUE(operation->isFinished());
    // Finishing does not make an operation reusable, even for a queue that never held it.
    EXPECT_FALSE(other.addOperation(operation));

    // Cancelled before it was added: it finishes without running.
    std::atomic<bool> ran{false};
    auto early = QueueOperation::create([&](QueueOperation&) { ran = true; });
    early->cancel();
    EXPECT_TRUE(queue.addOperation(early));
    EXPECT_TRUE(queue.waitUntilAllOperationsAreFinished());
    EXPECT_TRUE(early->isFinished());
    EXPECT_FALSE(ran);
}

TEST(OperationQueue, RaisingTheLimitStartsWaitingOperations) {
    // The first operation waits for the second to start, which needs a second slot.
    OperationQueue queue(1);
    queuetest::Gate secondStarted;
    std::atomic<bool> met{false};
    // Blocks the single slot. If the second operation never started, the gate would time out and
    // met would stay false.
    queue.addOperationWithBlock([&](QueueOperation&) { met = secondStarted.wait(); });
    queue.addOperationWithBlock([&](QueueOperation&) { secondStarted.open(); });
    // Nothing is added after this, so the call itself has to start the waiting operation.
    queue.setMaxConcurrentOperationCount(2);
    EXPECT_TRUE(queue.waitUntilAllOperationsAreFinished());
    EXPECT_TRUE(met);
}

TEST(OperationQueue, DestroyingTheQueueCancelsWaitsAndDropsCompletions) {
    auto queue = std::make_unique<OperationQueue>(1);
    queuetest::Gate started;
    std::atomic<bool> sawCancel{false}, runningReturned{false}, waitingRan{false};
    bool completed = false;
    auto running = queue->addOperationWithBlock([&](QueueOperation& self) {
        sawCancel = waitForCancel(self, &started);
        runningReturned = true;
    });
    running->setCompletionBlock([&] { completed = true; });
    auto waiting = QueueOperation::create([&](QueueOperation&) { waitingRan = true; });
    waiting->setCompletionBlock([&] { completed = true; });
    queue->addOperation(waiting);
    // Destroying the queue earlier could cancel the first operation before it started, and then
    // neither of its flags would be set.
    ASSERT_TRUE(started.wait());

    // Blocks until the running body returns, which it does in time only because destruction also
    // cancels it.
    queue.reset();
    EXPECT_TRUE(runningReturned) << "destruction waits for running operations";
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(waitingRan);
    EXPECT_TRUE(waiting->isCancelled());
    EXPECT_TRUE(waiting->isFinished());
    // Runs whatever was posted to the main thread so far; without this, completed could be false
    // merely because a block had not had its turn.
    ASSERT_TRUE(queuetest::drainMainQueue());
    EXPECT_FALSE(completed) << "a destroyed queue runs no completion block";
    waiting->cancel();  // its queue is gone: nothing to reach
}

TEST(OperationQueue, WaitingFromAnOperationIsRefusedAndAnOperationMayDestroyItsQueue) {
    auto* queue = new OperationQueue(2);
    // Tells three outcomes apart: -1 when the body never ran, 0 when the wait was refused, 1 when
    // it was accepted. An accepted wait could not end, since the operation would be waiting for
    // itself.
    std::atomic<int> answer{-1};
    queue->addOperationWithBlock(
        [&, queue](QueueOperation&) { answer = queue->waitUntilAllOperationsAreFinished(); });
    EXPECT_TRUE(queue->waitUntilAllOperationsAreFinished());
    EXPECT_EQ(answer.load(), 0);

    std::atomic<bool> deleted{false};
    queuetest::Gate submitted;  // the test's last use of the queue comes before the delete
    queue->addOperationWithBlock([&, queue](QueueOperation&) {
        EXPECT_TRUE(submitted.wait());
        // The body goes on after this and reaches deleted through its captures, so the queue's
        // destructor must neither wait for this operation nor free the running closure.
        delete queue;
        deleted = true;
    });
    submitted.open();
    // Polls the flag because the queue pointer can no longer be used.
    EXPECT_TRUE(testsupport::waitUntil([&] { return deleted.load(); }, queuetest::kPatienceMs));
}
