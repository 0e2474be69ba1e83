// The picture-in-picture row's pictures: a dropped picture becomes a 4 s photo layer where its preview
// showed it, the picture menu adds "remove motion", and a file gone since the drag adds nothing.
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/TrackRowFactory.h"
#include "app/timeline/ZQImageTrackTableCellView.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

class ImageTrackRowTest : public TimelineFixture {
  protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        window.resize(1200, 100);
        window.show();
        row = qobject_cast<ZQImageTrackTableCellView*>(TrackRowFactory::makeRow(ZQTrackTypePip, &window));
        ASSERT_TRUE(row);
        row->setGeometry(0, 0, 1200, 48);
        row->setTrackItem(ZQTrackModel::create(ZQTrackTypePip, 1));
        row->show();
        picture = tempPath(QStringLiteral("picture.png"));
        ASSERT_TRUE(QFile::copy(testsupport::fixture("picture.png"), picture));
    }
    void TearDown() override {
        drainAndDelete();
        TimelineFixture::TearDown();
    }
    // A 10 s clip at 1 s: the box 12-132 at 12 points a second.
    void addTenSecondClip() {
        auto item = ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(picture), media::Time::make(600, 600));
        item->setTimeRange(media::TimeRange::make(media::Time::zero(), media::Time::make(6000, 600)));
        ZQAVBuilder::sharedInstance().addAsset(item);
        row->trackItem()->trackItems().append(item);
        row->setTrackItem(row->trackItem());
    }

    QWidget window;
    ZQImageTrackTableCellView* row = nullptr;
    QString picture;
};

TEST_F(ImageTrackRowTest, APictureLandsWherePreviewedAsAFourSecondLayer) {
    addTenSecondClip();
    row->dragWithList({picture}, QPointF(90, 20));
    ASSERT_TRUE(row->dragView());
    EXPECT_DOUBLE_EQ(row->dragView()->frame().x(), 132);
    EXPECT_EQ(row->dragIndex(), 1);
    row->addFileList({picture}, QPointF(90, 20));
    ASSERT_EQ(row->trackItem()->trackItems().size(), 2);
    const auto dropped = std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(row->trackItem()->trackItems()[1]);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->startTime(), media::Time::make(6600, 600));
    EXPECT_EQ(dropped->timeRange().duration, media::Time::make(2400, 600));
    EXPECT_DOUBLE_EQ(row->trackItems()[1]->frame().width(), 48);
    EXPECT_EQ(ZQAVBuilder::sharedInstance().store().checkConsistency(), std::nullopt);
}

TEST_F(ImageTrackRowTest, PictureMenuOffersRemoveMotionAndVideosAreNotTakenYet) {
    addTenSecondClip();
    const auto entries = row->menuEntriesFor(row->trackItems().first());
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries.last().tag, ZQClipRowCellView::kRemoveMotion);
    EXPECT_EQ(entries.first().tag, ZQClipRowCellView::kCopy);

    const QString video = tempPath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), video));
    row->addFileList({video}, QPointF(600, 20));
    EXPECT_EQ(row->trackItem()->trackItems().size(), 1);
}

TEST_F(ImageTrackRowTest, APictureGoneBeforeTheDropShowsTheDialog) {
    row->dragWithList({picture}, QPointF(30, 20));
    ASSERT_TRUE(QFile::remove(picture));
    row->addFileList({picture}, QPointF(30, 20));
    EXPECT_TRUE(row->trackItem()->trackItems().isEmpty());
    EXPECT_FALSE(row->dragView());
    int dialogs = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<ZQDeleteFileWindow*>(w); dialog && dialog->isVisible()) ++dialogs;
    EXPECT_EQ(dialogs, 1);
}

}  // namespace
