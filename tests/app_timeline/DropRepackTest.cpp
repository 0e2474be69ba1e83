// Drops and moves on the typed rows inside the timeline view: a clip dropped where it reaches into a
// neighbour (a file longer than the preview's probe, or a preview pushed back to the row's start) ends
// with the tracks of its type re-packed, so no track holds overlapping clips; a clip moved onto another
// through the drag machinery, and a clip deleted from its own menu, leave the rows and the engine in step.
#include "TrackViewFixture.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/ZQAudioTrackTableCellView.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQImageTrackTableCellView.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQWordTrackTableCellView.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

using ItemPtr = std::shared_ptr<ZQAVBaseItem>;

class DropRepackTest : public TrackViewFixture {
  protected:
    void SetUp() override {
        TrackViewFixture::SetUp();
        setUnitZoom();
    }
    static QList<int> rowsOfType(uint32_t type) {
        QList<int> rows;
        for (int i = 0; i < tracks().size(); ++i)
            if (tracks()[i]->trackType() == type) rows.append(i);
        return rows;
    }
    template <typename Row>
    Row* firstRow(uint32_t type) const {
        return qobject_cast<Row*>(view->rowAt(rowsOfType(type).value(0, -1)));
    }
    static void appendItem(int row, const ItemPtr& item) {
        ZQAVBuilder::sharedInstance().addAsset(item);
        tracks()[row]->trackItems().append(item);
    }
    void expectConsistent(const char* step) {
        const auto problem = timelineProblem(*view);
        EXPECT_FALSE(problem) << step << ": " << problem.value_or(QString()).toStdString();
    }

};

TEST_F(DropRepackTest, APicturePushedToTheRowsStartLandsAtZeroOnATrackOfItsOwn) {
    const QString picture = tempPath(QStringLiteral("picture.png"));
    ASSERT_TRUE(QFile::copy(testsupport::fixture("picture.png"), picture));
    const int pip = rowsOfType(ZQTrackTypePictureInPicture).value(0, -1);
    ASSERT_GE(pip, 0);
    // A 10 s clip at 0 s (a layer begins 0.05 s in): the box 0.6-120.6.
    auto clip = ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(picture), media::Time::make(0, 600));
    clip->setTimeRange(media::TimeRange::make(media::Time::zero(), media::Time::make(6000, 600)));
    appendItem(pip, clip);
    view->reloadData();
    auto* row = firstRow<ZQImageTrackTableCellView>(ZQTrackTypePictureInPicture);
    ASSERT_TRUE(row);

    row->dragWithList({picture}, QPointF(90, 10));  // right half: after the clip
    ASSERT_TRUE(row->dragView());
    EXPECT_NEAR(row->dragView()->frame().x(), 120.6, 1e-9);
    EXPECT_EQ(row->dragIndex(), 1);
    row->dragWithList({picture}, QPointF(30, 10));  // left half: pushed before it, held at the row's start
    EXPECT_DOUBLE_EQ(row->dragView()->frame().x(), 0);
    EXPECT_EQ(row->dragIndex(), 0);

    row->addFileList({picture}, QPointF(30, 10));
    drainAndDelete();
    const QList<int> rows = rowsOfType(ZQTrackTypePictureInPicture);
    ASSERT_EQ(rows.size(), 2);
    QList<ItemPtr> all;
    for (const int r : rows) {
        ASSERT_EQ(tracks()[r]->trackItems().size(), 1) << "row " << r;
        all.append(tracks()[r]->trackItems().first());
    }
    EXPECT_TRUE(all.contains(clip));
    for (const auto& item : all) EXPECT_EQ(item->startTime(), media::Time::make(30, 600));
    expectConsistent("after the drop");
}

TEST_F(DropRepackTest, ALongSoundDroppedBeforeAClipGetsATrackOfItsOwn) {
    const QString shortSound = tempPath(QStringLiteral("short.wav"));
    const QString longSound = tempPath(QStringLiteral("long.wav"));
    writeWav(shortSound, 1.0, 8000, {0.2});
    writeWav(longSound, 10.0, 8000, {0.2});
    const int audio = rowsOfType(ZQTrackTypeAudio).value(0, -1);
    ASSERT_GE(audio, 0);
    const ItemPtr clip =
        ZQAVAudioItem::create(QUrl::fromLocalFile(shortSound), media::Time::make(10 * 600, 600));
    appendItem(audio, clip);
    view->reloadData();
    auto* row = firstRow<ZQAudioTrackTableCellView>(ZQTrackTypeAudio);
    ASSERT_TRUE(row);
    apptest::NotificationRecorder posted({AppNotification::NotificationAddVideoFile});

    // Over the clip's left half: the preview (4 s probe) ends where the clip begins, at 6 s.
    row->dragWithList({longSound}, QPointF(121, 10));
    ASSERT_TRUE(row->dragView());
    EXPECT_DOUBLE_EQ(row->dragView()->frame().x(), 72);
    row->addFileList({longSound}, QPointF(121, 10));
    ASSERT_EQ(posted.count(AppNotification::NotificationAddVideoFile), 1);
    EXPECT_NEAR(posted.notifications().first().userInfo.value(AppNotification::AddMaxTime).toDouble(), 16.0,
                1e-6);
    drainAndDelete();

    const QList<int> rows = rowsOfType(ZQTrackTypeAudio);
    ASSERT_EQ(rows.size(), 2);
    QList<QList<ItemPtr>> layout;
    for (const int r : rows) layout.append(tracks()[r]->trackItems());
    ASSERT_EQ(layout[0].size(), 1);
    ASSERT_EQ(layout[1].size(), 1);
    EXPECT_EQ(layout[0].first()->startTime(), media::Time::make(6 * 600, 600));
    EXPECT_EQ(layout[1].first(), clip);
    expectConsistent("after the drop");
}

TEST_F(DropRepackTest, ATextClipMovedOntoItsNeighbourIsRepackedOntoASecondTrack) {
    for (int i = 0; i < 2; ++i) {
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                       ZQTrackResourceInfo::withIndex(ZQTrackTypeText, 0));
        advance(0.31);
    }
    drain();
    const int text = rowsOfType(ZQTrackTypeText).value(0, -1);
    ASSERT_GE(text, 0);
    ASSERT_EQ(tracks()[text]->trackItems().size(), 2);
    const ItemPtr second = tracks()[text]->trackItems()[1];
    auto* row = qobject_cast<ZQWordTrackTableCellView*>(view->rowAt(text));
    ASSERT_TRUE(row);
    ZQBasicTrackView* box = row->trackItems()[1];

    // Dragged with the mouse by its body back to 1 s: lifted onto a track of its own while the drag runs,
    // dropped there.
    const double x = TimelineGeometry::pointsForSeconds(second->startTime().seconds(), 1.0);
    int rowsDuring = 0;
    QObject probe;
    QObject::connect(box->dragView(), &ZQDragView::dragMoved, &probe,
                     [&] { rowsDuring = std::max(rowsDuring, int(rowsOfType(ZQTrackTypeText).size())); });
    dragClip(box, ClipEdge::body, 12 - x, 2);
    EXPECT_EQ(rowsDuring, 2) << "lifted onto a track of its own while dragged";
    drainAndDelete();

    const QList<int> rows = rowsOfType(ZQTrackTypeText);
    ASSERT_EQ(rows.size(), 2);
    for (const int r : rows) EXPECT_EQ(tracks()[r]->trackItems().size(), 1) << "row " << r;
    EXPECT_LT(second->startTime().seconds(), 4.0);
    expectConsistent("after the move");
}

TEST_F(DropRepackTest, DeletingTheOnlyFilterFromItsMenuRemovesItsRow) {
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                   ZQTrackResourceInfo::withIndex(ZQTrackTypeFilter, 0));
    advance(0.31);
    drain();
    auto* row = firstRow<ZQWordTrackTableCellView>(ZQTrackTypeFilter);
    ASSERT_TRUE(row);
    ASSERT_EQ(row->trackItems().size(), 1);
    const int rowsBefore = view->numberOfRows();
    ZQBasicTrackView* box = row->trackItems().first();
    ASSERT_TRUE(chooseFromClipMenu(box, ZQClipRowCellView::kDelete));
    drainAndDelete();
    EXPECT_TRUE(rowsOfType(ZQTrackTypeFilter).isEmpty());
    EXPECT_EQ(view->numberOfRows(), rowsBefore - 1);
    expectConsistent("after the delete");
}

}  // namespace
