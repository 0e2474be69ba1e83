// The stack layers: hosted on the synchronised layer and drawn over the timeline player's frames at the
// frame's time, hidden and shown, and lent to an export (fitted rectangle, re-scaling and the way back).
#include "EnginePlayerTestSupport.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"

#include "platform/graphics/TextLayer.h"

#include <cmath>
#include <optional>

using namespace engineplayer;
using media::Time;

namespace {

std::shared_ptr<ZQAVContentLayer> contentLayer(const QRectF& frame, int64_t type = ZQAVContentLayerTypeStack,
                                               double begin = 0, double duration = 10) {
    auto layer = ZQAVContentLayer::create();
    layer->setFrame(frame);
    layer->setType(type);
    layer->setTrackID(3);
    layer->setBeginTime(begin);
    layer->setDuration(duration);
    return layer;
}

std::shared_ptr<ZQAVContentLayer> textLayer(const QRectF& frame) {
    auto layer = contentLayer(frame, ZQAVContentLayerTypeText);
    auto text = graphics::TextLayer::create();
    text->setFrame(QRectF(QPointF(0, 0), frame.size()));
    layer->addSublayer(text);
    return layer;
}

void expectRect(const QRectF& got, const QRectF& want, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.x(), want.x(), 1e-6);
    EXPECT_NEAR(got.y(), want.y(), 1e-6);
    EXPECT_NEAR(got.width(), want.width(), 1e-6);
    EXPECT_NEAR(got.height(), want.height(), 1e-6);
}

class StackLayers : public EnginePlayerTest {
  protected:
    void SetUp() override {
        EnginePlayerTest::SetUp();
        player = ZQAVVideoPlayer::create();
        parent = graphics::Layer::create();
        parent->setFrame(QRectF(0, 0, 800, 450));
        player->setPlayParentLayer(parent);
    }
    std::shared_ptr<ZQAVVideoPlayer> player;
    std::shared_ptr<graphics::Layer> parent;
};

}  // namespace

TEST_F(StackLayers, ParentLayerHoldsThePlayerLayerWhichHoldsTheSynchronisedLayer) {
    const auto playerLayer = player->playerLayer();
    ASSERT_TRUE(playerLayer);
    EXPECT_EQ(playerLayer->superlayer(), parent);
    EXPECT_EQ(player->syncLayer()->superlayer(), playerLayer);
    expectRect(playerLayer->frame(), QRectF(0, 0, 800, 450), "player layer");
    expectRect(player->syncLayer()->frame(), QRectF(0, 0, 800, 450), "sync layer");

    // A parent scaled by its transform lays the layers out at its unscaled size.
    auto scaled = graphics::Layer::create();
    scaled->setBounds(QRectF(0, 0, 400, 300));
    scaled->setAffineTransform(QTransform::fromScale(2, 2));
    player->updateShowLayersLayoutWithParentLayer(scaled);
    expectRect(playerLayer->frame(), QRectF(0, 0, 400, 300), "scaled parent");
    EXPECT_EQ(playerLayer->superlayer(), scaled);
}

TEST_F(StackLayers, FittedRectangleOfThePlayFrame) {
    struct Case {
        QSizeF render;
        QRectF want;
    };
    const Case cases[] = {
        {{1280, 720}, {0, 0, 1280, 720}},
        {{720, 720}, {0, 157.5, 720, 405}},
        {{640, 480}, {0, 60, 640, 360}},
        {{1920, 720}, {320, 0, 1280, 720}},  // wider than 16:9: bars left and right
    };
    for (const Case& c : cases) expectRect(player->realRenderRectFromRenderSize(c.render), c.want, "fitted");
}

TEST_F(StackLayers, ExportRescalesAndTheReturnRestoresEveryLayer) {
    auto text = textLayer(QRectF(100, 50, 200, 40));
    auto sticker = contentLayer(QRectF(10, 20, 64, 32));
    auto overlay = contentLayer(QRectF(5, 5, 50, 50), ZQAVContentLayerTypeOverlay);
    for (const auto& layer : {text, sticker, overlay})
        player->addSyncEffectLayer(std::static_pointer_cast<graphics::Layer>(layer));
    EXPECT_EQ(player->syncLayer()->sublayers().size(), 3);

    player->updateEffetLayersWithRenderSize(QSizeF(1280, 720));
    EXPECT_TRUE(player->syncLayer()->sublayers().isEmpty());
    EXPECT_DOUBLE_EQ(player->exportWScale(), 2.0);
    EXPECT_DOUBLE_EQ(player->exportHScale(), 2.0);
    expectRect(text->frame(), QRectF(200, 100, 400, 80), "text in export");
    // Translate (50, 10), then scale 2: a point p goes to 2 * (p + (50, 10)).
    EXPECT_EQ(text->sublayers().first()->affineTransform(), QTransform(2, 0, 0, 2, 100, 20));
    expectRect(sticker->frame(), QRectF(20, 40, 128, 64), "sticker in export");
    expectRect(overlay->frame(), QRectF(0, 0, 1280, 720), "overlay in export");

    const auto tool = player->videoAnimationToolWithRenderSize(QSizeF(1280, 720));
    const auto inTool = tool->parentLayer()->sublayers();
    ASSERT_EQ(inTool.size(), 4);
    EXPECT_EQ(inTool[0], tool->videoLayer());
    EXPECT_EQ(inTool[1], text);
    EXPECT_EQ(inTool[2], sticker);
    EXPECT_EQ(inTool[3], overlay);
    expectRect(tool->parentLayer()->frame(), QRectF(0, 0, 1280, 720), "tool parent");

    player->resetEffectLayers();
    const auto back = player->syncLayer()->sublayers();
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0], text);
    EXPECT_EQ(back[1], sticker);
    EXPECT_EQ(back[2], overlay);
    expectRect(text->frame(), QRectF(100, 50, 200, 40), "text back");
    EXPECT_TRUE(text->sublayers().first()->affineTransform().isIdentity());
    expectRect(sticker->frame(), QRectF(10, 20, 64, 32), "sticker back");
    expectRect(overlay->frame(), QRectF(0, 0, 640, 360), "overlay back");
}

TEST_F(StackLayers, ExportPlacementKeepsTheLetterboxOffsetsInBothDirections) {
    struct Case {
        const char* name;
        QSizeF render;
        QRectF want;  // of a layer at (100, 50, 200, 40)
    };
    const Case cases[] = {
        // 720 x 720: s = 1.125, bars above and below (157.5).
        {"square", {720, 720}, {112.5, 213.75, 225, 45}},
        // 1920 x 720: s = 2, bars left and right (320).
        {"wide", {1920, 720}, {200 + 320, 100, 400, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sticker = contentLayer(QRectF(100, 50, 200, 40));
        player->addSyncEffectLayer(sticker);
        player->updateEffetLayersWithRenderSize(c.render);
        expectRect(sticker->frame(), c.want, "in export");
        // The layer's centre sits at the same place of the fitted picture.
        const QRectF fitted = player->realRenderRectFromRenderSize(c.render);
        EXPECT_NEAR((sticker->frame().center().x() - fitted.x()) / fitted.width(), 200.0 / 640, 1e-9);
        EXPECT_NEAR((sticker->frame().center().y() - fitted.y()) / fitted.height(), 70.0 / 360, 1e-9);
        player->resetEffectLayers();
        expectRect(sticker->frame(), QRectF(100, 50, 200, 40), "back");
        player->removeSyncEffectLayer(sticker);
    }
}

TEST_F(StackLayers, ReturnBeforeAnyExportKeepsFramesFinite) {
    auto sticker = contentLayer(QRectF(10, 20, 64, 32));
    player->addSyncEffectLayer(sticker);
    ASSERT_EQ(player->exportWScale(), 0.0);
    player->resetEffectLayers();
    const QRectF f = sticker->frame();
    EXPECT_TRUE(std::isfinite(f.x()) && std::isfinite(f.y()) && std::isfinite(f.width()) && std::isfinite(f.height()));
    expectRect(f, QRectF(10, 20, 64, 32), "unchanged");
    EXPECT_EQ(player->syncLayer()->sublayers().size(), 1);

    // An empty export size scales nothing either.
    player->updateEffetLayersWithRenderSize(QSizeF(0, 0));
    player->resetEffectLayers();
    expectRect(sticker->frame(), QRectF(10, 20, 64, 32), "after an empty export size");
}

TEST_F(StackLayers, AddInsertRemoveHideShowAndClear) {
    auto a = contentLayer(QRectF(0, 0, 10, 10));
    auto b = contentLayer(QRectF(0, 0, 10, 10));
    auto c = contentLayer(QRectF(0, 0, 10, 10));
    auto mainTrack = contentLayer(QRectF(0, 0, 10, 10));
    mainTrack->setTrackID(1);
    player->addSyncEffectLayer(a);
    player->addSyncEffectLayer(c);
    player->insertEffectLayer(b, 1);
    player->insertEffectLayer(mainTrack, 99);
    const QList<std::shared_ptr<graphics::Layer>> order{a, b, c, mainTrack};
    EXPECT_EQ(player->stackLayerArray(), order);
    EXPECT_EQ(player->syncLayer()->sublayers(), order);

    // Hidden through timing; a layer hidden before for another reason is shown again too.
    b->setHidden(true);
    player->hideEffectLayer();
    for (const auto& layer : {a, b, c}) EXPECT_EQ(layer->duration(), 0.0);
    EXPECT_EQ(mainTrack->duration(), 10.0) << "the main track's layers are never hidden";
    player->showEffectLayer();
    for (const auto& layer : {a, b, c}) EXPECT_EQ(layer->duration(), 10.0);

    player->removeSyncEffectLayer(b);
    EXPECT_EQ(player->stackLayerArray(), (QList<std::shared_ptr<graphics::Layer>>{a, c, mainTrack}));
    EXPECT_EQ(b->superlayer(), nullptr);
    // A layer not in the list only leaves its superlayer.
    auto stray = contentLayer(QRectF(0, 0, 10, 10));
    parent->addSublayer(stray);
    player->removeSyncEffectLayer(stray);
    EXPECT_EQ(stray->superlayer(), nullptr);
    EXPECT_EQ(player->stackLayerArray().size(), 3);

    auto timeline = installTimeline(*player, timelineItem());
    EXPECT_EQ(player->syncLayer()->playerItem(), player->playItem());
    player->clearPlayer();
    EXPECT_TRUE(player->stackLayerArray().isEmpty());
    EXPECT_TRUE(player->syncLayer()->sublayers().isEmpty());
    EXPECT_EQ(player->syncLayer()->playerItem(), nullptr);
    EXPECT_EQ(a->duration(), 0.0);
    EXPECT_EQ(timeline->currentItem(), nullptr);
}

TEST_F(StackLayers, StackLayersAreDrawnAtThePlayersTime) {
    // A red square at the bottom-left of the play frame, shown from 1.0 s for 0.5 s.
    auto square = contentLayer(QRectF(0, 0, 100, 100), ZQAVContentLayerTypeStack, 1.0, 0.5);
    square->setBackgroundColor(Qt::red);
    player->addSyncEffectLayer(square);
    auto timeline = installTimeline(*player, timelineItem());
    int shown = 0;
    player->playerLayer()->setFrameListener([&](const media::PlayerFrame&) { ++shown; });

    struct Case {
        double at;
        bool red;
    };
    for (const Case c : {Case{0.5, false}, Case{1.2, true}, Case{1.6, false}, Case{1.0, true}}) {
        SCOPED_TRACE(c.at);
        ASSERT_TRUE(seekAndWait(*timeline, S(c.at)));
        const QImage frame = player->playerLayer()->currentFrame().image;
        ASSERT_EQ(frame.size(), QSize(640, 360));
        // y-up layer space: the square covers pixel rows 260 to 359.
        EXPECT_EQ(near(pixel(frame, 50, 310), Qt::red), c.red);
        EXPECT_FALSE(near(pixel(frame, 50, 200), Qt::red)) << "drawn outside its frame";
        EXPECT_EQ(player->playerLayer()->contents().size(), QSize(640, 360));
    }
    EXPECT_GE(shown, 4);

    // While the layers are lent to an export the preview draws none of them.
    player->updateEffetLayersWithRenderSize(QSizeF(1280, 720));
    ASSERT_TRUE(seekAndWait(*timeline, S(1.25)));
    EXPECT_FALSE(near(pixel(player->playerLayer()->currentFrame().image, 50, 310), Qt::red));
    player->resetEffectLayers();
    ASSERT_TRUE(seekAndWait(*timeline, S(1.3)));
    EXPECT_TRUE(near(pixel(player->playerLayer()->currentFrame().image, 50, 310), Qt::red));
}

// The return from an export shows the layers at once: the paused timeline player composes the frame it
// stands on again, over the layers, with no seek from anyone else and its playhead where it was.
TEST_F(StackLayers, TheReturnFromAnExportRedrawsThePausedFrameWithTheLayers) {
    auto square = contentLayer(QRectF(0, 0, 100, 100), ZQAVContentLayerTypeStack, 1.0, 0.5);
    square->setBackgroundColor(Qt::red);
    player->addSyncEffectLayer(square);
    auto timeline = installTimeline(*player, timelineItem());
    player->updateEffetLayersWithRenderSize(QSizeF(1280, 720));
    ASSERT_TRUE(seekAndWait(*timeline, S(1.25)));  // as an export's warm-up leaves the player
    ASSERT_FALSE(near(pixel(player->playerLayer()->currentFrame().image, 50, 310), Qt::red));

    QList<media::Time> shown;
    player->playerLayer()->setFrameListener([&](const media::PlayerFrame& frame) { shown << frame.time; });
    player->resetEffectLayers();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown.isEmpty(); }, 20000)) << "no frame composed again";
    EXPECT_EQ(shown.first(), S(1.25));
    EXPECT_TRUE(near(pixel(player->playerLayer()->currentFrame().image, 50, 310), Qt::red));
    EXPECT_EQ(timeline->currentTime(), S(1.25));
    EXPECT_EQ(timeline->rate(), 0.0);
}

// The builder lays the layers out again a second after each rebuild; with no export to come back from, that
// leaves the player's transport alone, so a seek the timeline asked for meanwhile is not overtaken.
TEST_F(StackLayers, ALayoutWithNoExportToComeBackFromLeavesAPendingSeekAlone) {
    auto square = contentLayer(QRectF(0, 0, 100, 100), ZQAVContentLayerTypeStack, 1.0, 0.5);
    player->addSyncEffectLayer(square);
    auto timeline = installTimeline(*player, timelineItem());
    ASSERT_TRUE(seekAndWait(*timeline, S(0.5)));

    std::optional<bool> finished;
    timeline->seekToTime(S(1.25), [&](bool done) { finished = done; });
    player->resetEffectLayers();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.has_value(); }, 20000)) << "the seek never ended";
    EXPECT_TRUE(*finished) << "the seek was overtaken";
    EXPECT_EQ(timeline->currentTime(), S(1.25));
}

TEST_F(StackLayers, ExportToolDrawsTheLayersOverTheVideoAtTheFrameTime) {
    auto square = contentLayer(QRectF(0, 0, 100, 100), ZQAVContentLayerTypeStack, 1.0, 0.5);
    square->setBackgroundColor(Qt::green);
    player->addSyncEffectLayer(square);
    player->updateEffetLayersWithRenderSize(QSizeF(1280, 720));
    const auto tool = player->videoAnimationToolWithRenderSize(QSizeF(1280, 720));
    tool->videoLayer()->setBackgroundColor(Qt::white);  // the video layer is the frame: never drawn

    for (double at : {0.5, 1.2}) {
        SCOPED_TRACE(at);
        QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::blue);
        tool->renderOverFrame(frame, S(at));
        const bool shown = at == 1.2;
        // The square was scaled to (0, 0, 200, 200) in the export: rows 520 to 719.
        EXPECT_EQ(near(pixel(frame, 100, 620), Qt::green), shown);
        EXPECT_TRUE(near(pixel(frame, 600, 300), Qt::blue));
    }
    player->resetEffectLayers();
}
