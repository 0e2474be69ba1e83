// The timeline player draws the stack layers on its worker threads while the main thread adds, moves,
// hides and removes them, and an export tool renders the same layers on another thread.
#include "EnginePlayerTestSupport.h"

#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"

#include <atomic>
#include <thread>

using namespace engineplayer;
using media::Time;

// Composing and drawing frames with QPainter lets Qt's raster engine spread fills over its own pool of
// threads; that pool synchronises inside Qt, which is built without ThreadSanitizer, so the allocations
// Qt makes for itself are left out of its view.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n";
}

TEST_F(EnginePlayerTest, StackLayersEditedWhileThePlayerAndAnExportDrawThem) {
    auto player = ZQAVVideoPlayer::create();
    auto parent = graphics::Layer::create();
    parent->setFrame(QRectF(0, 0, 640, 360));
    player->setPlayParentLayer(parent);
    auto timeline = installTimeline(*player, timelineItem());
    ASSERT_TRUE(waitForFrameAt(*timeline, Time::zero()));

    auto kept = ZQAVContentLayer::create();
    kept->setFrame(QRectF(0, 0, 100, 100));
    kept->setBackgroundColor(Qt::red);
    kept->setDuration(10);
    player->addSyncEffectLayer(kept);

    // An export tool over a second tree of layers, drawn on its own thread the whole time.
    auto exportLayer = ZQAVContentLayer::create();
    exportLayer->setFrame(QRectF(0, 0, 50, 50));
    exportLayer->setBackgroundColor(Qt::green);
    exportLayer->setDuration(10);
    auto other = ZQAVVideoPlayer::create();
    other->addSyncEffectLayer(exportLayer);
    const auto tool = other->videoAnimationToolWithRenderSize(QSizeF(320, 180));
    std::atomic<bool> stop{false};
    std::atomic<int> exported{0};
    std::thread exporter([&] {
        QImage frame(320, 180, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; !stop.load(); ++i) {
            frame.fill(Qt::black);
            tool->renderOverFrame(frame, S((i % 30) / 10.0));
            ++exported;
        }
    });

    timeline->play();
    for (int step = 0; step < 40; ++step) {
        auto layer = ZQAVContentLayer::create();
        layer->setFrame(QRectF(step * 5, 100, 40, 40));
        layer->setBackgroundColor(Qt::yellow);
        layer->setDuration(1);
        player->addSyncEffectLayer(layer);
        kept->setFrame(QRectF(step, 0, 100, 100));
        exportLayer->setFrame(QRectF(step, step, 50, 50));
        if (step % 3 == 0) player->hideEffectLayer();
        if (step % 3 == 1) player->showEffectLayer();
        advance(1.0 / 30);
        player->removeSyncEffectLayer(layer);
        // On a busy machine the exporting thread may not have been scheduled yet: let it draw while the
        // edits go on, so both sides really overlap.
        if (step == 20)
            while (exported.load() == 0) std::this_thread::yield();
    }
    player->showEffectLayer();
    timeline->pause();
    stop = true;
    exporter.join();
    EXPECT_GT(exported.load(), 0);

    // After the edits the layer that stayed is drawn where it was left.
    ASSERT_TRUE(seekAndWait(*timeline, S(0.5)));
    const QImage frame = player->playerLayer()->currentFrame().image;
    EXPECT_TRUE(near(pixel(frame, 39 + 50, 310), Qt::red));
    EXPECT_EQ(player->stackLayerArray().size(), 1);
}
