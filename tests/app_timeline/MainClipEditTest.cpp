// Copy, paste and split of main-track clips through the timeline view, with the real builder: a split
// keeps both parts on the main track in order and, at any speed, shows the same source frames on both
// sides of the cut as the whole clip did.
#include "TrackViewFixture.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQTrackView.h"
#include "platform/media/CompositionTrack.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

// Edits main-track clips through the timeline view and checks the outcome in the project's track
// list and in the builder's video track. Clips come in by notification, and the view's own cut,
// copy and paste handlers are then called for row 0. The split test samples which source time is
// shown at several timeline times before and after the cut. Timed work has to run after each add
// or paste, which is why those steps are followed by advance.
class MainClipEditTest : public TrackViewFixture {
  protected:
    void SetUp() override {
        TrackViewFixture::SetUp();
        setUnitZoom();
        clip = tempPath(QStringLiteral("clip.mp4"));
        ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), clip));
    }
    // Returns a reference to the live list of the first track, so each call sees the clips as they
    // are after the latest edit.
    static QList<std::shared_ptr<ZQAVBaseItem>>& mainItems() {
        return ZQTrackManager::trackManager().tracklists().first()->trackItems();
    }
    void addClip() {
        // The clip is added by posting the notification with the file's path as its information,
        // and the view under test is what has to react to it.
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                       ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, clip));
        advance(1.0);
    }
    // The source time the main video shows at `seconds` on the timeline.
    static media::Time sourceAt(double seconds) {
        // Times are asked for in units of 1/600 s. A time with no segment, or with an empty one,
        // gives an invalid time, which lets the caller tell a gap from a wrong frame.
        const media::Time t = media::Time::makeWithSeconds(seconds, 600);
        const auto segment = ZQAVBuilder::sharedInstance().videoTrack()->segmentForTrackTime(t);
        return segment && !segment->isEmpty() ? segment->sourceTimeForTargetTime(t) : media::Time::invalid();
    }
    void expectConsistent() {
        const auto problem = timelineProblem(*view);
        EXPECT_FALSE(problem) << problem.value_or(QString()).toStdString();
    }

    QString clip;
};

TEST_F(MainClipEditTest, ASplitAtSpeedTwoShowsTheSameFramesOnBothSidesOfTheCut) {
    addClip();
    addClip();
    ASSERT_EQ(mainItems().size(), 2);
    const auto first = std::dynamic_pointer_cast<ZQAVVideoItem>(mainItems()[0]);
    const auto last = mainItems()[1];
    ASSERT_TRUE(first);
    // The speed is changed on the item directly, so the view is reloaded to match the clip's new
    // length before anything is measured.
    ASSERT_TRUE(first->updateSpeed(2.0));
    view->reloadData();
    const double length = first->insertRange().duration.seconds();
    ASSERT_NEAR(length, first->duration().seconds(), 0.05);  // the whole file, at twice the speed

    // With the 2 s file at speed 2, the length is about 1 s and the cut lies near 0.4 s. The
    // probes are then about 0.1, 0.35, 0.45, 0.9 and 1.5 s: two in each part, close to the cut and
    // away from it, and one in the clip behind.
    const double cut = length * 0.4;
    const QList<double> probes = {0.1, cut - 0.05, cut + 0.05, length - 0.1, length + 0.5};
    QList<media::Time> before;
    // The source times must be sampled now, because the split replaces the segments they are read
    // from.
    for (const double t : probes) before.append(sourceAt(t));
    view->parkPlayheads(float(cut));
    // The time is read back from the view, since the split is made where the playhead stands and
    // that may differ slightly from the requested cut.
    const double playhead = view->timeShaftView()->currentTime();

    view->basicTrackViewaCut(view->rowAt(0), first);
    ASSERT_EQ(mainItems().size(), 3);
    EXPECT_EQ(mainItems()[0], first);
    EXPECT_EQ(mainItems()[2], last);
    const auto second = std::dynamic_pointer_cast<ZQAVVideoItem>(mainItems()[1]);
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(second->speed(), 2.0);
    EXPECT_NEAR(second->startTime().seconds(), playhead, 1.0 / 600);
    // Exact equality here rules out a gap or an overlap of even one unit at the cut. The far end
    // may differ by 1/600 s, and the last clip must start exactly there.
    EXPECT_EQ(first->insertRange().end(), second->startTime());
    EXPECT_NEAR(second->insertRange().end().seconds(), length, 1.0 / 600);
    EXPECT_EQ(last->startTime(), second->insertRange().end());
    for (qsizetype i = 0; i < probes.size(); ++i) {
        const media::Time after = sourceAt(probes[i]);
        ASSERT_TRUE(after.isValid()) << probes[i];
        EXPECT_NEAR(after.seconds(), before[i].seconds(), 1.0 / 600) << "at " << probes[i] << " s";
    }
    expectConsistent();
}

TEST_F(MainClipEditTest, AMainClipCopiedFromItsRowPastesAtTheEndTwice) {
    addClip();
    ASSERT_EQ(mainItems().size(), 1);
    view->basicTrackViewaCopy(view->rowAt(0), clip);
    ASSERT_TRUE(view->messegeCopy());
    // The copy holds the track type and the file's path, so a paste adds a new clip from that
    // file.
    EXPECT_EQ(*view->messegeCopy(), ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, clip));
    // Pasting twice shows that a paste does not use up the copied information.
    for (int paste = 0; paste < 2; ++paste) {
        view->basicTrackViewaPaste(view->rowAt(0));
        advance(1.0);
    }
    ASSERT_EQ(mainItems().size(), 3);
    for (qsizetype i = 1; i < mainItems().size(); ++i) {
        EXPECT_EQ(mainItems()[i]->assetUrl().toLocalFile(), clip);
        // Each pasted clip has to start exactly where the one before it ends, so both land behind
        // the track in turn.
        EXPECT_EQ(mainItems()[i]->startTime(), mainItems()[i - 1]->insertRange().end());
    }
    expectConsistent();
}

}  // namespace
