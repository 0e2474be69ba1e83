// The engine used from several threads at once, as several compositors use it: each caller with its own
// handles, every call a task on the one rendering thread. Results must equal those of a single caller.
#include "GlTestSupport.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using gltest::Picture;

namespace {

// Also the number of entries in the filter list below and, doubled, the count of finished frames
// the stop test waits for.
constexpr int kThreads = 4;
constexpr int kRounds = 8;

// One caller's input and the three pictures a lone caller got from it. They are filled in before
// the first thread starts and only read afterwards through const references, so the threads share
// them without a lock.
struct Work {
    ZQGL_FILTER filter;
    int fillKind;
    Picture in;
    Picture filtered;
    Picture filled;
    Picture chained;
};

// What one compositor does per frame: a filter through its handle, the background fill and a chain.
bool renderFrame(ZQOpenglHandle filter, ZQOpenglHandle fill, const Work& w, Picture& filtered, Picture& filled,
                 Picture& chained) {
    // The braces zero the fields that are not set below.
    ZQGLEffectEntry e{};
    e.kind = ZQGL_EFFECT_FILTER;
    e.id = w.filter;
    e.duration = 4.0f;
    e.time = 0.2f;
    ZQGLEffectEntry* list[] = {&e};
    // The three calls are joined by &&, so the first failure skips the rest and leaves their
    // pictures as they were. On false, the caller must not compare the pictures.
    return ZQOpenglFilter(filter, filtered.data(), w.in.width, w.in.height, 4, w.in.data(), 4.0f, 0.2f) == 1 &&
           ZQOpenglRenderBlurBackground(fill, filled.data(), filled.width, filled.height, 4, w.in.data(),
                                        w.in.width, w.in.height) == 1 &&
           ZQOpenglEffect(list, 1, chained.data(), w.in.width, w.in.height, w.in.data(), nullptr) == 1;
}

TEST(ConcurrentCallers, EachCallerGetsTheResultsOfASingleCaller) {
    REQUIRE_ENGINE();
    const ZQGL_FILTER filters[kThreads] = {8, 12, 15, 17};
    std::vector<Work> work;
    for (int t = 0; t < kThreads; ++t) {
        // The fill kinds run 0, 1, 2, 0 over the four callers. The filled picture is 27 x 48, the
        // input's sides exchanged, so the fill has to deal with a source of another shape.
        Work w{filters[t], t % 3, Picture::noise(48, 27, uint32_t(t + 1)), Picture(48, 27), Picture(27, 48),
               Picture(48, 27)};
        // These handles are destroyed before the threads start; each thread makes its own, so the
        // comparison also covers a newly built pipeline.
        ZQOpenglHandle filter = ZQOpenglCreateFilter(w.filter);
        ZQOpenglHandle fill = ZQOpenglCreateBlurBackground(w.fillKind);
        ASSERT_TRUE(filter && fill);
        ASSERT_TRUE(renderFrame(filter, fill, w, w.filtered, w.filled, w.chained));
        ZQOpenglDestroyFilter(filter);
        ZQOpenglDestroyBlurBackground(fill);
        work.push_back(std::move(w));
    }

    std::atomic<int> failures{0};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while the thread may still be starting. The
        // vectors and counters are captured by reference, which holds because the threads are
        // joined before they go out of scope.
        threads.emplace_back([&, t] {
            const Work& w = work[size_t(t)];
            ZQOpenglHandle filter = ZQOpenglCreateFilter(w.filter);
            ZQOpenglHandle fill = ZQOpenglCreateBlurBackground(w.fillKind);
            if (!filter || !fill) ++failures;
            Picture filtered(48, 27), filled(27, 48), chained(48, 27);
            // With a null handle no round runs, so a failed creation counts as one failure and not
            // as eight more.
            for (int round = 0; round < kRounds && filter && fill; ++round) {
                if (!renderFrame(filter, fill, w, filtered, filled, chained)) {
                    ++failures;
                    // After a failed frame the buffers may still hold the last round's pixels, so
                    // they are not compared.
                    continue;
                }
                // Byte for byte, without a tolerance: both sides come from the same engine with
                // the same input, so a difference points to state leaking between callers.
                if (filtered.pixels != w.filtered.pixels || filled.pixels != w.filled.pixels ||
                    chained.pixels != w.chained.pixels)
                    ++mismatches;
            }
            ZQOpenglDestroyFilter(filter);
            ZQOpenglDestroyBlurBackground(fill);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(ConcurrentCallers, HandlesComeAndGoWhileOthersRender) {
    REQUIRE_ENGINE();
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread renderer([&] {
        const Picture in = Picture::noise(16, 16, 3);
        Picture out(16, 16);
        ZQOpenglHandle invert = ZQOpenglCreateFilter(17);
        if (!invert) ++failures;
        // The flag is read before each frame, so the thread leaves after at most one more render
        // once it is set.
        while (!done.load() && invert)
            if (ZQOpenglFilter(invert, out.data(), 16, 16, 4, in.data(), 1, 0) != 1) ++failures;
        ZQOpenglDestroyFilter(invert);
    });
    std::vector<std::thread> makers;
    for (int t = 0; t < 3; ++t) {
        makers.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                // Three threads with ten rounds of two handles make 60 creations and 60
                // destructions beside the running renders.
                ZQOpenglHandle wipe = ZQOpenglCreateTransition(58);
                ZQOpenglHandle grey = ZQOpenglCreateFilter(12);
                if (!wipe || !grey) ++failures;
                ZQOpenglDestroyTransition(wipe);
                ZQOpenglDestroyFilter(grey);
            }
        });
    }
    // The makers are joined first so that the renderer stays busy while they work. Joining the
    // renderer before setting the flag would wait forever, since nothing else ends its loop when
    // its handle is valid.
    for (std::thread& maker : makers) maker.join();
    done.store(true);
    renderer.join();
    EXPECT_EQ(failures.load(), 0);
}

// Exits 0 when every caller was released by the stop and later calls fail.
[[noreturn]] void stopWhileCallersRender() {
    alarm(60);
    // Exit code 2 means the engine did not start, 3 that a filter could still be created after the
    // stop; the parent accepts only 0.
    if (ZQImageProcessInitialize("openGlLog.log") != 1) _exit(2);
    std::atomic<int> rendered{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&] {
            const Picture in = Picture::noise(64, 64, 1);
            Picture out(64, 64);
            ZQOpenglHandle handle = ZQOpenglCreateFilter(10);
            // The first call that does not return 1 ends the loop; this is how a caller learns of
            // the stop.
            while (handle && ZQOpenglFilter(handle, out.data(), 64, 64, 4, in.data(), 1, 0) == 1)
                ++rendered;
            ZQOpenglDestroyFilter(handle);
        });
    }
    while (rendered.load() < kThreads * 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Reached once 8 frames are done in total, not two per caller, and with the callers still
    // looping, so the stop meets calls in progress.
    ZQImageProcessDeinitialize();
    for (std::thread& caller : callers) caller.join();  // every caller was released
    // _exit leaves without running static destructors or exit handlers, so the code reflects this
    // check alone.
    _exit(ZQOpenglCreateFilter(12) == nullptr ? 0 : 3);
}

TEST(ConcurrentCallers, AStopReleasesEveryWaitingCaller) {
    if (!gltest::haveDisplay()) VT_END_TEST_WITHOUT_OPENGL(testsupport::displayProblem());
    // The threadsafe style starts the test program anew for the child. A plain fork would copy
    // only the calling thread, and a rendering thread started by an earlier test would be missing
    // there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a process of its own: the stop is for good. The alarm ends a child that hangs.
    EXPECT_EXIT(stopWhileCallersRender(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
