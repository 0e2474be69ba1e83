// Seeks and resizes while the real player plays: the player renders on its workers while the main thread
// seeks, resizes the surface and repaints; afterwards the surface shows exactly the engine's frame of the
// last seek. Playback runs on the virtual clock, so nothing here depends on real-time rates.
#include "EnginePreviewSupport.h"
#include "TestSupport.h"

#include "app/preview/ZQAVPreScrollView.h"
#include "app/preview/ZQAVPreView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QCoreApplication>

// The compositor draws each frame flipped and fitted into the render size, and the surface scales it into
// the widget; Qt's raster engine spreads such smooth fills over its own pool of threads. That pool hands
// its queue, its runnables and its threads' wait conditions over under Qt's own locks, inside a library
// built without ThreadSanitizer, so those hand-overs are left out of its view.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n";
}

namespace {

class SurfaceConcurrency : public previewtest::EnginePreviewFixture {};

TEST_F(SurfaceConcurrency, SeeksAndResizesWhilePlayingEndOnTheLastSeeksFrame) {
    addClip("colorbars.mp4", 2);
    auto player = ZQAVBuilder::sharedInstance().player();
    player->play();
    const QSize sizes[] = {{560, 400}, {420, 300}, {700, 470}, {300, 260}};
    for (int round = 0; round < 24; ++round) {
        window->resize(sizes[round % 4]);
        player->seekToTime(media::Time::makeWithSeconds(0.1 * (round % 15), 600));
        for (int step = 0; step < 3; ++step) {
            advance(1.0 / 30);
            QCoreApplication::processEvents();
            panel->preScrollView()->viewport()->repaint();
        }
    }
    player->pause();
    window->resize(560, 400);
    drain();
    ASSERT_TRUE(seekAndWait(1.5));
    const QRect rect = pictureRect();
    const int difference = previewtest::maxFlatDifference(
        surfacePicture(), rect, ZQAVPreScrollView::scaledFrame(engineFrame(), rect.size()));
    ASSERT_GE(difference, 0);
    EXPECT_LE(difference, 2);
}

}  // namespace
