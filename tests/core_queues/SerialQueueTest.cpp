/*
 * Checks that a serial queue runs tasks one at a time in submission order, and that sync, nested
 * calls and destruction respect this. Tasks share plain variables without a lock, relying on the
 * queue for exclusion; the test thread reads them through sync or after it.
 */
#include "platform/core/SerialQueue.h"

#include "QueueTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using core::SerialQueue;

TEST(SerialQueue, TasksRunOneAtATimeInSubmissionOrderAndSyncWaitsForThoseBefore) {
    SerialQueue queue("database");
    EXPECT_EQ(queue.label(), "database");
    std::vector<int> order;  // unguarded on purpose: only queue tasks touch it (ThreadSanitizer checks)
    for (int i = 0; i < 1000; ++i) queue.async([&order, i] { order.push_back(i); });
    std::size_t seenBySync = 0;
    EXPECT_TRUE(queue.sync([&] { seenBySync = order.size(); }));
    EXPECT_EQ(seenBySync, 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(order[i], i);
}

TEST(SerialQueue, TasksFromManyThreadsNeverOverlap) {
    SerialQueue queue;
    std::atomic<int> inside{0}, overlaps{0};
    int total = 0;  // touched only by queue tasks
    std::vector<std::thread> submitters;
    for (int t = 0; t < 4; ++t) {
        submitters.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                auto task = [&] {
                    // An overlapping task would raise inside to 2 and be counted.
                    if (++inside > 1) ++overlaps;
                    ++total;
                    --inside;
                };
                // Each thread submits 25 of its 250 tasks through sync, so blocking and
                // non-blocking callers compete.
                if (i % 10 == 0)
                    EXPECT_TRUE(queue.sync(task));
                else
                    queue.async(task);
            }
        });
    }
    for (auto& submitter : submitters) submitter.join();
    int seen = 0;
    // Joining the threads proves only that everything was submitted; this sync waits for the tasks
    // still queued.
    queue.sync([&] { seen = total; });
    EXPECT_EQ(seen, 1000);
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(SerialQueue, SyncFromTheQueuesOwnThreadRunsInline) {
    SerialQueue queue;
    std::vector<std::string> steps;  // queue tasks only
    EXPECT_FALSE(queue.isCurrent());
    queue.async([&] {
        EXPECT_TRUE(queue.isCurrent());
        steps.push_back("outer start");
        // Queued behind the outer task instead, the inner one would wait for a task that is itself
        // waiting, and neither would end.
        EXPECT_TRUE(queue.sync([&] { steps.push_back("inner"); }));
        steps.push_back("outer end");
    });
    std::vector<std::string> seen;
    ASSERT_TRUE(queue.sync([&] { seen = steps; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"outer start", "inner", "outer end"}));
}

TEST(SerialQueue, DestroyingTheQueueRunsEveryTaskAlreadySubmitted) {
    auto queue = std::make_unique<SerialQueue>();
    queuetest::Gate gate;
    std::atomic<int> ran{0};
    // Holds back the 50 tasks below, so destruction starts with work most likely still queued.
    queue->async([&] { EXPECT_TRUE(gate.wait()); });
    for (int i = 0; i < 50; ++i) queue->async([&] { ++ran; });
    std::thread opener([&] { gate.open(); });
    queue.reset();  // waits: the first task blocks until the opener runs
    opener.join();
    EXPECT_EQ(ran.load(), 50);
}

TEST(SerialQueue, ATaskMayDestroyItsOwnQueue) {
    auto* queue = new SerialQueue;
    queuetest::Gate submitted;  // the test's last use of the queue comes before the delete
    std::atomic<bool> afterDelete{false}, laterTaskRan{false};
    queue->async([&, queue] {
        EXPECT_TRUE(submitted.wait());
        delete queue;
        afterDelete = true;
    });
    queue->async([&] { laterTaskRan = true; });
    submitted.open();
    // The later task runs although its queue is deleted. As it follows the deleting task, seeing
    // its flag means afterDelete is already set.
    ASSERT_TRUE(testsupport::waitUntil([&] { return laterTaskRan.load(); }, queuetest::kPatienceMs));
    EXPECT_TRUE(afterDelete);
}
