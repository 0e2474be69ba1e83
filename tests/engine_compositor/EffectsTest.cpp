#include "CompositorTestSupport.h"

#include <QPainter>

using namespace compositortest;

namespace {


}  // namespace

TEST(CompositorEffects, FilterOfTheFilterTrackAppliesOverItsRangeOnlyBarsIncluded) {
    Timeline timeline;
    timeline.addVideo(3.0);
    timeline.addFilter(9, 1.0, 1.0);  // colour invert over [1, 2]
    auto compositor = makeCompositor(timeline);
    const QHash<int, QImage> red{{1, solid(kSource, Qt::red)}};
    struct Case {
        double time;
        QColor centre, bar;
    };
    const Case cases[] = {{0.5, Qt::red, Qt::black}, {1.5, Qt::cyan, Qt::white}, {2.5, Qt::red, Qt::black}};
    for (const Case& c : cases) {
        const QImage frame = compose(*compositor, c.time, red, kRender);
        EXPECT_TRUE(sameColour(pixelAt(frame, 0.5, 0.5), c.centre)) << c.time;
        EXPECT_TRUE(sameColour(pixelAt(frame, 0.03, 0.5), c.bar)) << c.time;
    }
}

TEST(CompositorEffects, UnknownFilterCodeLeavesTheFrameWithoutIt) {
    Timeline timeline;
    timeline.addVideo(3.0);
    timeline.addFilter(77, 0.0, 3.0);
    auto compositor = makeCompositor(timeline);
    const QImage frame = compose(*compositor, 1.0, {{1, solid(kSource, Qt::red)}}, kRender);
    EXPECT_TRUE(sameColour(pixelAt(frame, 0.5, 0.5), Qt::red));
}

TEST(CompositorEffects, CpuTransitionRunsOverTheWholeWindowIntoTheNextClip) {
    Timeline timeline;
    const auto first = timeline.addVideo(4.0);
    timeline.addPhoto(solid(kSource, Qt::blue), 3.0);
    timeline.store.addTransitionOnItem(first, 1);  // dissolve
    ASSERT_TRUE(first->containTransition());
    auto compositor = makeCompositor(timeline);
    const QHash<int, QImage> red{{1, solid(kSource, Qt::red)}};
    struct Case {
        double time;
        QColor centre;
    };
    const Case cases[] = {
        {1.0, Qt::red},                       // before the window
        {2.0, Qt::red},                       // the window's start: tween 0
        {3.0, QColor(128, 0, 128)},           // its middle: half way
        {4.0 - 1.0 / 30, QColor(4, 0, 251)},  // its last frame: almost the next clip
        {4.5, Qt::blue},                      // the next clip itself
    };
    for (const Case& c : cases) {
        const QImage frame = compose(*compositor, c.time, red, kRender);
        EXPECT_TRUE(sameColour(pixelAt(frame, 0.5, 0.5), c.centre)) << c.time;
        EXPECT_TRUE(sameColour(pixelAt(frame, 0.03, 0.5), Qt::black)) << c.time;
    }
    EXPECT_EQ(compositor->liveTransitionHandleCount(), 0u);  // CPU codes hold no GPU handle
}

TEST(CompositorEffects, LastClipBlendsIntoBlackAndAnUnknownCodeDrawsTheClipPlainly) {
    Timeline timeline;
    const auto only = timeline.addVideo(4.0);
    timeline.store.addTransitionOnItem(only, 1);
    auto compositor = makeCompositor(timeline);
    const QHash<int, QImage> red{{1, solid(kSource, Qt::red)}};
    EXPECT_TRUE(sameColour(pixelAt(compose(*compositor, 3.0, red, kRender), 0.5, 0.5), QColor(128, 0, 0)));

    only->setTransitionType(50);  // no transition draws this code
    EXPECT_TRUE(sameColour(pixelAt(compose(*compositor, 3.0, red, kRender), 0.5, 0.5), Qt::red));
}

TEST(CompositorEffects, PhotoMotionMovesThePictureOverItsFirstTwoSeconds) {
    // A blue border a tenth of the width wide around red, at the render size; motion 10 grows it to 1.2.
    const QSize render(320, 180);
    QImage picture = solid(render, Qt::blue);
    QPainter(&picture).fillRect(QRect(32, 18, 256, 144), Qt::red);
    Timeline timeline;
    const auto photo = timeline.addPhoto(picture, 4.0);
    photo->setAnimationType(10);
    auto compositor = makeCompositor(timeline);
    struct Case {
        double tween, x;
        QColor expected;
    };
    const Case cases[] = {
        {0.0, 0.03, Qt::blue}, {0.0, 0.08, Qt::blue},  // plain fit
        {1.0, 0.03, Qt::blue}, {1.0, 0.08, Qt::red},   // 1.1 times: the border ends at 0.06
        {2.0, 0.03, Qt::red},  {2.0, 0.08, Qt::red},   // 1.2 times: the border ends at 0.02
        {3.0, 0.03, Qt::red},                          // the end state holds
    };
    for (const Case& c : cases) {
        const QImage frame = compose(*compositor, c.tween, {{1, solid({64, 36}, Qt::black)}}, render);
        EXPECT_TRUE(sameColour(pixelAt(frame, c.x, 0.5), c.expected)) << c.tween << " at " << c.x;
    }
}

TEST(CompositorEffects, PictureClipIsDrawnFromItsFileWithoutASourceFrame) {
    Timeline timeline;
    timeline.addPhoto(solid(kSource, Qt::green), 2.0);
    auto compositor = makeCompositor(timeline);
    const QImage frame = compose(*compositor, 1.0, {}, kRender);
    EXPECT_TRUE(sameColour(pixelAt(frame, 0.5, 0.5), Qt::green));
    EXPECT_TRUE(sameColour(pixelAt(frame, 0.03, 0.5), Qt::black));
}

TEST(CompositorEffects, StillOfTheNextVideoClipIsKeptOnlyWhileItsWindowOrItsLeadIsDrawn) {
    // Three video clips of 5 s, each dissolving into the next: windows [3, 5) into the second and [8, 10)
    // into the third, each made ready from kPrepareLeadSeconds (1 s) before it.
    ASSERT_EQ(ZQAVVideoCompositor::kPrepareLeadSeconds, 1.0);
    Timeline timeline;
    const auto first = timeline.addVideo(5.0);
    const auto second = timeline.addVideo(5.0);
    const auto third = timeline.addVideo(5.0);
    timeline.store.addTransitionOnItem(first, 1);
    timeline.store.addTransitionOnItem(second, 1);
    auto compositor = makeCompositor(timeline);
    const QHash<int, QImage> red{{1, solid(kSource, Qt::red)}};
    auto held = [&] {
        return std::make_pair(!second->thumbImageRef().isNull(), !third->thumbImageRef().isNull());
    };
    using Held = std::pair<bool, bool>;

    struct Step {
        double time;
        Held want;  // whether the second's and the third's stills are kept once the frame is drawn
    };
    const Step steps[] = {
        {1.5, {false, false}},  // before any window's lead
        {2.5, {true, false}},   // the lead of the first clip's window: the second's still is made ahead
        {3.5, {true, false}},   // the window blends into it: kept, not remade
        {4.9, {true, false}},
        {5.5, {false, false}},  // drawn elsewhere: let go
        {7.5, {false, true}},   // the lead of the second clip's window
        {8.5, {false, true}},   // its window
        {3.2, {true, false}},   // a seek back into the first window makes it again, the third goes
        {2.2, {true, false}},   // back into its lead: still kept
        {12.0, {false, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        const QImage frame = compose(*compositor, step.time, red, kRender);
        ASSERT_FALSE(frame.isNull());
        compositor->waitForPreparedWindow();
        EXPECT_EQ(held(), step.want);
    }

    // The still made ahead is the one the window makes itself: a window frame drawn after the lead equals
    // the same frame of a compositor that comes straight into the window.
    compose(*compositor, 2.5, red, kRender);
    compositor->waitForPreparedWindow();
    const QImage afterLead = compose(*compositor, 4.0, red, kRender);
    compose(*compositor, 0.0, red, kRender);
    ASSERT_EQ(held(), Held(false, false));
    auto straight = makeCompositor(timeline);
    const QImage direct = compose(*straight, 4.0, red, kRender);
    EXPECT_FALSE(afterLead.isNull());
    EXPECT_EQ(afterLead, direct);
    straight.reset();

    // A compositor that goes lets its stills go, also one it was making ahead.
    compose(*compositor, 2.0, red, kRender);
    compositor.reset();
    EXPECT_EQ(held(), Held(false, false));
}
