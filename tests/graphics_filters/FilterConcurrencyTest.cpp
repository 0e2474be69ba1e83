// The filters spread their rows over threads and may be called from several compositor threads at once:
// every call must give the same pixels as a call made alone.
#include "FilterTestSupport.h"
#include "platform/graphics/NamedFilters.h"
#include "platform/graphics/NamedTransitions.h"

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

}  // namespace
