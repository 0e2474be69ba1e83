// GPU filters and transitions through the OpenGL effects engine, and a photo over the GPU background fill
// drawn frame after frame in the same memory (needs a display).
#include "CompositorTestSupport.h"

#include "TestSupport.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"
#include "platform/media/VideoCompositionRenderContext.h"
#include "platform/media/VideoCompositionRequest.h"

#include <malloc.h>
#include <sys/resource.h>

#include <atomic>

using namespace compositortest;

namespace {

class GpuEffectsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { engineRuns = ZQOpenGLTransitionHelper::initDraw(); }
    void SetUp() override {
        if (!engineRuns) VT_END_TEST_WITHOUT_OPENGL(testsupport::displayProblem());
        releaser = std::make_shared<ZQGLDeferredReleaser>(
            [this](ZQGLDeferredReleaser::Kind kind, ZQOpenglHandle handle) {
                if (kind == ZQGLDeferredReleaser::Kind::Transition) ++destroyedTransitions;
                ZQGLDeferredReleaser::destroyThroughEngine(kind, handle);
            });
    }
    static bool engineRuns;
    std::shared_ptr<ZQGLDeferredReleaser> releaser;
    std::atomic<int> destroyedTransitions{0};
};
bool GpuEffectsTest::engineRuns = false;

}  // namespace

TEST_F(GpuEffectsTest, GpuFilterAppliesOverItsRangeOnly) {
    Timeline timeline;
    timeline.addVideo(3.0);
    timeline.addFilter(117, 1.0, 1.0);  // invert
    auto compositor = makeCompositor(timeline, releaser);
    const QHash<int, QImage> red{{1, solid(kSource, Qt::red)}};
    EXPECT_TRUE(sameColour(pixelAt(compose(*compositor, 0.5, red, kRender), 0.5, 0.5), Qt::red));
    EXPECT_TRUE(sameColour(pixelAt(compose(*compositor, 1.5, red, kRender), 0.5, 0.5), Qt::cyan));
    EXPECT_TRUE(sameColour(pixelAt(compose(*compositor, 2.5, red, kRender), 0.5, 0.5), Qt::red));
}

TEST_F(GpuEffectsTest, GpuFilterRunsAfterTheCpuFilters) {
    Timeline timeline;
    timeline.addVideo(3.0);
    timeline.addFilter(117, 0.0, 3.0);  // GPU invert on the first filter track
    timeline.addFilter(3, 0.0, 3.0);    // CPU mono on the second
    auto compositor = makeCompositor(timeline, releaser);
    // Mono first gives grey g; inverted: 255 - g in every channel.
    const QColor c = pixelAt(compose(*compositor, 1.0, {{1, solid(kSource, Qt::red)}}, kRender), 0.5, 0.5);
    EXPECT_LE(std::abs(c.red() - c.green()), 4);
    EXPECT_LE(std::abs(c.green() - c.blue()), 4);
    EXPECT_GT(c.red(), 128);
}

TEST_F(GpuEffectsTest, GpuTransitionRunsOverTheWindowWithOneHandleOfItsOwn) {
    Timeline timeline;
    const auto first = timeline.addVideo(4.0);
    timeline.addPhoto(solid(kSource, Qt::blue), 3.0);
    timeline.store.addTransitionOnItem(first, 115);  // push down
    auto compositor = makeCompositor(timeline, releaser);
    const QHash<int, QImage> red{{1, solid(kSource, Qt::red)}};

    EXPECT_TRUE(sameColour(pixelAt(compose(*compositor, 1.0, red, kRender), 0.5, 0.5), Qt::red));
    EXPECT_EQ(compositor->liveTransitionHandleCount(), 0u);

    EXPECT_TRUE(sameColour(pixelAt(compose(*compositor, 2.0, red, kRender), 0.5, 0.5), Qt::red));
    EXPECT_EQ(compositor->liveTransitionHandleCount(), 1u);
    const QImage middle = compose(*compositor, 3.0, red, kRender);
    const QColor upper = pixelAt(middle, 0.5, 0.25), lower = pixelAt(middle, 0.5, 0.75);
    EXPECT_TRUE((sameColour(upper, Qt::red) && sameColour(lower, Qt::blue)) ||
                (sameColour(upper, Qt::blue) && sameColour(lower, Qt::red)));
    const QImage last = compose(*compositor, 4.0 - 1.0 / 30, red, kRender);
    EXPECT_TRUE(sameColour(pixelAt(last, 0.5, 0.5), Qt::blue));
    EXPECT_EQ(compositor->liveTransitionHandleCount(), 1u);
    EXPECT_EQ(first->glTransition(), nullptr);  // the clip's field is not used

    // A new code inside the window: the old handle is given up, a new one made.
    first->setTransitionType(116);
    compose(*compositor, 3.0, red, kRender);
    EXPECT_EQ(compositor->liveTransitionHandleCount(), 1u);
    EXPECT_EQ(destroyedTransitions.load(), 1);

    // Leaving the window (a seek back) gives the handle up.
    compose(*compositor, 1.0, red, kRender);
    EXPECT_EQ(compositor->liveTransitionHandleCount(), 0u);
    EXPECT_EQ(destroyedTransitions.load(), 2);

    compose(*compositor, 3.0, red, kRender);
    compositor.reset();
    EXPECT_EQ(destroyedTransitions.load(), 3);  // destroyed with the compositor
    EXPECT_EQ(releaser->pendingCount(), 0u);
}

namespace {

// Minor page faults of the calling thread so far: each is a page touched for the first time since the
// system gave it (again).
long faultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

}  // namespace

TEST_F(GpuEffectsTest, PhotoOverTheFillIsDrawnInTheMemoryOfTheLastFrame) {
    // A 3:2 photo in a 16:9 frame, as a camera's photo in an export: drawn at 1080x720 with the fill
    // around it.
    const QSize render(1280, 720);
    Timeline timeline;
    timeline.addPhoto(quadrants(QSize(1800, 1200)), 3.0);
    auto compositor = makeCompositor(timeline, releaser);
    const auto context = media::VideoCompositionRenderContext::create(render);
    compositor->renderContextChanged(context);
    const QHash<int, QImage> sources{{1, solid(QSize(640, 360), Qt::black)}};
    QImage frame;
    const auto drawAt = [&](double t) {
        frame = QImage();
        compositor->finishCompositionRequest(std::make_shared<media::VideoCompositionRequest>(
            sec(t), context, nullptr, sources, [&frame](media::VideoCompositionRequest::Result result) {
                if (result.status == media::VideoCompositionRequest::Result::Status::Composed)
                    frame = result.frame;
            }));
        return !frame.isNull();
    };
    ASSERT_TRUE(drawAt(0.5));
    ASSERT_NE(compositor->glBlurBackground(), nullptr);
    ASSERT_TRUE(drawAt(0.6));
    frame = QImage();  // back to the context's pool, as the encoder gives it back

    // glibc gives free memory at the top of a thread's heap back to the system after a frame whenever
    // nothing above it is in use - which a large photo's decode brings about. Giving back every free page
    // at once makes that so whatever the heap looks like: a frame that made its fill's 10 MB anew would
    // fault each of their pages in again (some 3,300 at this size).
    malloc_trim(0);
    const long before = faultsOfThisThread();
    ASSERT_TRUE(drawAt(0.7));
    const long faults = faultsOfThisThread() - before;
    const long framePages = long(render.width()) * render.height() * 4 / 4096;
    EXPECT_LT(faults, framePages / 8) << "pages faulted in by one frame";
    // Drawn as ever: the photo in the middle, black bars at the sides.
    EXPECT_TRUE(sameColour(pixelAt(frame, 0.3, 0.25), Qt::red));
    EXPECT_TRUE(sameColour(pixelAt(frame, 0.7, 0.75), Qt::white));
    EXPECT_TRUE(sameColour(pixelAt(frame, 0.02, 0.5), Qt::black));
}
