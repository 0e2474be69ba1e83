// Rendering on worker threads while the main thread edits the tree, and frames pushed from compositor
// threads while others render (run under ThreadSanitizer).
#include "LayerTestSupport.h"

#include "platform/graphics/BasicAnimation.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/TextLayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace graphics;
using layertest::at;
using layertest::near;

// Qt's raster engine spreads large fills over its own pool of threads, and HarfBuzz makes its defaults
// lazily; both synchronise inside libraries built without ThreadSanitizer, where it cannot see it, so the
// allocations those libraries make for themselves are left out of its view. The offscreen platform loads
// EGL, whose dispatch lock is taken inside libGLdispatch (already out of view) and released in libEGL.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "called_from_lib:libEGL.so\n"
           "race:libharfbuzz.so\n";
}

namespace {

TEST(LayerConcurrency, WorkersRenderWhileTheMainThreadEdits) {
    auto root = layertest::rootLayer();
    auto left = layertest::box({0, 0, 50, 100}, Qt::red);
    auto right = layertest::box({50, 0, 50, 100}, Qt::red);
    auto title = TextLayer::create();
    title->setFrame({0, 60, 100, 30});
    title->setFontSize(12);
    root->addSublayer(left);
    root->addSublayer(right);
    root->addSublayer(title);

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::atomic<int> torn{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back([&, w] {
            while (!stop.load()) {
                const auto snapshot = root->snapshot();
                const QImage image = LayerRenderer::renderImage(*snapshot, 0.1 * w, {100, 100}, {100, 100});
                // The two halves change colour together in one transaction: never one without the other.
                if (at(image, 10, 10) != at(image, 90, 10)) torn.fetch_add(1);
                frames.fetch_add(1);
            }
        });
    }

    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    for (int i = 0; frames.load() < 60 || i < 300; ++i) {
        {
            LayerTransaction transaction;
            left->setBackgroundColor(colours[i % 3]);
            right->setBackgroundColor(colours[i % 3]);
        }
        title->setString(QStringLiteral("edit %1").arg(i));
        auto fade = BasicAnimation::create("opacity");
        fade->setFromValue(0.5);
        fade->setToValue(1.0);
        title->addAnimation(fade, "animation");  // replaced by key every time
        auto extra = layertest::box({20, 20, 10, 10}, Qt::white);
        root->addSublayer(extra);
        if (i % 2) extra->removeFromSuperlayer();
        if (root->sublayers().size() > 10) root->sublayers().last()->removeFromSuperlayer();
        title->setPosition({50.0 + i % 7, 75.0});
    }
    stop = true;
    for (auto& worker : workers) worker.join();
    EXPECT_GE(frames.load(), 60);
    EXPECT_EQ(torn.load(), 0);
}

TEST(LayerConcurrency, EachRenderDrawsTheFramePushedForItsTime) {
    // A compositor pushes the frame of t and then renders t, while a second one (an export) does the same
    // for other times into the same layer.
    auto root = layertest::rootLayer();
    auto pip = Layer::create();
    pip->setFrame({0, 0, 100, 100});
    root->addSublayer(pip);

    constexpr int kFrames = 90;
    auto colourOf = [](int frame) { return QColor(frame * 2 % 256, 255 - frame * 2 % 256, 77); };
    std::atomic<int> wrong{0};
    std::atomic<int> drawn[2] = {0, 0};
    auto compositor = [&](int first) {
        const int other = 1 - first;
        for (int frame = first, n = 0; frame < kFrames; frame += 2, ++n) {
            // The layer keeps the 16 latest pushes. Neither compositor runs more than a few frames ahead of
            // the other (as a starved thread would let it), so that its pushes alone cannot take the other's
            // frame away between that one's push and its render.
            while (n - drawn[other].load() > 4 && drawn[other].load() < kFrames / 2)
                std::this_thread::yield();
            const double t = frame / 30.0;
            pip->pushFrame({layertest::solid(colourOf(frame)), t});
            const QImage image = LayerRenderer::renderImage(*root->snapshot(), t, {100, 100}, {100, 100});
            if (!near(at(image, 50, 50), colourOf(frame), 1)) wrong.fetch_add(1);
            drawn[first].fetch_add(1);
        }
    };
    std::thread preview(compositor, 0);
    std::thread exporter(compositor, 1);
    for (int i = 0; i < 200; ++i) pip->setOpacity(1.0);  // the main thread keeps touching the layer
    preview.join();
    exporter.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
