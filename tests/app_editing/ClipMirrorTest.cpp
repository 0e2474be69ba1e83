// The live mirror over a video clip's still picture: the frame it decodes is the clip's own source frame at
// the playhead (a clip trimmed at its head, a clip at speed 2), the newest request wins, and in a panel the
// mirror follows the builder's player through an observer filed with it.
#include "ClipPanelTestSupport.h"

#include "app/editing/ClipMirror.h"
#include "app/editing/ZQCutEditView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

namespace {

using namespace clippanel;
using media::Time;

class ClipMirrorTest : public editingtest::EditingFixture {
  protected:
    // The frame number shown after asking for the playhead at `seconds`.
    int shownAt(ClipMirror& mirror, double seconds) {
        shown = QImage();
        mirror.tick(Time::makeWithSeconds(seconds, 600));
        EXPECT_TRUE(waitFor([this] { drain(); }, [this] { return !shown.isNull(); }));
        return shown.isNull() ? -1 : frameNumber(shown);
    }
    ClipMirror::Show recorder() {
        return [this](const QImage& image) { shown = image; };
    }
    static std::shared_ptr<ZQAVVideoItem> clip(double rangeStart, double duration, double startTime) {
        return ZQAVVideoItem::create(editingtest::fixtureUrl(QStringLiteral("clip_av.mp4")),
                                     media::TimeRange::make(Time::makeWithSeconds(rangeStart, 600),
                                                            Time::makeWithSeconds(duration, 600)),
                                     Time::makeWithSeconds(startTime, 600));
    }

    QImage shown;
};

TEST_F(ClipMirrorTest, AClipTrimmedAtItsHeadShowsItsOwnSourceFrameAtItsFirstTick) {
    // Trimmed by 1 s and placed at 3 s on the timeline: the playhead at 3 s is source 1 s, frame 30.
    auto trimmed = clip(1.0, 1.0, 3.0);
    ClipMirror mirror(trimmed, recorder());
    EXPECT_EQ(shownAt(mirror, 3.0), 30);
    EXPECT_EQ(shownAt(mirror, 3.5), 45);
}

TEST_F(ClipMirrorTest, AClipAtSpeedTwoShowsTwoSourceSecondsPerTimelineSecond) {
    auto fast = clip(0.0, 1.0, 0.0);
    ASSERT_TRUE(fast->setSpeed(2.0));
    ClipMirror mirror(fast, recorder());
    EXPECT_EQ(shownAt(mirror, 0.5), 30);  // half a timeline second in: source 1 s
    EXPECT_EQ(shownAt(mirror, 0.25), 15);
}

TEST_F(ClipMirrorTest, OnlyTheNewestRequestIsShownLast) {
    auto plain = clip(0.0, 2.0, 0.0);
    ClipMirror mirror(plain, recorder());
    for (const double t : {0.1, 0.4, 0.9, 1.2}) mirror.tick(Time::makeWithSeconds(t, 600));
    mirror.tick(Time::makeWithSeconds(1.5, 600));
    ASSERT_TRUE(waitFor([this] { drain(); }, [this] { return !shown.isNull() && frameNumber(shown) == 45; }));
    // Nothing older arrives afterwards.
    for (int i = 0; i < 20; ++i) {
        drain();
        QThread::msleep(5);
    }
    EXPECT_EQ(frameNumber(shown), 45);
}

TEST_F(ClipMirrorTest, ThePanelsMirrorFollowsTheBuildersPlayerThroughAFiledObserver) {
    auto trimmed = clip(1.0, 1.0, 0.0);
    auto& builder = ZQAVBuilder::sharedInstance();
    builder.addAsset(trimmed);
    advance(1.0);
    auto player = builder.player();
    ASSERT_TRUE(player->currentPlayer());
    builder.beginEditMainItem(trimmed);
    const qsizetype filedBefore = player->timelineTimeObservers().size();

    auto panel = open<ZQCutEditView>(trimmed);
    ASSERT_TRUE(panel->cutBgView()->mirror());
    EXPECT_TRUE(panel->cutBgView()->mirror()->isObserving());
    EXPECT_EQ(player->timelineTimeObservers().size(), filedBefore + 1);

    // A seek to the clip's start shows its first source frame over the picture, 1 s into the file.
    player->seekToTime(Time::makeWithSeconds(0.5, 600));
    ClipPictureView* view = panel->cutBgView()->imageView();
    ASSERT_TRUE(waitFor([this] { drain(); },
                        [view] { return !view->mirrorImage().isNull() && frameNumber(view->mirrorImage()) == 45; }));
    // The still picture underneath stays the frame at 1/600 s.
    EXPECT_EQ(frameNumber(view->image()), 0);

    // Once the panel is gone the observer does nothing.
    panel.reset();
    player->seekToTime(Time::makeWithSeconds(0.25, 600));
    drain();
}

}  // namespace
