// Copy, paste and split through the timeline view: the copy buffer, pastes placed as adds (with the add's
// missing-file check), and splits at the track playhead that reload the clip's row.
#include "TrackViewFixture.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/ZQReFilterEntity.h"
#include "app/library/ZQReOverLayerEntity.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQWordTrackTableCellView.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

class TrackViewEditTest : public TrackViewFixture {
  protected:
    // Returns the topmost track of the type, or null if there is none. A new project has no
    // overlay or filter track, so tests looking for those assert the result before using it.
    static std::shared_ptr<ZQTrackModel> firstTrack(uint32_t type) {
        for (const auto& track : tracks())
            if (track->trackType() == type) return track;
        return nullptr;
    }
    static void post(const QString& name, const QVariantMap& info = {}) {
        core::NotificationCenter::defaultCenter().post(name, {}, info);
    }
    // Adds a file to the track of its type and lets the add finish.
    void addFile(uint32_t type, const QString& path) {
        post(AppNotification::NotificationAddToTrack, ZQTrackResourceInfo::withPath(ZQTrackType(type), path));
        // The add finishes only after the notification has been handled; counting clips without
        // this wait would be too early.
        advance(1.0);
    }
    void expectConsistent() {
        EXPECT_EQ(ZQAVBuilder::sharedInstance().store().checkConsistency(), std::nullopt);
    }

};

TEST_F(TrackViewEditTest, CopyWithoutSelectionKeepsTheBufferAndAnEmptyBufferPastesNothing) {
    // A paste that goes ahead would cancel the selection, so a count of zero shows that the empty
    // buffer stopped it before that.
    apptest::NotificationRecorder posted({AppNotification::NtificationCancelItemSelected});
    post(AppNotification::NotificationTrackPaste);
    EXPECT_EQ(posted.count(AppNotification::NtificationCancelItemSelected), 0);
    EXPECT_FALSE(view->messegeCopy());

    const QString clip = tempPath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), clip));
    addFile(ZQTrackTypeVideo, clip);
    const auto main = firstTrack(ZQTrackTypeVideo);
    ASSERT_EQ(main->trackItems().size(), 1);
    view->setSelectedItem(main->trackItems().first());
    post(AppNotification::NotificationTrackCopy);
    ASSERT_TRUE(view->messegeCopy());
    // A copy by value, so the comparison at the end is against the buffer as it was and not
    // against itself.
    const QVariantMap copied = *view->messegeCopy();
    EXPECT_EQ(copied, ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, clip));

    view->setSelectedItem(nullptr);
    post(AppNotification::NotificationTrackCopy);
    EXPECT_EQ(*view->messegeCopy(), copied);
}

// One copy serves both pastes, since pasting leaves the buffer filled: one clip becomes three, all
// from the same file and with rising start times.
TEST_F(TrackViewEditTest, MainVideoPastedTwiceAppendsTwiceAndADeletedFileShowsTheDialog) {
    const QString clip = tempPath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), clip));
    addFile(ZQTrackTypeVideo, clip);
    const auto main = firstTrack(ZQTrackTypeVideo);
    ASSERT_EQ(main->trackItems().size(), 1);
    view->setSelectedItem(main->trackItems().first());
    post(AppNotification::NotificationTrackCopy);

    for (int paste = 0; paste < 2; ++paste) {
        post(AppNotification::NotificationTrackPaste);
        advance(1.0);
    }
    ASSERT_EQ(main->trackItems().size(), 3);
    for (const auto& item : main->trackItems()) EXPECT_EQ(item->assetUrl().toLocalFile(), clip);
    EXPECT_LT(main->trackItems()[0]->startTime(), main->trackItems()[1]->startTime());
    EXPECT_LT(main->trackItems()[1]->startTime(), main->trackItems()[2]->startTime());
    expectConsistent();

    // The buffer holds only the path, so the missing file is noticed at the paste. That paste must
    // add no clip and show exactly one dialog.
    ASSERT_TRUE(QFile::remove(clip));
    view->basicTrackViewaPaste(nullptr);
    advance(1.0);
    EXPECT_EQ(main->trackItems().size(), 3);
    EXPECT_EQ(missingFileDialogs().size(), 1);
    expectConsistent();
}

TEST_F(TrackViewEditTest, OverlayAndFilterCopyTheirOwnTemplates) {
    const auto& helper = ZQPlistHelper::instance();
    // The test uses entry 2 of both catalogues, so each needs at least three.
    ASSERT_GE(helper.overLayerArray().size(), 3);
    ASSERT_GE(helper.filterArray().size(), 3);
    // The view is the parent and deletes this row. It is not one of the table's rows and its track
    // is not in the track manager, so it only tells the copy which type it is dealing with.
    auto* row = new ZQWordTrackTableCellView(view.get());
    row->setTrackType(ZQTrackTypeOverlay);
    row->setTrackItem(ZQTrackModel::create(ZQTrackTypeOverlay, 1));

    // An overlay is copied by its source name (as the engine stores it, with the ratio prefix).
    auto overlay = ZQAVOverLayerItem::create(helper.overLayerArray()[2]->sourceName(), media::Time::zero());
    view->basicTrackViewaCopy(row, overlay->sourceName());
    // The copy looks the name up in the catalogue and stores its position, here 2, instead of the
    // name.
    EXPECT_EQ(view->messegeCopy(), ZQTrackResourceInfo::withIndex(ZQTrackTypeOverlay, 2));
    // A name the catalogue does not know leaves the buffer alone.
    view->basicTrackViewaCopy(row, QString());
    view->basicTrackViewaCopy(row, QStringLiteral("no such overlay"));
    EXPECT_EQ(view->messegeCopy(), ZQTrackResourceInfo::withIndex(ZQTrackTypeOverlay, 2));

    row->setTrackItem(ZQTrackModel::create(ZQTrackTypeFilter, 1));
    row->setTrackType(ZQTrackTypeFilter);
    // Filters are found by title, whereas overlays are found by source name.
    view->basicTrackViewaCopy(row, helper.filterArray()[2]->title());
    EXPECT_EQ(view->messegeCopy(), ZQTrackResourceInfo::withIndex(ZQTrackTypeFilter, 2));

    // Pasting the overlay adds it again as a 4 s clip.
    auto* overlayRow = new ZQWordTrackTableCellView(view.get());
    // This row gets its type only through its track, and that must be enough for the copy. The
    // copy is repeated because the buffer now holds the filter.
    overlayRow->setTrackItem(ZQTrackModel::create(ZQTrackTypeOverlay, 1));
    view->basicTrackViewaCopy(overlayRow, overlay->sourceName());
    post(AppNotification::NotificationTrackPaste);
    advance(1.0);
    // The overlay track found here was made by the paste, since the tracks given to the two rows
    // above never entered the project.
    const auto overlays = firstTrack(ZQTrackTypeOverlay);
    ASSERT_TRUE(overlays);
    ASSERT_EQ(overlays->trackItems().size(), 1);
    const auto pasted = std::dynamic_pointer_cast<ZQAVOverLayerItem>(overlays->trackItems().first());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->sourceName(), overlay->sourceName());
    // 2400 units at 600 per second make the 4 seconds.
    EXPECT_EQ(pasted->timeRange().duration, media::Time::make(2400, 600));
    expectConsistent();
}

TEST_F(TrackViewEditTest, SplitAtThePlayheadReloadsTheRow) {
    post(AppNotification::NotificationAddToTrack, ZQTrackResourceInfo::withIndex(ZQTrackTypeOverlay, 0));
    advance(1.0);
    const auto overlays = firstTrack(ZQTrackTypeOverlay);
    ASSERT_TRUE(overlays);
    ASSERT_EQ(overlays->trackItems().size(), 1);
    const auto item = overlays->trackItems().first();
    const int index = int(tracks().indexOf(overlays));
    auto* row = qobject_cast<ZQWordTrackTableCellView*>(view->rowAt(index));
    ASSERT_TRUE(row);
    const double start = item->startTime().seconds();
    view->parkPlayheads(float(start + 1.5));
    // The cut is compared with the time the view reports, not with the requested start + 1.5,
    // because the parked position need not match the request exactly.
    const double cut = view->timeShaftView()->currentTime();
    ASSERT_GT(cut, start);

    view->basicTrackViewaCut(row, item);
    ASSERT_EQ(overlays->trackItems().size(), 2);
    // The original item stays as the left part and keeps its identity; the new item is the right
    // part, starting at the cut to within one unit of 1/600 s.
    EXPECT_EQ(overlays->trackItems()[0], item);
    EXPECT_NEAR(overlays->trackItems()[1]->startTime().seconds(), cut, 1.0 / 600);
    // Fetched again, since the reload may have put another widget in this place.
    auto* shown = qobject_cast<ZQWordTrackTableCellView*>(view->rowAt(index));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->trackItems().size(), 2);
    EXPECT_EQ(shown->trackItems()[1]->trackItem(), overlays->trackItems()[1]);
    expectConsistent();

    // On the playhead's own edge of a part nothing more happens.
    view->basicTrackViewaCut(shown, overlays->trackItems()[1]);
    EXPECT_EQ(overlays->trackItems().size(), 2);
}

}  // namespace

namespace {

// Marks a clip on each of two tracks directly in the model, then reloads so the rows show the
// marks. One notification must split both at the same time.
TEST_F(TrackViewEditTest, ToolbarSplitCutsTheMarkedClipOfEveryRowAtOnePlayhead) {
    post(AppNotification::NotificationAddToTrack, ZQTrackResourceInfo::withIndex(ZQTrackTypeOverlay, 0));
    advance(1.0);
    post(AppNotification::NotificationAddToTrack, ZQTrackResourceInfo::withIndex(ZQTrackTypeFilter, 0));
    advance(1.0);
    const auto overlays = firstTrack(ZQTrackTypeOverlay);
    const auto filters = firstTrack(ZQTrackTypeFilter);
    ASSERT_TRUE(overlays && filters);
    ASSERT_EQ(overlays->trackItems().size(), 1);
    ASSERT_EQ(filters->trackItems().size(), 1);
    overlays->trackItems().first()->setSelected(true);
    filters->trackItems().first()->setSelected(true);
    view->reloadData();
    // Has to lie inside both clips, or one of them would have nothing to split.
    view->parkPlayheads(2.0f);
    const double cut = view->timeShaftView()->currentTime();

    post(AppNotification::KNtificationTrimItemSelected);
    // Each track goes from one clip to two, and both right parts start at the same playhead time
    // to within 1/600 s. The streamed track type tells which one failed.
    for (const auto& track : {overlays, filters}) {
        ASSERT_EQ(track->trackItems().size(), 2) << track->trackType();
        EXPECT_NEAR(track->trackItems()[1]->startTime().seconds(), cut, 1.0 / 600) << track->trackType();
    }
    expectConsistent();
}

}  // namespace
