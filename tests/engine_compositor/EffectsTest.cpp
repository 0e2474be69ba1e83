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
