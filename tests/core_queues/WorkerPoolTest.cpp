#include "platform/core/WorkerPool.h"

#include "platform/core/QueueGeneration.h"

#include "QueueTestHelpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

using core::MainQueue;
using core::WorkerPool;

TEST(WorkerPool, WorkRunsOffTheMainThreadAndItsResultArrivesOnTheMainThread) {
    WorkerPool pool(2);
    EXPECT_EQ(pool.threadCount(), 2);
    std::atomic<bool> workOnMain{true};
    std::unique_ptr<QString> result;  // move-only results are handed over too
    bool deliveredOnMain = false;
    pool.async(
        [&] {
            workOnMain = MainQueue::isMainThread();
            return std::make_unique<QString>("cover.jpg");
        },
        [&](std::unique_ptr<QString> value) {
            deliveredOnMain = MainQueue::isMainThread();
            result = std::move(value);
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return result != nullptr; }, queuetest::kPatienceMs));
    EXPECT_FALSE(workOnMain);
    EXPECT_TRUE(deliveredOnMain);
    EXPECT_EQ(*result, "cover.jpg");

    bool voidDelivered = false;
    pool.async([] {}, [&] { voidDelivered = true; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return voidDelivered; }, queuetest::kPatienceMs));
}

TEST(WorkerPool, WorkItemsRunSideBySide) {
    // Each of two items waits for the other to start: only a pool that runs them at once finishes both.
    WorkerPool pool(2);
    queuetest::Gate firstStarted, secondStarted;
    std::atomic<int> met{0};
    pool.async([&] {
        firstStarted.open();
        if (secondStarted.wait()) ++met;
    });
    pool.async([&] {
        secondStarted.open();
        if (firstStarted.wait()) ++met;
    });
    EXPECT_TRUE(pool.waitUntilIdle());
    EXPECT_EQ(met.load(), 2);
}

TEST(WorkerPool, DeliveriesToAGoneTargetAreDropped) {
    WorkerPool pool(1);
    auto target = std::make_shared<int>(0);
    core::QueueGeneration generation;
    bool ownerDelivered = false, generationDelivered = false;
    queuetest::Gate gate;
    pool.async([&] { return gate.wait(); }, [&](bool) { ownerDelivered = true; }, std::weak_ptr<int>(target));
    pool.async([] { return 1; }, [&](int) { generationDelivered = true; }, generation.guard());
    target.reset();
    generation.advance();
    gate.open();
    ASSERT_TRUE(pool.waitUntilIdle());
    ASSERT_TRUE(queuetest::drainMainQueue());
    EXPECT_FALSE(ownerDelivered);
    EXPECT_FALSE(generationDelivered);
}

TEST(WorkerPool, DestroyingThePoolDropsWaitingWorkWaitsForRunningWorkAndDropsItsDeliveries) {
    auto pool = std::make_unique<WorkerPool>(1);
    queuetest::Gate started, release;
    std::atomic<bool> runningFinished{false}, waitingRan{false};
    bool delivered = false;
    pool->async(
        [&] {
            started.open();
            EXPECT_TRUE(release.wait());
            runningFinished = true;
        },
        [&] { delivered = true; });
    // The waiting item is never run; dropping it is what releases the running one.
    auto opener = std::make_shared<queuetest::OnDestroy>([&] { release.open(); });
    pool->async([&, opener] { waitingRan = true; });
    opener.reset();
    ASSERT_TRUE(started.wait());
    pool.reset();
    EXPECT_TRUE(runningFinished) << "destruction waits for running work";
    EXPECT_FALSE(waitingRan);
    ASSERT_TRUE(queuetest::drainMainQueue());
    EXPECT_FALSE(delivered) << "a destroyed pool delivers nothing";
}

TEST(WorkerPool, WaitingForIdleFromAWorkerIsRefusedAndAWorkItemMayDestroyItsPool) {
    auto* pool = new WorkerPool(2);
    std::atomic<int> answer{-1};
    std::atomic<bool> isWorker{false};
    pool->async([&, pool] {
        isWorker = pool->isWorkerThread();
        answer = pool->waitUntilIdle() ? 1 : 0;
    });
    EXPECT_TRUE(pool->waitUntilIdle());
    EXPECT_EQ(answer.load(), 0);
    EXPECT_TRUE(isWorker);
    EXPECT_FALSE(pool->isWorkerThread());

    std::atomic<bool> deleted{false};
    queuetest::Gate submitted;  // the test's last use of the pool comes before the delete
    pool->async([&, pool] {
        EXPECT_TRUE(submitted.wait());
        delete pool;
        deleted = true;
    });
    submitted.open();
    EXPECT_TRUE(testsupport::waitUntil([&] { return deleted.load(); }, queuetest::kPatienceMs));
}

TEST(WorkerPool, TheGlobalPoolHasSeveralThreads) {
    WorkerPool& pool = WorkerPool::global();
    EXPECT_EQ(&pool, &WorkerPool::global());
    EXPECT_GE(pool.threadCount(), 2);
    std::atomic<bool> ran{false};
    pool.async([&] { ran = true; });
    EXPECT_TRUE(pool.waitUntilIdle());
    EXPECT_TRUE(ran);
}

// A process that ends while a process-wide pool is busy (a child program: each thread of the pool runs an
// item that waits for the end, one more item waits to read a process-wide object made after the pool, and
// main returns). The pool ends with the application object, so the waiting item is dropped before the exit
// handlers destroy that object; it never reads it after its destruction.
TEST(WorkerPool, AProcessWidePoolEndsBeforeTheExitHandlersDestroyWhatItsWorkUses) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/worker_pool_end_child");
    for (const char* pool : {"global", "own"}) {
        SCOPED_TRACE(pool);
        const queuetest::ChildRun run = queuetest::runChild(program, {pool});
        EXPECT_EQ(run.output, "dropped\n");
        EXPECT_TRUE(run.exitedWithZero && !run.errors.contains("Sanitizer")) << run.errors.toStdString();
    }
}
