// The picture-in-picture row: a dropped picture becomes a 4 s photo layer and a dropped video a clip of
// the whole file, both where the preview showed them; the picture menu adds "remove motion", the video
// menu "mute"; a file gone since the drag adds nothing.
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/TrackRowFactory.h"
#include "app/timeline/ZQImageTrackTableCellView.h"
#include "app/timeline/ZQVideoTrackPreviewView.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

// Drives a picture-in-picture row on its own in a plain window, without the timeline view around
// it. Each test starts from an empty track model that the row and the test share. A drag is played
// as dragWithList, which shows a preview, followed by addFileList, which turns the files into
// items. The results are then read from the preview, the model's items, the row's clip views and
// the shared builder's store. Positions convert at 12 points a second, so a box's x divided by 12
// is its start time.
class ImageTrackRowTest : public TimelineFixture {
  protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        window.resize(1200, 100);
        window.show();
        // The window is the row's parent, so it owns the row, and the row member is a plain
        // pointer to it. The cast gives null if the factory returns another kind of row, and the
        // assert then ends the set-up before the pointer is used.
        row = qobject_cast<ZQImageTrackTableCellView*>(TrackRowFactory::makeRow(ZQTrackTypePictureInPicture, &window));
        ASSERT_TRUE(row);
        row->setGeometry(0, 0, 1200, 48);
        row->setTrackItem(ZQTrackModel::create(ZQTrackTypePictureInPicture, 1));
        row->show();
        // The tests work on a copy in the temporary folder because one of them deletes the
        // picture, and the fixture must stay for the others.
        picture = tempPath(QStringLiteral("picture.png"));
        ASSERT_TRUE(QFile::copy(testsupport::fixture("picture.png"), picture));
    }
    void TearDown() override {
        // Queued work and deferred deletions run while the window and the row still exist, before
        // the base fixture takes its own state down.
        drainAndDelete();
        TimelineFixture::TearDown();
    }
    // A 10 s clip at 1 s: the box 12-132 at 12 points a second.
    void addTenSecondClip() {
        // The item starts at 600/600, which is 1 s; its range is then set to 6000/600, which is 10
        // s, in place of the length it was created with.
        auto item = ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(picture), media::Time::make(600, 600));
        item->setTimeRange(media::TimeRange::make(media::Time::zero(), media::Time::make(6000, 600)));
        // The item has to go into both the builder and the row's model, since this path bypasses
        // addFileList. The consistency checks at the end of the tests read the builder's store.
        ZQAVBuilder::sharedInstance().addAsset(item);
        row->trackItem()->trackItems().append(item);
        // Setting the same model again makes the row build the view for the appended item.
        row->setTrackItem(row->trackItem());
    }

    QWidget window;
    ZQImageTrackTableCellView* row = nullptr;
    QString picture;
};

TEST_F(ImageTrackRowTest, APictureLandsWherePreviewedAsAFourSecondLayer) {
    addTenSecondClip();
    // The pointer at 90 is past the box's middle at 72, so the preview goes behind the clip, at
    // its right end of 132 and at index 1.
    row->dragWithList({picture}, QPointF(90, 20));
    ASSERT_TRUE(row->dragView());
    EXPECT_DOUBLE_EQ(row->dragView()->frame().x(), 132);
    EXPECT_EQ(row->dragIndex(), 1);
    row->addFileList({picture}, QPointF(90, 20));
    ASSERT_EQ(row->trackItem()->trackItems().size(), 2);
    const auto dropped = std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(row->trackItem()->trackItems()[1]);
    ASSERT_TRUE(dropped);
    // The preview's x of 132 is 11 s at 12 points a second, which is 6600/600. A drop that used
    // the pointer's 90 points would give 7.5 s instead.
    EXPECT_EQ(dropped->startTime(), media::Time::make(6600, 600));
    EXPECT_EQ(dropped->timeRange().duration, media::Time::make(2400, 600));
    // The layer's 4 s come out as a box of 4 * 12 = 48 points.
    EXPECT_DOUBLE_EQ(row->trackItems()[1]->frame().width(), 48);
    EXPECT_EQ(ZQAVBuilder::sharedInstance().store().checkConsistency(), std::nullopt);
}

TEST_F(ImageTrackRowTest, PictureMenuOffersRemoveMotionAndNoMute) {
    addTenSecondClip();
    const auto entries = row->menuEntriesFor(row->trackItems().first());
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries.last().tag, ZQClipRowCellView::kRemoveMotion);
    EXPECT_EQ(entries.first().tag, ZQClipRowCellView::kCopy);
    for (const auto& entry : entries) EXPECT_NE(entry.tag, ZQImageTrackTableCellView::kMute);
}

TEST_F(ImageTrackRowTest, AVideoLandsWherePreviewedAfterTheClipAndWidensTheColumn) {
    addTenSecondClip();
    const QString video = tempPath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), video));
    // The recorder has to exist before the drop, since it is the drop that posts the notification
    // counted below.
    apptest::NotificationRecorder posted({AppNotification::NotificationAddVideoFile});

    // Over the clip's right half: the preview goes after the clip, the video lands there, not at the pointer.
    row->dragWithList({video}, QPointF(90, 20));
    ASSERT_TRUE(row->dragView());
    EXPECT_TRUE(qobject_cast<ZQVideoTrackPreviewView*>(row->dragView()));
    EXPECT_DOUBLE_EQ(row->dragView()->frame().x(), 132);
    EXPECT_EQ(row->dragIndex(), 1);
    row->addFileList({video}, QPointF(90, 20));

    // This is a reference to the model's own list, so the size check after the later picture drop
    // sees the third item.
    const auto& items = row->trackItem()->trackItems();
    ASSERT_EQ(items.size(), 2);
    const auto dropped = std::dynamic_pointer_cast<ZQAVVideoStackItem>(items[1]);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->startTime(), media::Time::make(6600, 600));
    // The whole file, shown as a video clip.
    EXPECT_NEAR(dropped->timeRange().duration.seconds(), 2.0, 0.05);
    ASSERT_EQ(row->trackItems().size(), 2);
    auto* clip = qobject_cast<ZQVideoTrackPreviewView*>(row->trackItems()[1].data());
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->imageTrack());
    EXPECT_DOUBLE_EQ(clip->frame().x(), 132);
    EXPECT_TRUE(dropped->selected());

    ASSERT_EQ(posted.count(AppNotification::NotificationAddVideoFile), 1);
    // The notice carries the end of the dropped clip in seconds: a start of 11 s plus the file's
    // length of about 2 s, so about 13 s.
    const double end = posted.notifications().first().userInfo.value(AppNotification::AddMaxTime).toDouble();
    EXPECT_NEAR(end, 11.0 + dropped->timeRange().duration.seconds(), 1e-6);
    EXPECT_EQ(ZQAVBuilder::sharedInstance().store().checkConsistency(), std::nullopt);

    // A picture drop tells the timeline nothing.
    row->dragWithList({picture}, QPointF(600, 20));
    // The drop at 600 points lies well past both clips, which end near 156. It adds a third item,
    // yet the count of notices stays at the one from the video.
    row->addFileList({picture}, QPointF(600, 20));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(posted.count(AppNotification::NotificationAddVideoFile), 1);
}

TEST_F(ImageTrackRowTest, TheVideoMenuMutesAndUnmutes) {
    const QString video = tempPath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), video));
    // No drag comes before this drop, so there is no preview to take the place from. The pointer's
    // 24 points give the start: 24 / 12 = 2 s, or 1200/600.
    row->addFileList({video}, QPointF(24, 20));
    ASSERT_EQ(row->trackItems().size(), 1);
    const auto item = std::dynamic_pointer_cast<ZQAVVideoStackItem>(row->trackItem()->trackItems().first());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->startTime(), media::Time::make(1200, 600));

    // Right-click the clip: its menu has mute, between edit and split, unticked.
    ZQBasicTrackView* clip = row->trackItems().first();
    // popOperationWithPoint takes a point in the window's coordinates, so the clip's centre is
    // mapped from the row first.
    row->popOperationWithPoint(row->mapTo(&window, QPointF(clip->frame().center())));
    ASSERT_EQ(row->rightCheckDragView(), clip);
    auto entries = row->menuEntriesFor(clip);
    QList<int> tags;
    for (const auto& entry : entries) tags.append(entry.tag);
    // The order matters beyond this check: mute is entry 3, and the tick checks below read it by
    // that index.
    EXPECT_EQ(tags, (QList<int>{ZQClipRowCellView::kCopy, ZQClipRowCellView::kPaste, ZQClipRowCellView::kEdit,
                                ZQImageTrackTableCellView::kMute, ZQClipRowCellView::kSplit,
                                ZQClipRowCellView::kDelete}));
    EXPECT_FALSE(entries[3].ticked);

    // The menu opened by the direct call is closed and cleared away, so that chooseFromClipMenu
    // starts with none open.
    if (row->menu()) row->menu()->close();
    drainAndDelete();
    // Chosen with the mouse: a right click on the clip, a click on the row of its menu.
    ASSERT_TRUE(chooseFromClipMenu(clip, ZQImageTrackTableCellView::kMute));
    EXPECT_TRUE(item->muted());
    // Muting shows in two places, the flag and a volume of 0; choosing the same entry again clears
    // the flag and brings the volume back to 1.
    EXPECT_DOUBLE_EQ(item->volume(), 0.0);
    EXPECT_TRUE(row->menuEntriesFor(clip)[3].ticked);

    ASSERT_TRUE(chooseFromClipMenu(row->trackItems().first(), ZQImageTrackTableCellView::kMute));
    EXPECT_FALSE(item->muted());
    EXPECT_DOUBLE_EQ(item->volume(), 1.0);
    EXPECT_FALSE(row->menuEntriesFor(clip)[3].ticked);
    if (row->menu()) row->menu()->close();

    // Empty row space opens no menu and leaves no target.
    row->popOperationWithPoint(row->mapTo(&window, QPointF(900, 20)));
    EXPECT_FALSE(row->rightCheckDragView());
}

TEST_F(ImageTrackRowTest, APictureGoneBeforeTheDropShowsTheDialog) {
    // The file still exists while the drag hovers and is removed before the drop, so the drop
    // itself has to notice the loss. It must also take the preview away, although no clip replaces
    // it.
    row->dragWithList({picture}, QPointF(30, 20));
    ASSERT_TRUE(QFile::remove(picture));
    row->addFileList({picture}, QPointF(30, 20));
    EXPECT_TRUE(row->trackItem()->trackItems().isEmpty());
    EXPECT_FALSE(row->dragView());
    // Dialogs are counted among the application's top-level windows, and the visibility test
    // leaves out any that are closed but not yet deleted.
    int dialogs = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<ZQDeleteFileWindow*>(w); dialog && dialog->isVisible()) ++dialogs;
    EXPECT_EQ(dialogs, 1);
}

}  // namespace
