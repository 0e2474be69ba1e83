// The frames a player shows: composed anew at every seek, the overlay drawn at the frame's time, fitted
// into the display, late frames dropped while the clock runs on, failures of the compositor reported, and
// how far ahead of the playhead frames are rendered.
#include "PlayerTestSupport.h"

#include "TestSupport.h"

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/media/CompositionReader.h"
#include "platform/media/PlayerFrameRenderer.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/VideoComposition.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace playertest;
using media::Player;
using media::PlayerItem;
using media::Time;

namespace {

// What the timeline's items are to the compositor: state the main thread edits and the compositor reads
// while it renders.
struct LiveItem {
    std::atomic<int> grey{50};
    std::atomic<int> requests{0};
    std::atomic<bool> failFromOneSecond{false};
    // While closed, the compositor waits before it draws a frame.
    std::mutex mutex;
    std::condition_variable opened;
    bool gateOpen = true;
    void setGate(bool open) {
        {
            std::lock_guard lock(mutex);
            gateOpen = open;
        }
        opened.notify_all();
    }
};

// Draws source track 1 and a 40x40 square of the item's grey at (200, 100).
class LiveCompositor : public media::VideoCompositor {
  public:
    explicit LiveCompositor(std::shared_ptr<LiveItem> item) : item_(std::move(item)) {}
    void renderContextChanged(const std::shared_ptr<media::VideoCompositionRenderContext>&) override {}
    void startVideoCompositionRequest(
        const std::shared_ptr<media::VideoCompositionRequest>& request) override {
        {
            std::unique_lock lock(item_->mutex);
            item_->opened.wait(lock, [&] { return item_->gateOpen; });
        }
        ++item_->requests;
        if (item_->failFromOneSecond && request->compositionTime() >= S(1.0))
            return request->finishWithError(core::Error("test.compositor", 9, "The effect cannot be drawn."));
        QImage out = request->renderContext()->newPixelBuffer();
        QPainter painter(&out);
        painter.drawImage(0, 0, request->sourceFrameByTrackID(1));
        const int g = item_->grey;
        painter.fillRect(QRect(200, 100, 40, 40), QColor(g, g, g));
        painter.end();
        request->finishWithComposedVideoFrame(out);
    }

  private:
    std::shared_ptr<LiveItem> item_;
};

std::shared_ptr<PlayerItem> liveItem(const std::shared_ptr<LiveItem>& live) {
    auto video = media::VideoComposition::create();
    video->setRenderSize(QSize(320, 240));
    video->setCustomVideoCompositorFactory([live] { return std::make_shared<LiveCompositor>(live); });
    return PlayerItem::create(clipComposition("clip_noaudio.mp4"), video);
}

int greyAt(const QImage& image, int x, int y) {
    return qGreen(image.pixel(x, y));
}

// Records the times it draws at and marks the bottom-right corner red.
class RecordingOverlay : public media::AnimationTool {
  public:
    void renderOverFrame(QImage& frame, const Time& time) override {
        {
            std::lock_guard lock(mutex);
            times.push_back(time);
        }
        QPainter(&frame).fillRect(QRect(280, 200, 30, 30), Qt::red);
    }
    bool drewAt(const Time& time) {
        std::lock_guard lock(mutex);
        for (const Time& t : times)
            if (t == time) return true;
        return false;
    }
    std::mutex mutex;
    std::vector<Time> times;
};

// The preview's layer tree laid over the frames through the overlay hook, as the engine does.
class LayerTreeOverlay : public media::AnimationTool {
  public:
    explicit LayerTreeOverlay(std::shared_ptr<graphics::Layer> root) : root_(std::move(root)) {}
    void renderOverFrame(QImage& frame, const Time& time) override {
        const auto snapshot = root_->snapshot();
        QPainter painter(&frame);
        graphics::LayerRenderer::render(*snapshot, time.seconds(), painter, QSizeF(frame.size()));
    }

  private:
    std::shared_ptr<graphics::Layer> root_;
};

bool isRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}

}  // namespace

using PlayerDisplay = PlayerTest;

TEST_F(PlayerDisplay, AnEditShownBySmallSeekIsComposedAnew) {
    auto live = std::make_shared<LiveItem>();
    auto player = Player::create(liveItem(live));
    ASSERT_TRUE(seekAndWait(*player, frameTime(20)));
    EXPECT_EQ(frameNumber(player->currentFrame().image), 20);
    EXPECT_EQ(greyAt(player->currentFrame().image, 220, 120), 50);

    // The edit changes what the compositor reads; a 3/600 s seek forward, then back, shows it each time.
    for (int grey : {200, 90}) {
        live->grey = grey;
        const int before = live->requests;
        const Time t = player->currentTime();
        const Time nudged = grey == 200 ? t + Time::make(3, 600) : t - Time::make(3, 600);
        ASSERT_TRUE(seekAndWait(*player, nudged));
        EXPECT_GT(live->requests, before);
        EXPECT_EQ(player->currentFrame().time, nudged);
        EXPECT_EQ(greyAt(player->currentFrame().image, 220, 120), grey);
        EXPECT_EQ(frameNumber(player->currentFrame().image), 20);
    }
}

TEST_F(PlayerDisplay, OverlayIsDrawnAtTheFrameTimeAndFittedIntoTheDisplay) {
    auto overlay = std::make_shared<RecordingOverlay>();
    auto player = Player::create(PlayerItem::create(clipComposition("clip_noaudio.mp4")));
    player->setOverlay(overlay);
    player->setDisplaySize(QSize(640, 640));
    ASSERT_TRUE(seekAndWait(*player, frameTime(7)));

    const media::PlayerFrame& frame = player->currentFrame();
    EXPECT_TRUE(overlay->drewAt(frameTime(7)));
    EXPECT_EQ(frame.image.size(), QSize(640, 640));
    EXPECT_EQ(frame.videoRect, QRectF(0, 80, 640, 480));
    EXPECT_EQ(frame.image.pixel(320, 40), qRgb(0, 0, 0));          // bar above
    EXPECT_EQ(frame.image.pixel(320, 600), qRgb(0, 0, 0));         // bar below
    EXPECT_TRUE(isRed(frame.image.pixel(2 * 295, 80 + 2 * 215)));  // the overlay, scaled with the frame
    EXPECT_EQ(frameNumber(frame.image, QPoint(0, 80)), 7);

    // A new display size composes the frame again at once.
    int shown = 0;
    player->setFrameHandler([&](const media::PlayerFrame& f) {
        ++shown;
        EXPECT_EQ(f.image.size(), QSize(160, 120));
    });
    player->setDisplaySize(QSize(160, 120));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown == 1; }, 20000));
    EXPECT_EQ(player->currentFrame().videoRect, QRectF(0, 0, 160, 120));
}

TEST_F(PlayerDisplay, FittedRectanglesKeepTheAspectRatio) {
    struct Case {
        QSizeF content, bounds;
        QRectF expected;
    };
    const Case cases[] = {
        {{640, 360}, {1280, 720}, {0, 0, 1280, 720}},
        {{640, 360}, {720, 720}, {0, 157.5, 720, 405}},
        {{360, 640}, {1280, 720}, {437.5, 0, 405, 720}},
        {{640, 360}, {0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(media::fitResizeAspect(c.content, c.bounds), c.expected) << c.bounds.width();
}

TEST_F(PlayerDisplay, LayersShowAtThePlayersTime) {
    const QRgb kBadge = qRgb(1, 254, 3);  // a colour the test pattern does not have
    auto root = graphics::Layer::create();
    root->setFrame(QRectF(0, 0, 320, 240));
    auto badge = graphics::Layer::create();
    badge->setFrame(QRectF(0, 0, 40, 40));  // bottom-left corner, layer space is y-up
    badge->setBackgroundColor(kBadge);
    badge->setBeginTime(1.0);
    badge->setDuration(0.5);
    root->addSublayer(badge);

    auto player = Player::create(PlayerItem::create(clipComposition("clip_noaudio.mp4")));
    player->setOverlay(std::make_shared<LayerTreeOverlay>(root));
    struct Case {
        double time;
        bool shown;
    };
    for (const Case c : {Case{0.5, false}, Case{1.2, true}, Case{1.6, false}, Case{1.0, true}}) {
        ASSERT_TRUE(seekAndWait(*player, S(c.time)));
        EXPECT_EQ(player->currentFrame().image.pixel(20, 220) == kBadge, c.shown) << c.time;
    }
}

TEST_F(PlayerDisplay, LateFramesAreDroppedWhileTheClockRunsOn) {
    auto live = std::make_shared<LiveItem>();
    auto player = Player::create(liveItem(live));
    ASSERT_TRUE(waitForFrameAt(*player, Time::zero()));
    std::vector<int> shown;
    player->setFrameHandler([&](const media::PlayerFrame& f) { shown.push_back(frameNumber(f.image)); });

    live->setGate(false);  // the compositor stalls
    player->play();
    drainEvents();
    clock->advance(0.5);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 1e-3);  // the clock did not wait for the pictures
    live->setGate(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown.empty() && shown.back() == 15; }, 20000));
    EXPECT_LT(shown.size(), 4u);  // frames 2 to 14 were never shown
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_LT(shown[i - 1], shown[i]);
}

TEST_F(PlayerDisplay, CompositorFailureFailsTheItem) {
    auto live = std::make_shared<LiveItem>();
    live->failFromOneSecond = true;
    auto player = Player::create(liveItem(live));
    ASSERT_TRUE(seekAndWait(*player, S(0.5)));
    int failures = 0;
    auto& center = core::NotificationCenter::defaultCenter();
    const auto observer =
        center.addObserver(PlayerItem::failedToPlayToEndTimeNotification(), [&](const core::Notification& n) {
            EXPECT_EQ(n.object.value<std::shared_ptr<PlayerItem>>(), player->currentItem());
            EXPECT_TRUE(n.userInfo.value("error").toString().contains("cannot be drawn"));
            ++failures;
        });
    EXPECT_FALSE(seekAndWait(*player, S(1.5)));
    center.removeObserver(observer);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(player->status(), Player::Status::Failed);
    EXPECT_EQ(player->error().domain, "test.compositor");
    EXPECT_EQ(player->error().code, 9);
    player->play();
    EXPECT_EQ(player->rate(), 0.0);
}

TEST_F(PlayerDisplay, AnimatedPngPlaysAsMedia) {
    // Its header tells no duration and its format cannot seek by itself; its ten frames last 0.1 s each.
    auto item = PlayerItem::create(media::Asset::forUrl(testsupport::fixture("animated.apng")));
    auto player = Player::create(item);
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay);
    EXPECT_EQ(item->duration(), media::Time::make(1, 1));
    EXPECT_EQ(item->renderSize(), QSize(120, 90));
    for (const auto& [seconds, frame] : {std::pair{0.55, 5}, {0.25, 2}, {0.95, 9}}) {
        ASSERT_TRUE(seekAndWait(*player, S(seconds))) << seconds;
        EXPECT_EQ(frameNumber(player->currentFrame().image), frame) << seconds;
    }
}

TEST_F(PlayerDisplay, FilesPlayUprightAtTheirOwnFrameRate) {
    // Upright, a turned picture's frame-number block has left the top-left corner; a turned and mirrored
    // one (transposed) keeps it there. Turned back, each is the stored picture.
    const struct {
        const char* file;
        int blockUpright;
    } cases[] = {{"clip_rotated90.mp4", -1}, {"clip_mirrored.mp4", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto asset = media::Asset::forUrl(testsupport::fixture(c.file));
        const QTransform toUpright =
            asset->tracksWithMediaType(media::MediaType::Video).first().preferredTransform();
        auto item = PlayerItem::create(asset);
        auto player = Player::create(item);
        ASSERT_EQ(player->status(), Player::Status::ReadyToPlay);
        EXPECT_EQ(item->renderSize(), QSize(180, 320));
        EXPECT_NEAR(item->frameDuration().seconds(), 1.0 / 30, 1e-6);
        ASSERT_TRUE(seekAndWait(*player, frameTime(9)));
        EXPECT_EQ(player->currentFrame().image.size(), QSize(180, 320));
        EXPECT_EQ(frameNumber(player->currentFrame().image), c.blockUpright);
        EXPECT_EQ(frameNumber(player->currentFrame().image.transformed(toUpright.inverted())), 9);
    }

    auto sound = PlayerItem::create(media::Asset::forUrl(testsupport::fixture("audio.wav")));
    auto listener = Player::create(sound);
    ASSERT_EQ(listener->status(), Player::Status::ReadyToPlay);
    EXPECT_FALSE(sound->hasVideo());
    EXPECT_TRUE(sound->hasAudio());
    EXPECT_TRUE(seekAndWait(*listener, S(0.5)));
    EXPECT_TRUE(listener->currentFrame().isNull());
}

TEST(PlayerFrameRendering, PlayingRendersAheadAsDeepAsTheFramesBytesAllow) {
    // Small frames: the whole depth; frames of a large display: as many as the byte budget holds, but never
    // fewer than the least depth.
    const struct {
        QSize display;
        int queued;
    } cases[] = {{QSize(64, 36), media::PlayerFrameRenderer::kAhead},
                 {QSize(960, 540), int(media::PlayerFrameRenderer::kAheadBytes / (960 * 540 * 4))},
                 {QSize(1920, 1080), media::PlayerFrameRenderer::kMinAhead}};
    ASSERT_LT(cases[0].queued * 64 * 36 * 4, media::PlayerFrameRenderer::kAheadBytes);
    ASSERT_GT(cases[1].queued, media::PlayerFrameRenderer::kMinAhead);
    ASSERT_LT(cases[1].queued, media::PlayerFrameRenderer::kAhead);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display.width());
        std::atomic<int> rendered{0};
        media::PlayerFrameRenderer renderer([&rendered] { ++rendered; });
        media::PlayerFrameRenderer::Plan plan;
        plan.reader = media::CompositionReader::create(clipComposition("clip_av.mp4", 0, 2));
        plan.duration = S(2);
        plan.displaySize = c.display;
        plan.playing = true;
        const uint64_t generation = renderer.restart(std::move(plan));
        // Nothing is taken and the playhead stays at 0: the renderer fills its queue, then waits.
        ASSERT_TRUE(testsupport::waitUntil([&] { return rendered.load() >= c.queued; }, 30000));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(rendered.load(), c.queued);
        int passedOver = 0;
        const auto latest = renderer.takeLatest(generation, 60.0, &passedOver);
        ASSERT_TRUE(latest.has_value());
        EXPECT_EQ(passedOver + 1, c.queued);
        EXPECT_EQ(latest->frame.image.size(), c.display);
        // Taking them makes room: it renders on.
        EXPECT_TRUE(testsupport::waitUntil([&] { return rendered.load() > c.queued; }, 30000));
    }
}
