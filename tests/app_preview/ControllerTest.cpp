// The preview panel's logic against a fake engine player: labels, sliders, play state, seeking, volume,
// the ratio table and the empty timeline.
#include "PreviewTestSupport.h"

#include "app/preview/ZQAVPreViewController.h"
#include "app/project/AppSettings.h"

#include <cmath>

namespace {

using previewtest::FakePlayerPort;

// The port stands in for the engine: a case sets its fields, calls the controller, and reads the
// calls and seeks it recorded. Being a member, it outlives the controllers, which are locals of
// the test bodies and go on using it.
class PreviewController : public previewtest::PreviewFixture {
  protected:
    FakePlayerPort port;
};

double secondsOf(const media::Time& t) { return t.seconds(); }

TEST_F(PreviewController, LabelShowsFrameTimeOfPositionAndTotal) {
    port.duration = 72;
    ZQAVPreViewController controller(port);
    controller.positionUpdate(3.5);
    // The last field counts twentieths of a second, not hundredths: 3.5 s ends in .10, as 0.5 x 20
    // = 10.
    EXPECT_EQ(controller.state().timeText, "00:00:03.10 / 00:01:12.00");
    EXPECT_EQ(controller.state().miniTimeText, "00:00:03.10");
    EXPECT_EQ(controller.state().miniTotalText, "00:01:12.00");
    EXPECT_NEAR(controller.state().progressValue, 3.5 / 72 * 100, 1e-9);
    EXPECT_EQ(controller.state().miniProgressValue, 4);
}

TEST_F(PreviewController, ClipInEditModeRunsTheSliderOverItsRangeAndSeeksInsideIt) {
    port.duration = 72;
    // The clip starts at 10 s and lasts 5 s, so it ends at 15 s.
    port.edit = FakePlayerPort::EditRange{10, 5};
    ZQAVPreViewController controller(port);
    controller.positionUpdate(10);
    // In edit mode 100 stands for the clip's end, not for the 72 s of the timeline: the start is
    // 10 / 15 x 100 = 66.67, so the slider cannot go before the clip.
    EXPECT_NEAR(controller.state().progressMin, 66.6667, 1e-3);
    EXPECT_DOUBLE_EQ(controller.state().progressMax, 100);
    // The labels count from the clip's start, so position 10 reads as zero, out of 5 s.
    EXPECT_EQ(controller.state().timeText, "00:00:00.00 / 00:00:05.00");
    EXPECT_EQ(controller.state().miniTotalText, "00:00:05.00");

    controller.progressSliderValueChanged(80);
    ASSERT_EQ(port.seeks.size(), 1u);
    // 80 % of the 15 s end is 12 s, which lies inside the clip's 10 to 15 s.
    EXPECT_DOUBLE_EQ(secondsOf(port.seeks.back()), 12.0);
    EXPECT_EQ(port.seeks.back().timescale, 600);
}

TEST_F(PreviewController, ReachingTheEndWhilePlayingPausesAndGoesBackToZero) {
    port.duration = 5;
    port.rate = 1;
    port.playing = true;
    ZQAVPreViewController controller(port);
    controller.positionUpdate(2);
    // Play was never pressed here; the position update alone takes the play state over from the
    // running player.
    EXPECT_TRUE(controller.state().isPlaying);  // the rate runs: the pause image shows
    // A position equal to the duration already counts as the end.
    controller.positionUpdate(5);
    EXPECT_TRUE(port.calls.contains("pauseCurrentAndSeekToZero"));
    EXPECT_FALSE(controller.state().isPlaying);

    // The rate already dropped: only the state and the image change.
    port.calls.clear();
    port.rate = 0;
    port.playing = false;
    // Reaching the end cleared the play state, so it is switched on again to have something for
    // the next update to clear.
    controller.onPlayAction();
    EXPECT_TRUE(controller.state().isPlaying);
    controller.positionUpdate(5);
    EXPECT_FALSE(port.calls.contains("pauseCurrentAndSeekToZero"));
    EXPECT_FALSE(controller.state().isPlaying);
}

TEST_F(PreviewController, PlayButtonTogglesBetweenPlayAndPauseWhenThereIsSomethingToPlay) {
    port.duration = 10;
    ZQAVPreViewController controller(port);
    controller.onPlayAction();
    EXPECT_TRUE(controller.state().isPlaying);
    controller.onPlayAction();
    EXPECT_EQ(port.calls, QStringList({"play", "pause"}));
    EXPECT_FALSE(controller.state().isPlaying);

    // An empty timeline (or none yet): no position update would turn the pause image back, so Play does
    // nothing; a play state already on still pauses.
    port.calls.clear();
    port.duration = 0;
    controller.onPlayAction();
    EXPECT_TRUE(port.calls.isEmpty());
    EXPECT_FALSE(controller.state().isPlaying);
    // The duration is back only long enough to start playing. Once it is gone again, the second
    // press still has to pause.
    port.duration = 10;
    controller.onPlayAction();
    port.duration = 0;
    controller.onPlayAction();
    EXPECT_EQ(port.calls, QStringList({"play", "pause"}));
    EXPECT_FALSE(controller.state().isPlaying);
}

TEST_F(PreviewController, AnotherProjectLeavesNothingOfTheOldOneShown) {
    struct Case {
        const char* what;
        bool playItem;
        double current, duration;
        QString timeText, miniTime, miniTotal;
    };
    const QList<Case> cases{
        {"a new project, no player item yet", false, 0, 0, ZQAVPreViewState::kInitialTime,
         ZQAVPreViewState::kInitialMiniTime, ZQAVPreViewState::kInitialMiniTime},
        {"an opened project of 24 s", true, 0, 24, "00:00:00.00 / 00:00:24.00", "00:00:00.00", "00:00:24.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round has a port of its own instead of the fixture's, so nothing set for the first
        // project reaches the second.
        FakePlayerPort old;
        old.duration = 24.1;
        old.rate = 1;
        old.maxVideo = 6;
        ZQAVPreViewController controller(old);
        controller.onPlayAction();
        controller.positionUpdate(8);  // past the last video: black
        old.edit = FakePlayerPort::EditRange{10, 5};
        controller.positionUpdate(12.2);  // then inside a clip in edit mode, playing
        // These three make sure that the old project really left something behind; otherwise the
        // checks after the reset would pass on a fresh state.
        ASSERT_TRUE(controller.state().isPlaying);
        ASSERT_TRUE(controller.state().stillShown);
        ASSERT_GT(controller.state().progressMin, 0);

        // The project goes: the engine has no edit item, nothing plays, the new project's item (if any).
        old.edit.reset();
        old.rate = 0;
        old.playItem = c.playItem;
        old.itemCurrent = c.current;
        old.itemDuration = c.duration;
        old.duration = c.duration;
        int changes = 0;
        // Set only now, so the count leaves out the updates above: the whole reset has to arrive
        // as a single change, not one per field.
        controller.setChanged([&] { ++changes; });
        controller.resetProgress();
        EXPECT_EQ(changes, 1);
        const ZQAVPreViewState& s = controller.state();
        EXPECT_FALSE(s.isPlaying);
        EXPECT_DOUBLE_EQ(s.progressValue, 0);
        EXPECT_DOUBLE_EQ(s.progressMin, 0);
        EXPECT_DOUBLE_EQ(s.progressMax, 100);
        EXPECT_EQ(s.miniProgressValue, 0);
        // Without a play item the labels return to their initial texts; with one they show its
        // position and length, here 0 of 24 s.
        EXPECT_EQ(s.timeText, c.timeText);
        EXPECT_EQ(s.miniTimeText, c.miniTime);
        EXPECT_EQ(s.miniTotalText, c.miniTotal);
        EXPECT_FALSE(s.stillShown);
    }
}

TEST_F(PreviewController, RatioCodesChooseLabelAndFactorAndOthersKeepTheLabel) {
    struct Case {
        int64_t code;
        const char* text;
        double factor;
    };
    // The factor is height over width: 9 : 16 gives 16 / 9 and 4 : 3 gives 0.75. The order of the
    // rows matters, since one controller runs them all: 5 and -1 are unknown codes that keep the
    // "1 : 1" left by code 4, while their factor falls back to 0.5625.
    const Case cases[] = {{1, "9 : 16", 16.0 / 9}, {2, "4 : 3", 0.75}, {3, "3 : 4", 4.0 / 3},
                          {4, "1 : 1", 1.0},       {5, "1 : 1", 0.5625}, {-1, "1 : 1", 0.5625},
                          {0, "16 : 9", 0.5625}};
    ZQAVPreViewController controller(port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        controller.updateRatio(c.code);
        EXPECT_EQ(controller.state().ratioText, c.text);
        EXPECT_DOUBLE_EQ(controller.state().ratioFactor, c.factor);
    }
}

TEST_F(PreviewController, VolumeIsMirroredAppliedAndStored) {
    // Stored before the controller exists, because it reads the setting when it is constructed.
    // The player gets it with updatePlayer(), scaled from 70 to 0.7.
    AppSettings::setPlayVolum(70);
    ZQAVPreViewController controller(port);
    EXPECT_EQ(controller.state().volume, 70);
    controller.updatePlayer();
    ASSERT_FALSE(port.volumes.empty());
    EXPECT_DOUBLE_EQ(port.volumes.back(), 0.7);

    controller.volumeChanged(40, 100);
    EXPECT_EQ(controller.state().volume, 40);
    EXPECT_DOUBLE_EQ(port.volumes.back(), 0.4);
    EXPECT_EQ(AppSettings::getPlayVolum(), 40);
    // A second controller that was never told the volume shows 40, so the value came from the
    // settings.
    ZQAVPreViewController next(port);
    EXPECT_EQ(next.state().volume, 40);
}

TEST_F(PreviewController, ReleasingTheMainSliderSeeksToAWholeSecondAndHeldSlidersStayPut) {
    port.duration = 72;
    ZQAVPreViewController controller(port);
    controller.progressTrackingStarted();
    controller.positionUpdate(30);
    // Without the hold, position 30 of 72 would have moved the knob to about 41.7.
    EXPECT_DOUBLE_EQ(controller.state().progressValue, 0);  // held: the knob does not jump

    controller.progressTrackingStopped(false, 50.7);
    ASSERT_EQ(port.seeks.size(), 1u);
    EXPECT_EQ(port.seeks.back().value, 36);  // 0.50 x 72 = 36 s
    // A timescale of 1 can hold only whole seconds; a seek made while the slider moves uses 600.
    EXPECT_EQ(port.seeks.back().timescale, 1);
    EXPECT_FALSE(controller.state().isDragged);

    // The mini bar's slider makes no final seek.
    controller.progressTrackingStarted();
    controller.progressTrackingStopped(true, 20);
    EXPECT_EQ(port.seeks.size(), 1u);
}

TEST_F(PreviewController, EmptyTimelineKeepsSlidersAtZeroAndLabelsAsTheyWere) {
    port.duration = 0;
    port.rate = 0;
    ZQAVPreViewController controller(port);
    // The two positions are the two ways to divide by a zero duration: 0 / 0 is not a number and
    // 0.5 / 0 is infinite. Neither may reach the slider.
    for (double t : {0.0, 0.5}) {
        controller.positionUpdate(t);
        EXPECT_TRUE(std::isfinite(controller.state().progressValue));
        EXPECT_DOUBLE_EQ(controller.state().progressValue, 0);
        EXPECT_EQ(controller.state().miniProgressValue, 0);
        EXPECT_EQ(controller.state().timeText, ZQAVPreViewState::kInitialTime);
        EXPECT_EQ(controller.state().miniTotalText, ZQAVPreViewState::kInitialMiniTime);
    }
    controller.progressSliderValueChanged(60);
    ASSERT_EQ(port.seeks.size(), 1u);
    // The seek is still made, but 60 % of nothing is 0.
    EXPECT_DOUBLE_EQ(secondsOf(port.seeks.back()), 0);
}

TEST_F(PreviewController, RebindingShowsTheMainItemTimeTheStillPictureAndObservesTheNewPlayer) {
    port.itemCurrent = 72.25;
    port.itemDuration = 80;
    port.still = previewtest::solid(QSize(4, 4), Qt::red);
    port.duration = 80;
    ZQAVPreViewController controller(port);
    // Playing first, so that the rebinding has a play state to clear.
    controller.onPlayAction();
    ASSERT_TRUE(controller.state().isPlaying);
    controller.updatePlayer();
    EXPECT_FALSE(controller.state().isPlaying);
    // 72.25 s is 1 min 12 s and 0.25 x 20 = 5 twentieths.
    EXPECT_EQ(controller.state().timeText, "00:01:12.05 / 00:01:20.00");
    EXPECT_TRUE(controller.state().stillShown);
    ASSERT_TRUE(port.observer);
    port.duration = 10;
    // Calls the callback that updatePlayer() left with the port, as the engine would while
    // playing: 5 of 10 s puts the slider at 50.
    port.observer(5);
    EXPECT_DOUBLE_EQ(controller.state().progressValue, 50);

    // Without a main item the label keeps its text; a player without a still picture hides the layer.
    port.playItem = false;
    port.still = QImage();
    controller.updatePlayer();
    // This is the text from the observer call above; the 72.25 s still set in the port is not used
    // without a main item.
    EXPECT_EQ(controller.state().timeText, "00:00:05.00 / 00:00:10.00");
    EXPECT_FALSE(controller.state().stillShown);
}

TEST_F(PreviewController, PictureTurnsBlackPastTheLastVideoOnlyOnTheTimeline) {
    port.duration = 10;
    port.maxVideo = 6;
    ZQAVPreViewController controller(port);
    controller.positionUpdate(7);
    EXPECT_TRUE(controller.state().stillShown);
    // A shown still layer with a null image is what stands for black here.
    EXPECT_TRUE(controller.state().stillImage.isNull());
    controller.positionUpdate(5);
    EXPECT_FALSE(controller.state().stillShown);

    port.previewMode = true;
    // Position 8 is also past the last video's end at 6, but in preview mode that limit does not
    // apply.
    controller.positionUpdate(8);
    EXPECT_FALSE(controller.state().stillShown);
}

TEST_F(PreviewController, StopPausesAndSeeksToZero) {
    ZQAVPreViewController controller(port);
    controller.onStopAction();
    // The fake keeps seeks in a list of their own, so the jump to zero appears there and not among
    // the calls.
    EXPECT_EQ(port.calls, QStringList({"pause"}));
    ASSERT_EQ(port.seeks.size(), 1u);
    EXPECT_EQ(port.seeks.back().value, 0);
}

}  // namespace
