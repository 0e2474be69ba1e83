// Frames pushed into a layer carry their time: the frame of t is drawn at t, never a later one.
#include "LayerTestSupport.h"

#include "platform/graphics/PushedFrame.h"

#include <gtest/gtest.h>

using namespace graphics;
using layertest::at;
using layertest::near;

namespace {

constexpr double kFrame = 1.0 / 30.0;

TEST(PushedFrameStore, AnswersTheLatestFrameNotAfterTheTime) {
    PushedFrameStore store;
    const QImage a = layertest::solid(Qt::red), b = layertest::solid(Qt::green), c = layertest::solid(Qt::blue);
    store.push({b, 2.0 + kFrame});
    store.push({a, 2.0});
    store.push({c, 5.0});

    EXPECT_FALSE(store.frameAt(1.9));
    EXPECT_EQ(store.frameAt(2.0), a);
    EXPECT_EQ(store.frameAt(2.0 + kFrame - 1e-9), b);  // within the tolerance of b's stamp
    EXPECT_EQ(store.frameAt(2.0 + kFrame / 2), a);
    EXPECT_EQ(store.frameAt(4.0), b);                  // no newer frame: the last one holds
    EXPECT_EQ(store.frameAt(9.0), c);

    store.push({c, 2.0});  // the same stamp replaces
    EXPECT_EQ(store.frameAt(2.0), c);
    store.push({QImage(), 3.0});
    store.push({a, std::nan("")});
    EXPECT_EQ(store.frameAt(3.0), b);
    store.clear();
    EXPECT_TRUE(store.isEmpty());
}

TEST(PushedFrameStore, KeepsOnlyTheMostRecentPushes) {
    PushedFrameStore store;
    for (int i = 0; i < int(PushedFrameStore::kCapacity) + 4; ++i) {
        store.push({layertest::solid(QColor(i, 0, 0)), i * kFrame});
    }
    EXPECT_FALSE(store.frameAt(3 * kFrame));  // pushed too long ago
    EXPECT_TRUE(store.frameAt(4 * kFrame));
}

TEST(PushedFrames, TheFrameStampedTIsDrawnAtTAndNotAtTheNextFrame) {
    auto root = layertest::rootLayer();
    auto pip = Layer::create();
    pip->setFrame({0, 0, 100, 100});
    pip->setContents(layertest::solid(Qt::blue));  // what shows before any frame
    root->addSublayer(pip);

    const double t = 3.0;
    // The compositor runs ahead: both frames arrive before the renderer draws t.
    pip->pushFrame({layertest::solid(Qt::red), t});
    pip->pushFrame({layertest::solid(Qt::green), t + kFrame});
    const auto snapshot = root->snapshot();

    auto draw = [&](double time) { return at(LayerRenderer::renderImage(*snapshot, time, {100, 100}, {100, 100}), 50, 50); };
    EXPECT_TRUE(near(draw(t - kFrame), QColor(Qt::blue)));
    EXPECT_TRUE(near(draw(t), QColor(Qt::red)));
    EXPECT_TRUE(near(draw(t + kFrame), QColor(Qt::green)));

    // A frame pushed after the snapshot was taken is still found at its time.
    pip->pushFrame({layertest::solid(Qt::yellow), t + 2 * kFrame});
    EXPECT_TRUE(near(draw(t + 2 * kFrame), QColor(Qt::yellow)));
    EXPECT_TRUE(near(draw(t + kFrame), QColor(Qt::green)));
}

TEST(PushedFrames, AreFittedByTheContentsGravity) {
    auto root = layertest::rootLayer();
    auto pip = Layer::create();
    pip->setFrame({0, 0, 100, 100});
    pip->setContentsGravity(ContentsGravity::ResizeAspect);
    root->addSublayer(pip);
    pip->pushFrame({layertest::solid(Qt::red, {40, 20}), 0.0});  // fitted: 100 x 50, y 25–75
    const QImage image = layertest::render(root, 0.5);
    EXPECT_TRUE(near(at(image, 50, 50), QColor(Qt::red)));
    EXPECT_TRUE(near(at(image, 50, 85), layertest::kClear));

    pip->clearPushedFrames();
    EXPECT_TRUE(near(at(layertest::render(root, 0.5), 50, 50), layertest::kClear));
}

}  // namespace
