/*
 * Exercises a process-wide main-thread queue: steps posted with async or after, cancelled by id,
 * guarded by an owner or a generation, and timed by the real or a virtual clock. The test body
 * runs on the main thread, so nothing posted runs until it calls drainMainQueue or waitUntil, or
 * advances the virtual clock. That is why many tests check that nothing has happened yet before
 * they let the queue go. Steps capture locals by reference and the queue outlives each test, so a
 * step has to run, be cancelled or lose its guard before its test returns.
 */
#include "platform/core/MainQueue.h"
#include "platform/core/QueueGeneration.h"
#include "platform/core/VirtualClock.h"

#include "QueueTestHelpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using core::MainQueue;
using queuetest::drainMainQueue;

TEST(MainQueue, AsyncStepsRunLaterOnTheMainThreadInPostingOrder) {
    // A plain vector needs no lock here, because posting, running and checking all happen on the
    // main thread.
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        MainQueue::async([&order, i] {
            EXPECT_TRUE(MainQueue::isMainThread());
            order.push_back(i);
        });
    EXPECT_TRUE(order.empty()) << "async never runs a step inside the poster's call";
    ASSERT_TRUE(drainMainQueue());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(MainQueue, StepsPostedFromWorkerThreadsRunOnTheMainThreadInEachPostersOrder) {
    constexpr int kThreads = 4, kSteps = 200;
    std::vector<std::vector<int>> seen(kThreads);  // touched only on the main thread
    // Atomic because it would be incremented off the main thread in exactly the case it is there
    // to detect.
    std::atomic<int> offMain{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            EXPECT_FALSE(MainQueue::isMainThread());
            for (int i = 0; i < kSteps; ++i)
                MainQueue::async([&, t, i] {
                    if (!MainQueue::isMainThread()) ++offMain;
                    seen[t].push_back(i);
                });
        });
    }
    // Joining first means all 800 steps (4 threads of 200) are posted before the drain. The order
    // between two posters is left open; only the order within each one is checked.
    for (auto& poster : posters) poster.join();
    ASSERT_TRUE(drainMainQueue());
    EXPECT_EQ(offMain.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(int(seen[t].size()), kSteps);
        for (int i = 0; i < kSteps; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

TEST(MainQueue, CancelRemovesAWaitingStepOnlyOnce) {
    bool cancelledRan = false, keptRan = false;
    const auto cancelled = MainQueue::async([&] { cancelledRan = true; });
    const auto kept = MainQueue::async([&] { keptRan = true; });
    // Delayed steps share the id space of async steps, so the same cancel call has to find both
    // kinds.
    const auto cancelledLater = MainQueue::after(0.0, [&] { cancelledRan = true; });
    EXPECT_NE(cancelled, kept);
    EXPECT_TRUE(MainQueue::cancel(cancelled));
    EXPECT_TRUE(MainQueue::cancel(cancelledLater));
    EXPECT_FALSE(MainQueue::cancel(cancelled)) << "a second cancel finds nothing";
    ASSERT_TRUE(testsupport::waitUntil([&] { return keptRan; }, queuetest::kPatienceMs));
    // The drain after the kept step gives a wrongly surviving cancelled step its chance to run
    // before the flags are read.
    ASSERT_TRUE(drainMainQueue());
    EXPECT_FALSE(cancelledRan);
    EXPECT_FALSE(MainQueue::cancel(kept)) << "a step that ran cannot be cancelled";
    // Zero matches no step, so a StepId can start at 0 to mean that nothing was posted.
    EXPECT_FALSE(MainQueue::cancel(0));
}

TEST(MainQueue, CancelFromAStepStopsALaterStep) {
    bool laterRan = false;
    MainQueue::StepId later = 0;
    // The step reads later by reference when it runs. By then the next line has assigned it, since
    // async never runs a step inside the call.
    MainQueue::async([&] { EXPECT_TRUE(MainQueue::cancel(later)); });
    later = MainQueue::async([&] { laterRan = true; });
    ASSERT_TRUE(drainMainQueue());
    EXPECT_FALSE(laterRan);
}

struct Target {
    int calls = 0;
};

TEST(MainQueue, GuardsStopStepsWhoseTargetIsGone) {
    auto alive = std::make_shared<Target>();
    auto gone = std::make_shared<Target>();
    core::QueueGeneration current, advanced;
    auto destroyed = std::make_unique<core::QueueGeneration>();
    std::vector<std::string> ran;

    // A guard can be a shared_ptr, a weak_ptr or a generation guard. The owner is held weakly even
    // when a shared_ptr is passed; otherwise the delayed step below would keep gone alive and run.
    MainQueue::async([&] { ran.push_back("alive owner"); }, alive);
    MainQueue::async([&] { ran.push_back("gone owner"); }, std::weak_ptr<Target>(gone));
    MainQueue::async([&] { ran.push_back("current generation"); }, current.guard());
    MainQueue::async([&] { ran.push_back("advanced generation"); }, advanced.guard());
    MainQueue::async([&] { ran.push_back("destroyed generation"); }, destroyed->guard());
    MainQueue::after(
        0.0, [&] { ran.push_back("delayed, gone owner"); }, gone);
    MainQueue::async([&] { ran.push_back("no guard"); });

    // The three targets lapse after posting and before the drain, so the guards have to be checked
    // when a step is about to run, not when it is posted.
    gone.reset();
    advanced.advance();
    destroyed.reset();

    ASSERT_TRUE(drainMainQueue());
    // The delayed step is due at once; a later delayed marker runs after it.
    bool marker = false;
    MainQueue::after(0.0, [&] { marker = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return marker; }, queuetest::kPatienceMs));
    EXPECT_EQ(ran, (std::vector<std::string>{"alive owner", "current generation", "no guard"}));
}

TEST(MainQueue, AGuardTakenAfterAdvanceIsAlive) {
    core::QueueGeneration generation;
    // A guard belongs to the generation it was taken in. The single advance moves the value to 1,
    // which ends before and leaves after valid.
    const auto before = generation.guard();
    generation.advance();
    const auto after = generation.guard();
    EXPECT_FALSE(before.isAlive());
    EXPECT_TRUE(after.isAlive());
    EXPECT_EQ(generation.value(), 1u);
}

TEST(MainQueue, AWeakOwnerIsKeptAliveWhileItsStepRuns) {
    auto owner = std::make_shared<Target>();
    std::weak_ptr<Target> watch = owner;
    bool aliveInside = false;
    MainQueue::async(
        [&] {
            // The queue has to turn its weak reference into a strong one for the length of the
            // call, or this reset would destroy the Target under the running step. It must also
            // let go afterwards, which the last check confirms.
            owner.reset();  // the step drops the last strong reference it knows of
            aliveInside = !watch.expired();
        },
        owner);
    ASSERT_TRUE(drainMainQueue());
    EXPECT_TRUE(aliveInside);
    EXPECT_TRUE(watch.expired());
}

TEST(MainQueue, RealTimeDelayedStepsRunInDueOrderNotPostingOrder) {
    std::vector<int> order;
    MainQueue::after(0.05, [&] { order.push_back(3); });
    MainQueue::after(0.0, [&] { order.push_back(1); });
    MainQueue::after(0.0, [&] { order.push_back(2); });  // same due time: posting order
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return order.size() == 3; }, queuetest::kPatienceMs));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainQueue, DelayedStepPostedFromAWorkerThreadRunsOnTheMainThread) {
    std::atomic<bool> onMain{false}, ran{false};
    // The step sets onMain before ran, so once the wait sees ran, onMain already holds its final
    // value.
    std::thread([&] {
        MainQueue::after(0.01, [&] {
            onMain = MainQueue::isMainThread();
            ran = true;
        });
    }).join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran.load(); }, queuetest::kPatienceMs));
    EXPECT_TRUE(onMain);
}

TEST(MainQueue, AStepThatKeepsPostingDoesNotStarveTheEventLoop) {
    // The repeating step stops once a plain Qt queued call has run; if the queue ran its steps without
    // returning to the event loop, that call would never run.
    bool qtCallRan = false;
    int repeats = 0;
    // Each run posts a copy of itself until the Qt call has run. The cap bounds a failure: a
    // starved loop would stop at 1,000,000 repeats and fail the last check instead of hanging.
    std::function<void()> repeat = [&] {
        if (!qtCallRan && ++repeats < 1'000'000) MainQueue::async(repeat);
    };
    MainQueue::async(repeat);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { qtCallRan = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(testsupport::waitUntil([&] { return qtCallRan; }, queuetest::kPatienceMs));
    // One more copy may still be queued when the wait ends. It refers to the locals here, so it
    // has to run before they go; it then sees qtCallRan and posts nothing.
    ASSERT_TRUE(drainMainQueue());
    EXPECT_LT(repeats, 1'000'000);
}

// Installs a fresh virtual clock at time 0 for each test. The queue is given a pointer to the
// member, so delayed steps then wait for clock.advance instead of real time.
class MainQueueVirtualClock : public ::testing::Test {
  protected:
    void SetUp() override { MainQueue::setClock(&clock); }
    core::VirtualClock clock;  // puts the queue back on real time when destroyed
};

TEST_F(MainQueueVirtualClock, DelayedStepsRunOnlyWhenTheClockReachesThemInTimeOrder) {
    // Binary fractions keep the due times exact.
    std::vector<std::pair<std::string, double>> ran;
    // The returned step logs the clock's reading while it runs, so the test sees whether time
    // stands at each step's own due time or has already jumped to the end. The name is copied
    // because the parameter is gone by then.
    auto record = [&](std::string name) { return [&, name] { ran.emplace_back(name, clock.now()); }; };
    MainQueue::after(2.0, record("2.0"));
    MainQueue::after(0.25, record("0.25"));
    MainQueue::after(1.0, record("1.0 first"));
    MainQueue::after(1.0, record("1.0 second"));
    // This step runs at 0.5, so its children fall due at 0.75, inside the advance to 2.0, and at
    // 5.5, beyond it.
    MainQueue::after(0.5, [&] {
        ran.emplace_back("0.5", clock.now());
        MainQueue::after(0.25, record("0.5+0.25"));  // due within the same advance
        MainQueue::after(5.0, record("0.5+5.0"));
    });

    clock.advance(0.125);
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(drainMainQueue());
    EXPECT_TRUE(ran.empty()) << "the event loop does not run virtual-time steps";

    // This brings the clock to 0.125 + 1.875 = 2.0. A step due exactly at the end of an advance
    // still runs.
    clock.advance(1.875);
    const std::vector<std::pair<std::string, double>> expected = {{"0.25", 0.25},      {"0.5", 0.5},
                                                                  {"0.5+0.25", 0.75},  {"1.0 first", 1.0},
                                                                  {"1.0 second", 1.0}, {"2.0", 2.0}};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(clock.now(), 2.0);

    clock.advance(3.5);
    ASSERT_EQ(ran.size(), expected.size() + 1);
    EXPECT_EQ(ran.back().first, "0.5+5.0");
    EXPECT_EQ(ran.back().second, 5.5);
}

TEST_F(MainQueueVirtualClock, AChainOfOneSecondStepsEndsWithinAnAdvanceOfItsWholeLength) {
    // A countdown of 60 one-second steps begun after 54 turns of 0.1 s: the sums drift apart in the last
    // place (65.4 against 65.39999999999999), and the last step still belongs to the advance of 60 s.
    for (int turn = 0; turn < 54; ++turn) clock.advance(0.1);
    int left = 60;
    std::function<void()> tick = [&] {
        // The first post and 59 reposts make 60 runs. If the last one were judged not yet due,
        // left would stop at 1.
        if (--left > 0) MainQueue::after(1.0, tick);
    };
    MainQueue::after(1.0, tick);
    clock.advance(60.0);
    EXPECT_EQ(left, 0);
}

TEST_F(MainQueueVirtualClock, CancelAndGuardsApplyToVirtualTimeSteps) {
    bool cancelledRan = false, guardedRan = false, keptRan = false;
    core::QueueGeneration generation;
    const auto id = MainQueue::after(1.0, [&] { cancelledRan = true; });
    MainQueue::after(
        1.0, [&] { guardedRan = true; }, generation.guard());
    MainQueue::after(1.0, [&] { keptRan = true; });
    EXPECT_TRUE(MainQueue::cancel(id));
    // Only the unguarded, uncancelled step survives, although all three share the due time 1.0.
    generation.advance();
    clock.advance(1.0);
    EXPECT_FALSE(cancelledRan);
    EXPECT_FALSE(guardedRan);
    EXPECT_TRUE(keptRan);
}

TEST_F(MainQueueVirtualClock, StepsPostedFromAWorkerUseTheVirtualClock) {
    // A worker reads the same virtual time, so the clock applies to every thread and not just to
    // the one that installed it.
    std::thread([] { EXPECT_DOUBLE_EQ(MainQueue::now(), 0.0); }).join();
    std::atomic<bool> ran{false};
    std::thread([&] { MainQueue::after(0.75, [&] { ran = true; }); }).join();
    ASSERT_TRUE(drainMainQueue());
    clock.advance(0.5);
    EXPECT_FALSE(ran);
    clock.advance(0.25);
    EXPECT_TRUE(ran);
}

TEST(MainQueueClockSwitch, WaitingStepsKeepTheirRemainingDelayAcrossClocks) {
    bool ran = false;
    // Posted in real time. When the clock is installed at 10.0, the remaining delay of just under
    // 100 s puts the step between 109 and 110. It therefore waits at 109 and runs at 110; the last
    // second absorbs the real time spent before the switch.
    const auto id = MainQueue::after(100.0, [&] { ran = true; });
    MainQueue::StepId pending = 0;
    {
        core::VirtualClock clock;
        clock.advance(10.0);  // not installed yet: only the time moves
        MainQueue::setClock(&clock);
        EXPECT_EQ(MainQueue::clock(), &clock);
        clock.advance(99.0);
        EXPECT_FALSE(ran);
        clock.advance(1.0);
        EXPECT_TRUE(ran);

        // Should this step ever run, it would turn ran back to false, which the last check would
        // catch.
        pending = MainQueue::after(50.0, [&] { ran = false; });
    }
    EXPECT_EQ(MainQueue::clock(), nullptr) << "a destroyed clock uninstalls itself";
    EXPECT_FALSE(MainQueue::cancel(id));
    // The 50 s step now waits in real time; still there, and taken away so it never runs.
    EXPECT_TRUE(MainQueue::cancel(pending));
    EXPECT_TRUE(ran);
}
