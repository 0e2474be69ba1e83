// Two compositor threads use the bridge at once, each with its own handles, while a third gives handles up
// through the deferred releaser: every result equals that of a single caller, and every handle given up
// is destroyed once the frames end.
#include "BridgeTestSupport.h"

#include "ImageProcess/ZQImageProcess.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"

#include <atomic>
#include <thread>

using bridgetest::maxDifference;
using bridgetest::noiseRgba;
using bridgetest::toImage;
using bridgetest::toRgba;
using Bridge = ZQOpenGLTransitionHelper;

namespace {

constexpr int kW = 33;
constexpr int kH = 19;
constexpr int kRounds = 6;

struct Frame {
    std::vector<uint8_t> transition, filter, fill, batch;
};

struct Caller {
    ZQGL_TRANSITION transitionId;
    ZQGL_FILTER filterId;
    int64_t batchCode;
    QImage from, to;
    std::vector<uint8_t> fromBytes, toBytes;
};

// One compositor frame through the bridge: a transition, a filter, the fill and a filter batch.
bool renderFrame(const Caller& c, ZQOpenglHandle transition, ZQOpenglHandle filter, ZQOpenglHandle fill,
                 Frame& out) {
    ZQGLDeferredReleaser::FrameScope frame;
    const auto t =
        Bridge::transitionWithGLTransitionInputImageWithPionterTargetWithPionterInputTimeTotalTimeWithSize(
            transition, c.fromBytes, c.toBytes, 0.8, 2.0, QSizeF(kW, kH));
    const auto f = Bridge::filterWithGLTransition(filter, c.from, 4.0f, 1.2f);
    const auto b = Bridge::renderBlurBackground(fill, c.from, QSizeF(kH, kW));
    auto item = ZQAVFilterItem::create(QStringLiteral("f"), c.batchCode, media::Time::zero());
    const auto e = Bridge::filterWithGLFileters({item}, c.to, media::Time::makeWithSeconds(0.6));
    out = {toRgba(t.image), toRgba(f.image), toRgba(b.image), toRgba(e.image)};
    return t.rendered && f.rendered && b.rendered && e.rendered;
}

}  // namespace

TEST(BridgeConcurrency, TwoThreadsGetTheResultsOfASingleCaller) {
    REQUIRE_BRIDGE_ENGINE();
    std::vector<Caller> callers;
    const ZQGL_TRANSITION transitions[] = {2, 7};
    const ZQGL_FILTER filters[] = {27, 12};
    const int64_t batchCodes[] = {117, 128};
    for (int i = 0; i < 2; ++i) {
        Caller c{transitions[i],
                 filters[i],
                 batchCodes[i],
                 {},
                 {},
                 noiseRgba(kW, kH, uint32_t(10 + i)),
                 noiseRgba(kW, kH, uint32_t(20 + i))};
        c.from = toImage(c.fromBytes, kW, kH);
        c.to = toImage(c.toBytes, kW, kH);
        callers.push_back(std::move(c));
    }

    // Single-caller results first.
    std::vector<Frame> expected(callers.size());
    for (size_t i = 0; i < callers.size(); ++i) {
        ZQOpenglHandle t = Bridge::createGLTransitionWithTransitionType(callers[i].transitionId);
        ZQOpenglHandle f = Bridge::createGLFilterWithFillterType(callers[i].filterId);
        ZQOpenglHandle b = ZQOpenglCreateBlurBackground(int32_t(i));
        ASSERT_TRUE(t && f && b);
        ASSERT_TRUE(renderFrame(callers[i], t, f, b, expected[i]));
        Bridge::destroyGLTransition(t);
        Bridge::destroyGLFilter(f);
        ZQOpenglDestroyBlurBackground(b);
    }

    auto releaser = ZQGLDeferredReleaser::sharedInstance();
    std::atomic<int> mismatches{0}, failures{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < callers.size(); ++i) {
        threads.emplace_back([&, i] {
            const Caller& c = callers[i];
            ZQOpenglHandle fill = ZQOpenglCreateBlurBackground(int32_t(i));
            for (int round = 0; round < kRounds; ++round) {
                // Handles made per round and given up while the other thread draws, as clips leave windows.
                ZQOpenglHandle t = Bridge::createGLTransitionWithTransitionType(c.transitionId);
                ZQOpenglHandle f = Bridge::createGLFilterWithFillterType(c.filterId);
                Frame got;
                if (!renderFrame(c, t, f, fill, got)) ++failures;
                if (maxDifference(got.transition, expected[i].transition) != 0 ||
                    maxDifference(got.filter, expected[i].filter) != 0 ||
                    maxDifference(got.fill, expected[i].fill) != 0 ||
                    maxDifference(got.batch, expected[i].batch) != 0)
                    ++mismatches;
                releaser->releaseTransition(t);
                releaser->releaseFilter(f);
            }
            releaser->releaseBlurBackground(fill);
        });
    }
    // A third thread opens frames of its own, as another compositor would, holding releases back.
    std::thread other([&] {
        while (!done.load()) {
            ZQGLDeferredReleaser::FrameScope frame;
            std::this_thread::yield();
        }
    });
    for (auto& t : threads) t.join();
    done = true;
    other.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(releaser->openFrameCount(), 0u);
    EXPECT_EQ(releaser->pendingCount(), 0u) << "every handle given up is destroyed once the frames end";
}
