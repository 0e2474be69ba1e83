#include "tests/engine_compositor/CompositorTestSupport.h"

#include "TestSupport.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace compositortest;

namespace {

// A smaller render size than the other compositor cases: many frames per thread.
const QSize kSmallRender(96, 54);
constexpr int kFrames = 60;

class CompositorConcurrencyTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { engineRuns = ZQOpenGLTransitionHelper::initDraw(); }
    void SetUp() override {
        if (!engineRuns) VT_END_TEST_WITHOUT_OPENGL(testsupport::displayProblem());
        releaser =
            std::make_shared<ZQGLDeferredReleaser>([this](ZQGLDeferredReleaser::Kind kind, ZQOpenglHandle h) {
                if (kind == ZQGLDeferredReleaser::Kind::Transition) ++destroyed;
                ZQGLDeferredReleaser::destroyThroughEngine(kind, h);
            });
        // A clip with a GPU transition into a picture, under a CPU and a GPU filter.
        first = timeline.addVideo(4.0);
        timeline.addPhoto(solid(kSource, Qt::blue), 2.0);
        timeline.store.addTransitionOnItem(first, 115);
        timeline.addFilter(15, 0.0, 6.0);
        timeline.addFilter(112, 1.0, 4.0);
    }
    // 60 frames from `start`, 1/30 s apart.
    static std::vector<double> times(double start) {
        std::vector<double> list;
        for (int i = 0; i < kFrames; ++i) list.push_back(start + i / 30.0);
        return list;
    }
    // Source frames that differ from frame to frame.
    static QHash<int, QImage> sources(double time) {
        return {{1, solid(kSource, QColor(200, int(time * 60) % 256, 40))}};
    }
    std::vector<QImage> renderAlone(const std::vector<double>& list) {
        auto compositor = makeCompositor(timeline, releaser);
        std::vector<QImage> frames;
        for (double t : list) frames.push_back(compose(*compositor, t, sources(t), kSmallRender));
        return frames;
    }

    static bool engineRuns;
    std::shared_ptr<ZQGLDeferredReleaser> releaser;
    std::atomic<int> destroyed{0};
    Timeline timeline;
    std::shared_ptr<ZQAVVideoItem> first;
};
bool CompositorConcurrencyTest::engineRuns = false;

struct CompositorRun {
    std::vector<double> times;
    std::vector<QImage> expected;
    std::size_t maxHandles = 0;
    int mismatches = 0;
};

}  // namespace

TEST_F(CompositorConcurrencyTest, TwoCompositorsAtOnceRenderWhatOneRendersAlone) {
    const std::vector<double> inside = times(2.0), outside = times(0.0);
    // Each pair: one compositor inside the clip's GPU transition window and one outside it, then both
    // inside the same window.
    const std::vector<std::pair<std::vector<double>, std::vector<double>>> pairs = {{inside, outside},
                                                                                    {inside, inside}};
    const std::vector<QImage> insideAlone = renderAlone(inside), outsideAlone = renderAlone(outside);
    ASSERT_EQ(insideAlone.size(), std::size_t(kFrames));
    ASSERT_FALSE(insideAlone.front().isNull());

    for (const auto& [a, b] : pairs) {
        CompositorRun runs[2];
        runs[0].times = a;
        runs[0].expected = a.front() == 2.0 ? insideAlone : outsideAlone;
        runs[1].times = b;
        runs[1].expected = b.front() == 2.0 ? insideAlone : outsideAlone;
        std::vector<std::thread> threads;
        for (CompositorRun& run : runs) {
            threads.emplace_back([this, &run] {
                auto compositor = makeCompositor(timeline, releaser);
                for (std::size_t i = 0; i < run.times.size(); ++i) {
                    const QImage frame = compose(*compositor, run.times[i], sources(run.times[i]), kSmallRender);
                    if (frame != run.expected[i]) ++run.mismatches;
                    run.maxHandles = std::max(run.maxHandles, compositor->liveTransitionHandleCount());
                }
            });
        }
        for (auto& thread : threads) thread.join();
        for (const CompositorRun& run : runs) {
            EXPECT_EQ(run.mismatches, 0);
            EXPECT_EQ(run.maxHandles, run.times.front() == 2.0 ? 1u : 0u);
        }
    }
    // Every handle made was destroyed once its compositor was done with it; none is pending.
    EXPECT_EQ(releaser->pendingCount(), 0u);
    // One per compositor: those inside the window made it there, those outside made it ahead in the
    // window's lead (the last second before it) and gave it up unused.
    EXPECT_EQ(destroyed.load(), 6);
    EXPECT_EQ(first->glTransition(), nullptr);
}

TEST_F(CompositorConcurrencyTest, EditsOnTheMainThreadWhileCompositorsRenderAreSafe) {
    std::atomic<int> composed{0}, finished{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 2; ++k) {
        threads.emplace_back([&, k] {
            auto compositor = makeCompositor(timeline, releaser);
            for (int i = 0; i < kFrames; ++i) {
                const double t = (k == 0 ? 2.0 : 0.0) + i / 30.0;
                if (!compose(*compositor, t, sources(t), kSmallRender).isNull()) ++composed;
            }
            ++finished;
        });
    }
    // The editors change the clip while both render: a new GPU code inside the window, colour and flips.
    for (int i = 0; finished.load() < 2; ++i) {
        first->updateTransitionType(i % 2 ? 115 : 120);
        first->setSaturation(i % 2 ? 1.0 : 0.5);
        first->setFlipHorizontal(i % 2);
        std::this_thread::yield();
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(composed.load(), 2 * kFrames);
    EXPECT_EQ(releaser->pendingCount(), 0u);
}
