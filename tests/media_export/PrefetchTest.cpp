// The export's pipeline stages: results come out in order, each once; a stage runs no further ahead than
// it may; chained stages end together; a stage dropped mid-way stops making at once. Run under
// ThreadSanitizer.
#include "platform/media/Prefetch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using media::Prefetch;
using namespace std::chrono_literals;

TEST(Prefetch, HandsOutEveryResultOnceInOrderThenNothing) {
    constexpr int64_t kCount = 500;
    for (size_t ahead : {size_t(1), size_t(3), size_t(16)}) {
        SCOPED_TRACE(ahead);
        Prefetch<int64_t> stage(ahead, [](int64_t i) -> std::optional<int64_t> {
            if (i == kCount) return std::nullopt;
            return i * 7;
        });
        std::vector<int64_t> got;
        while (auto value = stage.next()) got.push_back(*value);
        ASSERT_EQ(got.size(), size_t(kCount));
        for (int64_t i = 0; i < kCount; ++i) ASSERT_EQ(got[size_t(i)], i * 7) << i;
        EXPECT_FALSE(stage.next());  // and stays ended
        EXPECT_FALSE(stage.next());
    }
}

TEST(Prefetch, RunsNoFurtherAheadOfItsConsumerThanAllowed) {
    constexpr size_t kAhead = 3;
    std::atomic<int64_t> taken{0};
    std::atomic<int64_t> furthest{0};  // the most a make ran ahead of what was taken
    Prefetch<int64_t> stage(kAhead, [&](int64_t i) -> std::optional<int64_t> {
        if (i == 40) return std::nullopt;
        int64_t lead = i - taken.load();
        int64_t seen = furthest.load();
        while (lead > seen && !furthest.compare_exchange_weak(seen, lead)) {}
        return i;
    });
    for (int64_t i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(2ms);  // a slow consumer: the stage fills up and waits
        const auto value = stage.next();
        ASSERT_TRUE(value);
        ASSERT_EQ(*value, i);
        taken.store(i + 1);
    }
    // Making result i needs a free place: at most kAhead waiting, the last taken one just counted.
    EXPECT_LE(furthest.load(), int64_t(kAhead) + 1);
    EXPECT_GE(furthest.load(), int64_t(kAhead) - 1);  // it did run ahead
}

TEST(Prefetch, ChainedStagesKeepOrderAndEndTogether) {
    Prefetch<int> first(3, [](int64_t i) -> std::optional<int> {
        if (i == 200) return std::nullopt;
        return int(i);
    });
    Prefetch<std::vector<int>> second(2, [&](int64_t) -> std::optional<std::vector<int>> {
        std::optional<int> value = first.next();
        if (!value) return std::nullopt;
        return std::vector<int>(size_t(*value % 5 + 1), *value);
    });
    int expected = 0;
    while (auto values = second.next()) {
        ASSERT_EQ(values->size(), size_t(expected % 5 + 1));
        ASSERT_EQ(values->front(), expected);
        ++expected;
    }
    EXPECT_EQ(expected, 200);
}

TEST(Prefetch, DroppedMidWayStopsMakingAtOnce) {
    std::atomic<int64_t> calls{0};
    {
        // An endless source of slow results, as a long export is.
        Prefetch<int64_t> first(3, [&](int64_t i) -> std::optional<int64_t> {
            ++calls;
            std::this_thread::sleep_for(1ms);
            return i;
        });
        Prefetch<int64_t> second(3, [&](int64_t) { return first.next(); });
        for (int i = 0; i < 5; ++i) ASSERT_EQ(second.next(), std::optional<int64_t>(i));
    }  // both threads joined here; a stage blocked on the one before it comes back
    const int64_t made = calls.load();
    EXPECT_LE(made, 5 + 3 + 3 + 2);  // what was taken, what both queues hold, one in hand each
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls.load(), made);  // no thread left making
}
