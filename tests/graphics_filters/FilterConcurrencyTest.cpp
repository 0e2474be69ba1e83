// The filters spread their rows over threads and may be called from several compositor threads at once:
// every call must give the same pixels as a call made alone.
#include "FilterTestSupport.h"
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"
#include "platform/graphics/NamedTransitions.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace gf = graphics::filters;
namespace gt = graphics::transitions;
using namespace filtertest;

namespace {

// Checks that threading never shows in the pixels, from two sides. The first two tests work on
// whole pictures: one compares calls made by several threads at once with results computed
// beforehand, the other runs each case under a WorkerCountOverride of one and then of five and
// compares the raw rows. The last two drive parallelFor directly, counting the threads that run
// its bands and the visits each item gets. An override acts on the thread that made it and ends
// with its scope, so the braces around the overrides matter.
TEST(FilterConcurrency, CallsFromSeveralThreadsMatchASingleCall) {
    // Large enough that every filter below splits its rows over threads.
    const QImage a = pattern(320, 180), b = filled(320, 180, qRgb(10, 200, 40));
    // The jobs hold a and b by reference, so both pictures must outlive the threads; the joins
    // below ensure that.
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
    // The reference results are made before any of this test's threads start, so they come from
    // calls made alone.
    for (const auto& job : jobs) expected.push_back(job());

    constexpr int kThreads = 4;
    // Sized up front so the outer vector never reallocates; each thread appends only to its own
    // element and needs no lock.
    std::vector<std::vector<QImage>> results(kThreads);
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it. The ten jobs are rotated by
    // three per thread, so the threads start at jobs 0, 3, 6 and 9 and different filters overlap.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread runs the jobs in its own order.
            for (size_t i = 0; i < jobs.size(); ++i)
                results[size_t(t)].push_back(jobs[(i + size_t(t) * 3) % jobs.size()]());
        });
    for (auto& thread : threads) thread.join();
    // The same index formula undoes the rotation: result 5 of thread 2 is job (5 + 6) % 10 = 1,
    // the Gaussian blur. A null picture also fails here, since maxDifference then returns 256.
    for (int t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < jobs.size(); ++i)
            EXPECT_EQ(maxDifference(results[size_t(t)][i], expected[(i + size_t(t) * 3) % jobs.size()]), 0)
                << "thread " << t << " job " << (i + size_t(t) * 3) % jobs.size();
}

TEST(FilterConcurrency, ASplitRunGivesTheSamePixelsAsOneThread) {
    // Odd sizes, so that no band boundary falls on a round row or column, and pictures with every kind of
    // alpha (opaque, partly and wholly transparent) for the premultiplied paths.
    constexpr int w = 723, h = 489;
    QImage a = pattern(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(a.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // One pixel in five gets a varying alpha: (0, 0) gives 0, (1, 2) gives 7 + 6 = 13. The
            // rest stay opaque.
            const int alpha = (x + 2 * y) % 5 == 0 ? (x * 7 + y * 3) % 256 : 255;
            // The pattern is opaque, so its channels are still plain colours and can be multiplied
            // by the new alpha here; the image format expects premultiplied values.
            row[x] = qPremultiply(qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), alpha));
        }
    }
    // Built with the sides swapped, so the quarter turn brings it to the same 723 x 489 as a, with
    // the red and green gradients running along the other axes.
    const QImage b = pattern(h, w).transformed(QTransform().rotate(90));
    const QPointF centre(w / 2.0, h / 2.0);
    const QRectF extent(0, 0, w, h);
    const struct {
        const char* name;
        std::function<QImage()> run;
    } cases[] = {
        {"colorControls", [&] { return gf::colorControls(a, 1.3f, 0.1f, 1.2f); }},
        {"hueAdjust", [&] { return gf::hueAdjust(a, 0.7f); }},
        {"exposureAdjust", [&] { return gf::exposureAdjust(a, 0.5f); }},
        {"gammaAdjust", [&] { return gf::gammaAdjust(a, 1.4f); }},
        {"highlightShadowAdjust", [&] { return gf::highlightShadowAdjust(a, 0.4f, 0.6f); }},
        {"vibrance", [&] { return gf::vibrance(a, 0.8f); }},
        {"sepiaTone", [&] { return gf::sepiaTone(a, 0.9f); }},
        {"temperatureAndTint",
         [&] {
             return gf::temperatureAndTint(a, {6500, 0}, {4000, 20});
         }},
        {"whitePointAdjust", [&] { return gf::whitePointAdjust(a, QColor(250, 200, 120)); }},
        {"colorInvert", [&] { return gf::colorInvert(a); }},
        {"linearToSRGBToneCurve", [&] { return gf::linearToSRGBToneCurve(a); }},
        {"colorMatrix",
         [&] {
             return gf::colorMatrix(a, {0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0.8f});
         }},
        {"spotColor", [&] { return gf::spotColor(a); }},
        {"photoEffectProcess", [&] { return gf::photoEffectProcess(a); }},
        {"photoEffectNoir", [&] { return gf::photoEffectNoir(a); }},
        {"vignette", [&] { return gf::vignette(a, 0.9f, 300); }},
        {"oldFilm", [&] { return gf::oldFilm(a); }},
        {"noiseReduction", [&] { return gf::noiseReduction(a, 0.05f, 0.8f); }},
        {"boxBlur", [&] { return gf::boxBlur(a, 7); }},
        {"gaussianBlur", [&] { return gf::gaussianBlur(a, 9); }},
        {"discBlur", [&] { return gf::discBlur(a, 6); }},
        {"motionBlur", [&] { return gf::motionBlur(a, 15, 0.6f); }},
        {"zoomBlur", [&] { return gf::zoomBlur(a, centre, 25); }},
        {"dotScreen", [&] { return gf::dotScreen(a, centre, 0.3f); }},
        {"pixellate", [&] { return gf::pixellate(a, centre, 9); }},
        {"opTile", [&] { return gf::opTile(a, centre); }},
        {"lightTunnel", [&] { return gf::lightTunnel(a, centre, 0.5f, 80); }},
        {"droste", [&] { return gf::droste(a, centre - QPointF(90, 70), centre + QPointF(110, 60)); }},
        {"randomGenerator", [&] { return gf::randomGenerator(a.size()); }},
        {"lanczosScaleTransform", [&] { return gf::lanczosScaleTransform(a, 0.77f, 1.3f); }},
        {"sourceOverCompositing", [&] { return gf::sourceOverCompositing(a, b); }},
        {"dissolve", [&] { return gt::dissolve(a, b, 0.37); }},
        {"copyMachine", [&] { return gt::copyMachine(a, b, 0.4, extent); }},
        {"pageCurl", [&] { return gt::pageCurl(a, b, 0.45, b, -0.6f); }},
        {"flash", [&] { return gt::flash(a, b, 0.3, centre, extent); }},
        {"mod", [&] { return gt::mod(a, b, 0.6, centre); }},
        {"swipe", [&] { return gt::swipe(a, b, 0.5, extent); }},
    };
    for (const auto& c : cases) {
        QImage alone, split;
        {
            // Lives only for this block, so the reference run is over and the override gone before
            // the five-thread one is made.
            const graphics::filters::kernels::WorkerCountOverride one(1);
            alone = c.run();
        }
        {
            // Five threads: band boundaries at uneven rows of every picture above.
            const graphics::filters::kernels::WorkerCountOverride five(5);
            split = c.run();
        }
        // These three checks must stop the test, because the row comparison below reads both
        // pictures with one width and height.
        ASSERT_FALSE(alone.isNull()) << c.name;
        ASSERT_EQ(split.size(), alone.size()) << c.name;
        ASSERT_EQ(split.format(), alone.format()) << c.name;
        int differing = 0;
        // Compares bytes with no tolerance, alpha included. Only width x 4 bytes of each row are
        // read, so any padding after the pixels cannot count as a difference.
        for (int y = 0; y < alone.height(); ++y)
            differing +=
                std::memcmp(alone.constScanLine(y), split.constScanLine(y), size_t(alone.width()) * 4) != 0;
        EXPECT_EQ(differing, 0) << c.name << ": rows that differ";
    }
}

TEST(FilterConcurrency, WorkIsSplitOverTheThreadsAskedFor) {
    namespace kernels = graphics::filters::kernels;
    // How many threads run the bands of a heavy loop; each band waits (up to a deadline) until `expected`
    // threads have come, so that a helper that starts late is still counted.
    const auto threadsUsed = [](size_t expected) {
        std::mutex mutex;
        std::condition_variable arrived;
        std::set<std::thread::id> seen;
        // One deadline shared by all bands, not a wait per band: if too few threads come, the loop
        // still ends and the count fails instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        kernels::parallelFor(1000, 1e6, [&](int, int) {
            std::unique_lock<std::mutex> lock(mutex);
            // A set, so a thread that runs several bands counts once.
            seen.insert(std::this_thread::get_id());
            arrived.notify_all();
            // Waiting releases the mutex, which lets the other bands in to register. With expected
            // at 1 the condition already holds, yet any further thread would still be recorded.
            arrived.wait_until(lock, deadline, [&] { return seen.size() >= expected; });
        });
        // Read without the lock, which relies on parallelFor returning only after its bands have
        // finished.
        return seen.size();
    };
    // Taken before any override, as the value to which the count must return.
    const int affinity = kernels::workerCount();
    {
        const kernels::WorkerCountOverride five(5);
        EXPECT_EQ(kernels::workerCount(), 5);
        EXPECT_EQ(threadsUsed(5), 5u);
        // Only on the thread that made it.
        std::thread([&] { EXPECT_EQ(kernels::workerCount(), affinity); }).join();
    }
    EXPECT_EQ(kernels::workerCount(), affinity);
    const kernels::WorkerCountOverride one(1);
    EXPECT_EQ(threadsUsed(1), 1u);
}

TEST(FilterConcurrency, ParallelLoopsFromSeveralCallersAndNestedLoopsVisitEveryItemOnce) {
    // Several callers share the helper threads; one caller's items also run loops of their own, which
    // must not wait on helpers that are all busy with the outer loops.
    constexpr int kCallers = 6;
    constexpr int kItems = 997;
    // Atomics can be neither copied nor moved, so each inner vector is built in place at its full
    // size, with counts of zero.
    std::vector<std::vector<std::atomic<int>>> visits;
    for (int c = 0; c < kCallers; ++c) visits.emplace_back(kItems);
    std::atomic<int> innerItems{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([&, c] {
            for (int round = 0; round < 20; ++round)
                graphics::filters::kernels::parallelFor(kItems, 1e6, [&](int begin, int end) {
                    for (int i = begin; i < end; ++i) {
                        // Atomic, so an item handed to two bands at once shows up as an extra
                        // visit instead of a lost update.
                        ++visits[size_t(c)][size_t(i)];
                        // True for items 0, 97, ... 970, which makes 11 nested loops a round.
                        if (c == 0 && i % 97 == 0)
                            graphics::filters::kernels::parallelFor(64, 1e6, [&](int b, int e) { innerItems += e - b; });
                    }
                });
        });
    for (auto& caller : callers) caller.join();
    // Each round visits an item once, so 20 rounds must leave exactly 20; a skipped item leaves
    // less, a repeated one more.
    for (int c = 0; c < kCallers; ++c)
        for (int i = 0; i < kItems; ++i) ASSERT_EQ(visits[size_t(c)][size_t(i)].load(), 20) << c << ", " << i;
    // Nested ranges add their lengths: 20 rounds x 11 loops x 64 items = 14080.
    EXPECT_EQ(innerItems.load(), 20 * 11 * 64);
}

}  // namespace
