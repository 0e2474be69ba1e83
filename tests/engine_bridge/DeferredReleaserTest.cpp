// The deferred releaser's bookkeeping, with a destroyer that records instead of calling the engine: a
// handle given up while frames run waits for exactly the frames that began before it was given up.
#include "Veltrane/Utils/Helper/ZQGLDeferredReleaser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = ZQGLDeferredReleaser::Kind;

struct Recorder {
    std::vector<std::pair<Kind, ZQOpenglHandle>> destroyed;
    std::shared_ptr<ZQGLDeferredReleaser> make() {
        return std::make_shared<ZQGLDeferredReleaser>([this](Kind k, ZQOpenglHandle h) {
            destroyed.push_back({k, h});
        });
    }
};

ZQOpenglHandle handle(int n) {
    return reinterpret_cast<ZQOpenglHandle>(uintptr_t(0x1000 + 16 * n));
}

}  // namespace

TEST(DeferredReleaser, HandleGivenUpWithNoFrameRunningIsDestroyedAtOnceAndNullIsIgnored) {
    Recorder rec;
    auto r = rec.make();
    r->releaseTransition(nullptr);
    r->releaseFilter(handle(1));
    r->releaseBlurBackground(handle(2));
    ASSERT_EQ(rec.destroyed.size(), 2u);
    EXPECT_EQ(rec.destroyed[0], std::make_pair(Kind::Filter, handle(1)));
    EXPECT_EQ(rec.destroyed[1], std::make_pair(Kind::BlurBackground, handle(2)));
    EXPECT_EQ(r->pendingCount(), 0u);
}

TEST(DeferredReleaser, HandleWaitsForTheFramesThatBeganBeforeItsRelease) {
    Recorder rec;
    auto r = rec.make();
    const uint64_t early = r->beginFrame();
    r->releaseTransition(handle(1));
    const uint64_t late = r->beginFrame();  // began after the release: cannot be using handle 1
    EXPECT_TRUE(rec.destroyed.empty());
    EXPECT_EQ(r->pendingCount(), 1u);

    r->endFrame(early);
    ASSERT_EQ(rec.destroyed.size(), 1u) << "the late frame must not hold the handle back";
    EXPECT_EQ(rec.destroyed[0], std::make_pair(Kind::Transition, handle(1)));
    r->endFrame(late);
    EXPECT_EQ(rec.destroyed.size(), 1u);
    EXPECT_EQ(r->openFrameCount(), 0u);
}

TEST(DeferredReleaser, OverlappingFramesEndingOutOfOrderReleaseEachHandleOnce) {
    Recorder rec;
    auto r = rec.make();
    const uint64_t a = r->beginFrame();
    const uint64_t b = r->beginFrame();
    r->releaseFilter(handle(1));  // a and b may use it
    const uint64_t c = r->beginFrame();
    r->releaseFilter(handle(2));  // a, b and c may use it
    r->endFrame(b);
    r->endFrame(c);
    EXPECT_TRUE(rec.destroyed.empty()) << "frame a still runs";
    r->endFrame(a);
    ASSERT_EQ(rec.destroyed.size(), 2u);
    EXPECT_EQ(rec.destroyed[0].second, handle(1));
    EXPECT_EQ(rec.destroyed[1].second, handle(2));
    r->endFrame(a);  // a second end of the same frame changes nothing
    EXPECT_EQ(rec.destroyed.size(), 2u);
    EXPECT_EQ(r->pendingCount(), 0u);
}

TEST(DeferredReleaser, FrameScopeClosesItsFrameAndTheReleaserDestroysLeftoversAtItsEnd) {
    Recorder rec;
    {
        auto r = rec.make();
        {
            ZQGLDeferredReleaser::FrameScope frame(r);
            EXPECT_EQ(r->openFrameCount(), 1u);
            r->releaseTransition(handle(3));
            EXPECT_TRUE(rec.destroyed.empty());
        }
        EXPECT_EQ(rec.destroyed.size(), 1u);
        EXPECT_EQ(r->openFrameCount(), 0u);
        const uint64_t open = r->beginFrame();
        (void)open;
        r->releaseTransition(handle(4));
        EXPECT_EQ(rec.destroyed.size(), 1u);
    }
    EXPECT_EQ(rec.destroyed.size(), 2u) << "nothing given up may leak when the releaser goes";
}
