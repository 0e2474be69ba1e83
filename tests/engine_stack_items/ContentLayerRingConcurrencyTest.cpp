// The content layer's frames pushed by two compositors (the player and an export) from their own threads
// while renderers of both targets draw snapshots and the main thread edits the layer.
#include "TestSupport.h"
#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"
#include "platform/graphics/LayerRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A 4 × 4 frame whose red channel carries the frame number and whose blue channel names the target.
QImage frameFor(int number, int target) {
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(number % 256, 0, target * 100));
    return image;
}

TEST(ContentLayerRingConcurrency, EachTargetDrawsOnlyItsOwnFramesWhileBothPush) {
    auto layer = ZQAVContentLayer::create();
    auto root = graphics::Layer::create();
    root->setFrame(QRectF(0, 0, 8, 8));
    layer->setFrame(QRectF(0, 0, 8, 8));
    root->addSublayer(layer);

    const ZQAVContentLayer::RenderTarget targets[2] = {ZQAVContentLayer::kPlayerRenderTarget,
                                                       ZQAVContentLayer::makeRenderTarget()};
    constexpr int kFrames = 120;
    std::atomic<int> pushed[2] = {0, 0};
    std::atomic<int> drawn[2] = {0, 0};
    constexpr int kAhead = int(ZQAVContentLayerFrameRings::kDepth) - 1;
    std::atomic<int> wrongTarget{0}, tooLate{0};
    std::vector<std::thread> threads;

    for (int t = 0; t < 2; ++t) {
        // A compositor: pushes frames for times i / 30, at most the render-ahead beyond its renderer.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFrames; ++i) {
                while (i - drawn[t].load() > kAhead) std::this_thread::yield();
                layer->disPlayWithCGImageRef(frameFor(i, t + 1), i / 30.0, targets[t]);
                pushed[t].store(i + 1);
            }
        });
        // Its renderer: draws each time once its frame is in, never a frame of the other target, and never a
        // frame stamped after the time drawn.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFrames; ++i) {
                while (pushed[t].load() <= i) std::this_thread::yield();
                ZQAVContentLayer::RenderTargetScope scope(targets[t], i / 30.0);
                const QImage out = graphics::LayerRenderer::renderImage(*root->snapshot(), i / 30.0,
                                                                        QSize(8, 8), QSizeF(8, 8));
                const QColor c = out.pixelColor(4, 4);
                if (c.blue() != (t + 1) * 100) ++wrongTarget;
                if (c.red() > i) ++tooLate;
                drawn[t].store(i + 1);
            }
        });
    }
    // The main thread edits the layer meanwhile.
    for (int i = 0; i < 200; ++i) {
        layer->setDuration(10.0 + i);
        layer->setTrackID(i);
        layer->setTextScale(i);
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrongTarget.load(), 0);
    EXPECT_EQ(tooLate.load(), 0);
    // Only the preview's frames are handed over on the main queue.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !layer->imageRef().isNull(); }));
    EXPECT_EQ(layer->imageRef().pixelColor(0, 0).blue(), 100);
}

}  // namespace
