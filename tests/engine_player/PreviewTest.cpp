// The library previews: media files, application images, transitions, GPU filters and animated pictures
// played on the preview player without touching the timeline, and endPreView returning to the timeline's
// player at its time. The engine bundle of these tests is made here: the build's black clip with sample
// pictures of known colours, so the preview compositor's frames can be checked by colour.
#include "EnginePlayerTestSupport.h"

#include "TestSupport.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"
#include "Veltrane/Utils/Helper/ZQGLDeferredReleaser.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"
#include "Veltrane/Utils/ZQAVPreViewUtil.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/ResourceLocator.h"
#include "platform/graphics/PictureFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <mutex>

using namespace engineplayer;
using media::Time;

namespace {

// Drives a ZQAVVideoPlayer through its previews and checks what each one shows by colour, size and
// duration. The fixture writes a resource directory of its own, then builds a player with one
// sticker layer and a timeline player. A test starts a preview, samples frames through
// previewFrameAt and usually closes with endPreView and expectTimelineBack. The resource directory
// and the state in ZQAVPreViewUtil are shared by the whole process, so they are set before the
// player is made and put back after each test. Tests that draw on the GPU call startEngine first
// and end early when it returns false.
QImage solid(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The engine is started at most once per process and the outcome is kept for later callers.
// Without DISPLAY the lambda leaves `started` false and reports nothing; with a display, a failed
// start is reported once, by the first test that asks.
bool startEngine() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
        started = ZQOpenGLTransitionHelper::initDraw();
        EXPECT_TRUE(started) << "the effects engine did not start although a display is there";
    });
    return started;
}

// Mean colour of a 20 x 20 patch around (x, y).
QColor patch(const QImage& image, int x, int y) {
    // Sums 400 pixels, so n is never zero. The point must lie at least 10 pixels inside the image:
    // for (320, 180) the patch covers columns 310 to 329 and rows 170 to 189.
    long r = 0, g = 0, b = 0, n = 0;
    for (int j = y - 10; j < y + 10; ++j)
        for (int i = x - 10; i < x + 10; ++i) {
            const QColor c = QColor::fromRgba(image.pixel(i, j));
            r += c.red(), g += c.green(), b += c.blue(), ++n;
        }
    return QColor(int(r / n), int(g / n), int(b / n));
}

// Holds the player, its parent layer, one sticker and the timeline player that every test starts
// from.
class Previews : public EnginePlayerTest {
  protected:
    void SetUp() override {
        EnginePlayerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        makeResources();
        core::ResourceLocator::setResourceDir(dir.path());
        // The utility is a singleton, so a preview type, handle or GIF frames left by an earlier
        // test would otherwise be seen here.
        ZQAVPreViewUtil::instance().resetForTesting();

        player = ZQAVVideoPlayer::create();
        parent = graphics::Layer::create();
        parent->setFrame(QRectF(0, 0, 640, 360));
        player->setPlayParentLayer(parent);
        sticker = ZQAVContentLayer::create();
        sticker->setFrame(QRectF(10, 10, 50, 50));
        // Any track but 1 will do: layers of the main track are never hidden, so a sticker there
        // could not show whether a preview hides the stack.
        sticker->setTrackID(3);
        // The marker for hiding: a preview sets the duration to 0 and the return must bring back
        // exactly 2.0.
        sticker->setDuration(2.0);
        player->addSyncEffectLayer(sticker);
        timeline = installTimeline(*player, timelineItem());
        // The timeline has to stand on a composed frame before a test leaves it for a preview.
        ASSERT_TRUE(waitForFrameAt(*timeline, Time::zero()));

        // Counts the posts of updatePlayer. The callback captures the fixture, so its token must
        // be removed before the fixture goes.
        observer = core::NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("updatePlayer"), [this](const core::Notification&) { ++updates; });
    }
    void TearDown() override {
        // Removed first, because ending a preview posts updatePlayer once more.
        core::NotificationCenter::defaultCenter().removeObserver(observer);
        // Covers tests that leave their preview open, such as the aspect ratio one; outside
        // preview mode the call does nothing.
        player->endPreView();
        player.reset();
        ZQAVPreViewUtil::instance().resetForTesting();
        core::ResourceLocator::setResourceDir(testsupport::resourceDir());
        EnginePlayerTest::TearDown();
    }

    // Each picture has a colour or size that tells it apart: red and blue are the two sides of a
    // transition, green 20 x 20 is what sound without artwork shows, and yellow 30 x 30 is found
    // by its name.
    void makeResources() {
        const QString bundle = dir.filePath("Veltrane.bundle");
        ASSERT_TRUE(QDir().mkpath(bundle));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("images")));
        ASSERT_TRUE(QFile::copy(testsupport::resourceDir() + "/Veltrane.bundle/black.mov", bundle + "/black.mov"));
        // A null result from the writer means that the file was written.
        ASSERT_TRUE(graphics::PictureFileWriter::writeJpeg(solid({640, 360}, Qt::red), bundle + "/fromImage.jpeg", 1)
                        .isNull());
        ASSERT_TRUE(graphics::PictureFileWriter::writeJpeg(solid({640, 360}, Qt::blue), bundle + "/toImage.jpeg", 1)
                        .isNull());
        ASSERT_TRUE(solid({640, 360}, Qt::black).save(bundle + "/black.png"));
        ASSERT_TRUE(solid({20, 20}, Qt::green).save(dir.filePath("images/musicImage.png")));
        ASSERT_TRUE(solid({30, 30}, Qt::yellow).save(dir.filePath("images/stickerImage.png")));
        // Two frames, red then green, half a second each.
        ASSERT_TRUE(graphics::PictureFileWriter::writeGif(
                        {{solid({64, 36}, Qt::red), 0.5}, {solid({64, 36}, Qt::green), 0.5}}, dir.filePath("two.gif"))
                        .isNull());
    }

    // The frame the preview player shows at `seconds`.
    QImage previewFrameAt(double seconds) {
        // These are EXPECT checks because ASSERT cannot be used in a function that returns a
        // value; without a preview player the caller gets a null image.
        const auto preview = player->preViewPlayer();
        EXPECT_TRUE(preview);
        if (!preview) return {};
        EXPECT_TRUE(seekAndWait(*preview, S(seconds)));
        return preview->currentFrame().image;
    }

    // Checks that nothing of the preview is left: player, layer, still image, handle and GIF
    // frames. It compares with the fixture's `timeline`, so a test that installs a new timeline
    // player must store it there first.
    void expectTimelineBack(double seconds) {
        EXPECT_FALSE(player->isPreViewMode());
        EXPECT_EQ(player->currentPlayer(), timeline);
        EXPECT_EQ(player->preViewPlayer(), nullptr);
        EXPECT_TRUE(player->preViewImage().isNull());
        EXPECT_EQ(player->playerLayer()->player(), timeline);
        EXPECT_NEAR(player->currentTime().seconds(), seconds, 1e-3);
        EXPECT_EQ(sticker->duration(), 2.0) << "the stack layers are shown again";
        EXPECT_EQ(ZQAVPreViewUtil::instance().glTransition(), nullptr);
        EXPECT_TRUE(ZQAVPreViewUtil::instance().gifFrames().isEmpty());
    }

    QTemporaryDir dir;
    std::shared_ptr<ZQAVVideoPlayer> player;
    std::shared_ptr<graphics::Layer> parent;
    std::shared_ptr<ZQAVContentLayer> sticker;
    std::shared_ptr<media::Player> timeline;
    core::NotificationCenter::ObserverToken observer = 0;
    // Goes up by one for each preview started and by one when a preview is ended.
    int updates = 0;
};

}  // namespace

TEST_F(Previews, TransitionPreviewPlaysAndEndPreViewReturnsToTheTimelineAtItsTime) {
    // A time other than zero, so that returning to the timeline's own time differs from starting
    // again at the beginning.
    player->seekToTime(S(0.7));
    ASSERT_TRUE(waitForFrameAt(*timeline, S(0.7)));

    player->playWithTransitionType(1, true);
    EXPECT_TRUE(player->isPreViewMode());
    EXPECT_EQ(updates, 1);
    const auto preview = player->preViewPlayer();
    ASSERT_TRUE(preview);
    // The preview runs on a player of its own, which is why the timeline can keep its item and its
    // time meanwhile.
    EXPECT_NE(preview, timeline);
    EXPECT_EQ(player->currentPlayer(), preview);
    EXPECT_EQ(player->playerLayer()->player(), preview);
    EXPECT_TRUE(player->preViewImage().isNull());
    EXPECT_EQ(sticker->duration(), 0.0) << "the stack layers are hidden during a preview";
    EXPECT_EQ(ZQAVPreViewUtil::instance().preViewType(), ZQAVPreViewTypeTransition);
    EXPECT_EQ(ZQAVPreViewUtil::instance().transitionType(), 1);
    EXPECT_TRUE(preview->rate() > 0) << "autoPlay starts the preview";
    EXPECT_EQ(preview->currentItem()->renderSize(), QSize(640, 360));
    EXPECT_NEAR(preview->currentItem()->duration().seconds(), 6.0, 0.05) << "the black clip's length";

    advance(0.4);
    EXPECT_NEAR(preview->currentTime().seconds(), 0.4, 1e-3);
    // Before the transition window the first sample picture shows, after it the second.
    preview->pause();
    EXPECT_TRUE(near(patch(previewFrameAt(0.2), 320, 180), Qt::red, 40));
    EXPECT_TRUE(near(patch(previewFrameAt(2.8), 320, 180), Qt::blue, 40));
    // Only a picture that is not black is asked for at the midpoint. An even mix of the red and
    // blue samples, for example, would be near (128, 0, 128), well outside the tolerance of 30.
    const QColor middle = patch(previewFrameAt(1.5), 320, 180);
    EXPECT_FALSE(near(middle, Qt::black, 30)) << "the transition draws nothing";

    player->endPreView();
    EXPECT_EQ(updates, 2);
    expectTimelineBack(0.7);
    // Frames reach the layer some time after the switch, so the wait has to come before
    // currentFrame is read.
    ASSERT_TRUE(waitForFrameAt(*timeline, S(0.7)));
    EXPECT_EQ(player->playerLayer()->currentFrame().time, S(0.7));

    // Outside preview mode it does nothing and posts nothing.
    player->endPreView();
    EXPECT_EQ(updates, 2);
}

TEST_F(Previews, AnimatedPicturePlaysThroughThePreviewComposition) {
    player->playWithPreViewSource(dir.filePath("two.gif"), true);
    EXPECT_TRUE(player->isPreViewMode());
    EXPECT_TRUE(player->preViewImage().isNull()) << "an animated picture has no still image";
    EXPECT_EQ(ZQAVPreViewUtil::instance().preViewType(), ZQAVPreViewTypeGIF);
    // One entry for each picture written by makeResources, which together make a loop of 1.0 s.
    EXPECT_EQ(ZQAVPreViewUtil::instance().gifFrames().size(), 2);
    const auto preview = player->preViewPlayer();
    ASSERT_TRUE(preview);
    // The size is the project's, not the 64 x 36 of the GIF, so the centre patch at (320, 180)
    // lies inside the frame.
    EXPECT_EQ(preview->currentItem()->renderSize(), QSize(640, 360));
    // Autoplay is on, and a running player would move on from the times sought below.
    preview->pause();

    EXPECT_TRUE(near(patch(previewFrameAt(0.25), 320, 180), Qt::red, 40));
    EXPECT_TRUE(near(patch(previewFrameAt(0.35), 320, 180), Qt::red, 40)) << "held for its whole half second";
    EXPECT_TRUE(near(patch(previewFrameAt(0.75), 320, 180), Qt::green, 40));
    // 1.25 s is 0.25 s into the second round of the 1.0 s loop, so the red frame is due again.
    EXPECT_TRUE(near(patch(previewFrameAt(1.25), 320, 180), Qt::red, 40)) << "the picture loops";

    player->endPreView();
    expectTimelineBack(0.0);
}

TEST_F(Previews, GpuFilterPreviewRendersAndReleasesItsHandleWhenItEnds) {
    if (!startEngine()) VT_END_TEST_WITHOUT_OPENGL(testsupport::displayProblem());
    // Engine filter 17 inverts the colours: the red sample picture turns cyan.
    player->playWithGLFilterType(117, false);
    EXPECT_EQ(ZQAVPreViewUtil::instance().preViewType(), ZQAVPreViewTypeFilter);
    // The utility keeps the application's code, which is 100 above the engine's filter number.
    EXPECT_EQ(ZQAVPreViewUtil::instance().filterType(), 117);
    EXPECT_TRUE(near(patch(previewFrameAt(1.0), 320, 180), QColor(0, 255, 255), 40));
    // A filter preview keeps its handle in the same slot as a transition preview, despite the
    // accessor's name.
    EXPECT_NE(ZQAVPreViewUtil::instance().glTransition(), nullptr) << "the compositor keeps its handle";

    player->endPreView();
    expectTimelineBack(0.0);
    // The slot is already empty at this point, but the handle itself is destroyed later by the
    // releaser, so the test polls until nothing is pending.
    const auto releaser = ZQGLDeferredReleaser::sharedInstance();
    EXPECT_TRUE(testsupport::waitUntil([&] { return releaser->pendingCount() == 0; }, 5000))
        << "the preview's handle was not destroyed";
}

TEST_F(Previews, GpuTransitionPreviewPlaysAndAFollowingPreviewDropsItsHandle) {
    if (!startEngine()) VT_END_TEST_WITHOUT_OPENGL(testsupport::displayProblem());
    player->playWithTransitionType(142, false);
    // The two times lie on either side of the 1.5 s midpoint; the whole frames are compared below,
    // so any movement counts.
    const QImage early = previewFrameAt(0.6);
    const QImage late = previewFrameAt(2.4);
    EXPECT_NE(ZQAVPreViewUtil::instance().glTransition(), nullptr);
    EXPECT_FALSE(near(patch(early, 320, 180), Qt::black, 30));
    EXPECT_NE(early, late) << "the transition does not move";

    // A filter preview straight after: no endPreView needed; the transition's handle is dropped first.
    player->playWithGLFilterType(117, false);
    // One post for each start; replacing a running preview adds none for an end.
    EXPECT_EQ(updates, 2);
    // Must be read before the next previewFrameAt, since composing a filter frame puts a new
    // handle in this slot.
    EXPECT_EQ(ZQAVPreViewUtil::instance().glTransition(), nullptr);
    EXPECT_TRUE(near(patch(previewFrameAt(0.5), 320, 180), QColor(0, 255, 255), 40));
    player->endPreView();
    expectTimelineBack(0.0);
}

TEST_F(Previews, MediaFilePreviewPausesTheTimelineAndATransitionPreviewDoesNot) {
    // The timeline has to be running, or its rate could not show which kind of preview pauses it.
    player->play();
    player->playWithTransitionType(2, true);
    EXPECT_TRUE(timeline->rate() > 0) << "a transition preview leaves the timeline playing";
    player->playWithPreViewSource(testsupport::fixture("clip_av.mp4"), true);
    EXPECT_FALSE(timeline->rate() > 0) << "a media-file preview pauses the timeline";
    const auto preview = player->preViewPlayer();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->rate() > 0);
    // The item has the file's own size instead of the project's 640 x 360, so it is not played
    // through the preview composition.
    EXPECT_EQ(preview->currentItem()->renderSize(), QSize(320, 240)) << "the file itself plays";
    EXPECT_TRUE(player->preViewImage().isNull());
    EXPECT_EQ(updates, 2);
    player->endPreView();
    // Ending the preview does not resume the timeline that the media file paused.
    EXPECT_FALSE(timeline->rate() > 0) << "the timeline stays as it was";
}

TEST_F(Previews, StillPicturesImagesAndSoundShowTheirStillImage) {
    // `start` is a closure because the cases enter through different player methods; an invalid
    // `colour` leaves out the colour check.
    struct Case {
        const char* name;
        std::function<void()> start;
        QSize imageSize;  // 0 x 0: no still image
        QColor colour;
    };
    const Case cases[] = {
        {"picture file", [&] { player->playWithPreViewSource(testsupport::fixture("picture.png"), true); },
         QSize(320, 240), QColor()},
        {"sound without artwork", [&] { player->playWithPreViewSource(testsupport::fixture("audio.wav"), true); },
         QSize(20, 20), Qt::green},
        {"application image", [&] { player->playWithImageName("stickerImage", true); }, QSize(30, 30), Qt::yellow},
        {"unknown image name", [&] { player->playWithImageName("noSuchImage", true); }, QSize(0, 0), QColor()},
    };
    // The previews follow one another without endPreView, so each adds exactly one post.
    int expectedUpdates = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        ++expectedUpdates;
        EXPECT_EQ(updates, expectedUpdates);
        EXPECT_TRUE(player->isPreViewMode());
        // A null QImage reports a size of 0 x 0, so the same comparison covers the case with no
        // still image.
        EXPECT_EQ(player->preViewImage().size(), c.imageSize);
        if (c.colour.isValid()) {
            EXPECT_TRUE(near(pixel(player->preViewImage(), 5, 5), c.colour, 8));
        }
        const auto preview = player->preViewPlayer();
        ASSERT_TRUE(preview);
        EXPECT_EQ(player->currentPlayer(), preview);
        // From the second case on, the sticker is already hidden when the preview starts. Its real
        // duration must not be replaced by that 0, which expectTimelineBack checks after the loop
        // by asking for 2.0.
        EXPECT_EQ(sticker->duration(), 0.0);
    }
    // The still picture and the image name play the black clip.
    EXPECT_NEAR(player->preViewPlayer()->currentItem()->duration().seconds(), 6.0, 0.05);

    player->endPreView();
    expectTimelineBack(0.0);
}

TEST_F(Previews, NextPreviewFollowsTheProjectsAspectRatio) {
    ZQAVDefaultSettings::SetEditFrameRatio(1);  // 9:16
    // Called after the setting changes and before the preview starts; the next preview then has
    // its sides swapped, 360 x 640 instead of 640 x 360.
    player->updatePreViewRatio();
    player->playWithTransitionType(3, false);
    EXPECT_EQ(player->preViewPlayer()->currentItem()->renderSize(), QSize(360, 640));
    // Checks the way back to 16:9 and also keeps the changed setting from reaching later tests.
    ZQAVDefaultSettings::SetEditFrameRatio(0);
    player->updatePreViewRatio();
    player->playWithTransitionType(3, false);
    EXPECT_EQ(player->preViewPlayer()->currentItem()->renderSize(), QSize(640, 360));
}

TEST_F(Previews, RebuildDuringAPreviewShowsTheNewTimelinePlayerWhenThePreviewEnds) {
    player->playWithTransitionType(4, true);
    // The builder's rebuild: tokens off, new player and item, then endPreView and the seek back.
    player->removeAllTimeObserver();
    // Installed while the preview is showing: the new player becomes the timeline's, but the layer
    // must keep the preview until endPreView.
    const auto rebuilt = installTimeline(*player, timelineItem());
    EXPECT_EQ(player->playerLayer()->player(), player->preViewPlayer()) << "the preview stays on screen";
    player->endPreView();
    // Sought only after the preview has ended, because before that the current player is the
    // preview's.
    player->seekToTime(S(0.4));
    // expectTimelineBack compares with this field, which still holds the player from SetUp.
    timeline = rebuilt;
    expectTimelineBack(0.4);
}

TEST_F(Previews, UnreadableFilePreviewsNothingWithoutFailing) {
    player->playWithPreViewSource(testsupport::fixture("text.mp4"), true);
    // Preview mode is entered even though the file cannot be played, so endPreView is still what
    // leads back.
    EXPECT_TRUE(player->isPreViewMode());
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(player->preViewImage().isNull());
    const auto preview = player->preViewPlayer();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->status(), media::Player::Status::Failed);
    EXPECT_FALSE(player->isPlaying());
    // Transport calls during a failed preview must neither fail nor reach the timeline: after the
    // seek to 0.5 the timeline is still expected at 0.0.
    player->play();
    player->nextStep();
    player->seekToTime(S(0.5));
    player->endPreView();
    expectTimelineBack(0.0);
}
