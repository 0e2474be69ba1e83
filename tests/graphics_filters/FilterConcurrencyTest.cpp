// The filters spread their rows over threads and may be called from several compositor threads at once:
// every call must give the same pixels as a call made alone.
#include "FilterTestSupport.h"
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"
#include "platform/graphics/NamedTransitions.h"

#include <atomic>
#include <thread>
#include <vector>

namespace gf = graphics::filters;
namespace gt = graphics::transitions;
using namespace filtertest;

namespace {

TEST(FilterConcurrency, CallsFromSeveralThreadsMatchASingleCall) {
    // Large enough that every filter below splits its rows over threads.
    const QImage a = pattern(320, 180), b = filled(320, 180, qRgb(10, 200, 40));
    const std::vector<std::function<QImage()>> jobs = {
        [&] { return gf::colorControls(a, 0.5f, 0.1f, 1.2f); },
        [&] { return gf::gaussianBlur(a, 6); },
        [&] { return gf::discBlur(a, 5); },
        [&] { return gf::motionBlur(a, 12, 0.5f); },
        [&] {
            return gf::zoomBlur(a, {160, 90}, 30);
        },
        [&] { return gf::pixellate(a); },
        [&] { return gf::oldFilm(a); },
        [&] { return gf::lanczosScaleTransform(a, 1.5f); },
        [&] { return gt::pageCurl(a, b, 0.4, b, -0.78f); },
        [&] { return gt::dissolve(a, b, 0.3); },
    };
    std::vector<QImage> expected;
    for (const auto& job : jobs) expected.push_back(job());

    constexpr int kThreads = 4;
    std::vector<std::vector<QImage>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread runs the jobs in its own order.
            for (size_t i = 0; i < jobs.size(); ++i)
                results[size_t(t)].push_back(jobs[(i + size_t(t) * 3) % jobs.size()]());
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < jobs.size(); ++i)
            EXPECT_EQ(maxDifference(results[size_t(t)][i], expected[(i + size_t(t) * 3) % jobs.size()]), 0)
                << "thread " << t << " job " << (i + size_t(t) * 3) % jobs.size();
}

TEST(FilterConcurrency, ParallelLoopsFromSeveralCallersAndNestedLoopsVisitEveryItemOnce) {
    // Several callers share the helper threads; one caller's items also run loops of their own, which
    // must not wait on helpers that are all busy with the outer loops.
    constexpr int kCallers = 6;
    constexpr int kItems = 997;
    std::vector<std::vector<std::atomic<int>>> visits;
    for (int c = 0; c < kCallers; ++c) visits.emplace_back(kItems);
    std::atomic<int> innerItems{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([&, c] {
            for (int round = 0; round < 20; ++round)
                graphics::filters::kernels::parallelFor(kItems, 1e6, [&](int begin, int end) {
                    for (int i = begin; i < end; ++i) {
                        ++visits[size_t(c)][size_t(i)];
                        if (c == 0 && i % 97 == 0)
                            graphics::filters::kernels::parallelFor(64, 1e6, [&](int b, int e) { innerItems += e - b; });
                    }
                });
        });
    for (auto& caller : callers) caller.join();
    for (int c = 0; c < kCallers; ++c)
        for (int i = 0; i < kItems; ++i) ASSERT_EQ(visits[size_t(c)][size_t(i)].load(), 20) << c << ", " << i;
    EXPECT_EQ(innerItems.load(), 20 * 11 * 64);
}

}  // namespace
