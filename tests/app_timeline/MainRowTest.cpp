// The main video row and its clip views on the timeline view with the real builder: drops, the reorder
// drag, edge trims with the close-up, deletes (also with a selected transition badge), and a zoom step
// keeping the row's clip views. The project's main track and the engine's agree after every step.
#include "TrackViewFixture.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQTransforTrackView.h"
#include "app/timeline/ZQVideoTrackPreviewView.h"
#include "app/timeline/ZQVideoTrackTableCellView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "platform/media/Composition.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

class MainRowTest : public TrackViewFixture {
  protected:
    void SetUp() override {
        TrackViewFixture::SetUp();
        setUnitZoom();
    }
    std::shared_ptr<ZQTrackModel> mainTrack() const { return project().tracklists().first(); }
    ZQVideoTrackTableCellView* row() const {
        return dynamic_cast<ZQVideoTrackTableCellView*>(view->rowAt(0));
    }
    void drop(const QStringList& paths) {
        row()->addFileList(paths, {});
        drain();
    }
    void dragBy(double d) { view->trackMovedViewDrag(nullptr, view->startDragPoint() + QPointF(d, 0)); }
    void endBy(double d) { view->trackMovedViewDragEnd(nullptr, view->startDragPoint() + QPointF(d, 0)); }
    void select(int index) {
        for (int i = 0; i < row()->trackItems().size(); ++i) {
            row()->trackItems()[i]->setCheckView(i == index);
            row()->trackItems()[i]->trackItem()->setSelected(i == index);
        }
    }

    // The row's views, the project's main track and the engine's list are the same clips in the same
    // order, gapless from 0, each view where its item lies; the engine's store checks itself.
    void expectConsistent(const char* step) {
        SCOPED_TRACE(step);
        auto& store = ZQAVTimeLineDataManager::sharedManager();
        const auto problem = store.checkConsistency();
        ASSERT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString();
        const auto stored = store.mainVideoTrackData()->dataArray();
        const auto& items = mainTrack()->trackItems();
        ASSERT_EQ(stored.size(), items.size());
        ASSERT_EQ(row()->trackItems().size(), items.size());
        double chained = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(stored[i], items[i]) << "clip " << i;
            EXPECT_EQ(row()->trackItems()[i]->trackItem(), items[i]) << "view " << i;
            EXPECT_NEAR(items[i]->startTime().seconds(), chained, 1e-2) << "clip " << i;
            EXPECT_NEAR(row()->trackItems()[i]->frame().x(), chained / project().timeScale() * 12, 0.5)
                << "view " << i;
            chained += items[i]->timeRange().duration.seconds();
        }
        if (!items.isEmpty()) {
            EXPECT_NEAR(ZQAVBuilder::sharedInstance().videoTrack()->end().seconds(), chained, 1e-2);
        }
    }
};

}  // namespace

TEST_F(MainRowTest, DropsAddTheFirstFileOnlyAndPicturesLastFourSeconds) {
    ASSERT_TRUE(row());
    const QString video = testsupport::fixture("clip_av.mp4");
    drop({video, testsupport::fixture("picture.png"), video});
    ASSERT_EQ(mainTrack()->trackItems().size(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVVideoItem>(mainTrack()->trackItems()[0]));
    EXPECT_TRUE(qobject_cast<ZQVideoTrackPreviewView*>(row()->trackItems()[0].data()));
    expectConsistent("a video");

    const QString capitals = tempPath(QStringLiteral("PICTURE.PNG"));
    ASSERT_TRUE(QFile::copy(testsupport::fixture("picture.png"), capitals));
    drop({capitals});
    ASSERT_EQ(mainTrack()->trackItems().size(), 2);
    const auto picture = std::dynamic_pointer_cast<ZQAVPhotoItem>(mainTrack()->trackItems()[1]);
    ASSERT_TRUE(picture);
    EXPECT_DOUBLE_EQ(picture->timeRange().duration.seconds(), 4.0);
    EXPECT_TRUE(qobject_cast<ZQWatermarkTrackView*>(row()->trackItems()[1].data()));
    expectConsistent("a picture");

    drop({tempPath(QStringLiteral("gone.mp4"))});
    EXPECT_EQ(missingFileDialogs().size(), 1);
    EXPECT_EQ(mainTrack()->trackItems().size(), 2);
    expectConsistent("a missing file");
}

TEST_F(MainRowTest, AReorderDragSwapsWithTheNeighbourPastHalfTheirWidths) {
    const QString video = testsupport::fixture("clip_av.mp4");
    drop({video});
    drop({testsupport::fixture("picture.png")});
    const auto first = mainTrack()->trackItems()[0];
    const auto second = mainTrack()->trackItems()[1];
    select(0);
    ZQBasicTrackView* dragged = row()->trackItems()[0];
    const double halfSum = (dragged->frame().width() + row()->trackItems()[1]->frame().width()) / 2;
    view->trackTableCellViewStartDragimage(row(), dragged, 1);
    ASSERT_TRUE(view->trackViewNeedDrag());
    dragBy(halfSum);  // exactly half: no swap
    EXPECT_EQ(mainTrack()->trackItems()[0], first);
    dragBy(halfSum + 1);
    EXPECT_EQ(mainTrack()->trackItems()[0], second);
    EXPECT_EQ(mainTrack()->trackItems()[1], first);
    expectConsistent("swapped");
    endBy(halfSum + 1);
    EXPECT_FALSE(view->trackViewNeedDrag());
    EXPECT_TRUE(project().projectChange());
    expectConsistent("dropped");
}

TEST_F(MainRowTest, EdgeTrimsStopAtTheSourceAndTheClipsBehindCloseUp) {
    drop({testsupport::fixture("clip_av.mp4")});  // 2 s: 24 points
    drop({testsupport::fixture("picture.png")});
    const auto clip = mainTrack()->trackItems()[0];
    select(0);
    // The left edge pulled in by half a second: the range starts 0.5 s in and lasts 1.5 s.
    view->trackTableCellViewStartDragimage(row(), row()->trackItems()[0], 2);
    dragBy(6);
    EXPECT_NEAR(row()->trackItems()[1]->frame().x(), 18, 0.5);
    endBy(6);
    EXPECT_NEAR(clip->timeRange().start.seconds(), 0.5, 1e-2);
    EXPECT_NEAR(clip->timeRange().duration.seconds(), 1.5, 1e-2);
    expectConsistent("left trim");
    // The right edge pulled out far past the source's end: it stops there.
    view->trackTableCellViewStartDragimage(row(), row()->trackItems()[0], 3);
    dragBy(200);
    endBy(200);
    EXPECT_NEAR(clip->timeRange().duration.seconds(), 1.5, 1e-2);
    // And in below a second: the one-second minimum.
    view->trackTableCellViewStartDragimage(row(), row()->trackItems()[0], 3);
    endBy(-100);
    EXPECT_NEAR(clip->timeRange().duration.seconds(), 1.0, 1e-2);
    expectConsistent("right trims");
}

TEST_F(MainRowTest, DeletingTheMiddleClipClosesTheGap) {
    for (int i = 0; i < 3; ++i) drop({testsupport::fixture(i == 1 ? "picture.png" : "clip_av.mp4")});
    const auto third = mainTrack()->trackItems()[2];
    select(1);
    row()->basicTrackViewaDelete(row()->trackItems()[1]);
    drainAndDelete();
    ASSERT_EQ(mainTrack()->trackItems().size(), 2);
    EXPECT_EQ(mainTrack()->trackItems()[1], third);
    EXPECT_DOUBLE_EQ(row()->trackItems()[1]->frame().x(), row()->trackItems()[0]->frame().right());
    expectConsistent("deleted");
}

TEST_F(MainRowTest, ADeleteWithASelectedBadgeRemovesTheTransitionAndTheClipSafely) {
    drop({testsupport::fixture("clip_av.mp4")});
    drop({testsupport::fixture("clip_av.mp4")});
    auto* clip = qobject_cast<ZQVideoTrackPreviewView*>(row()->trackItems()[0].data());
    ASSERT_TRUE(clip);
    clip->addTransforType(1);
    const auto item = std::dynamic_pointer_cast<ZQAVMainItem>(clip->trackItem());
    EXPECT_EQ(item->transitionType(), 1);
    select(0);
    clip->transforView()->setCheckView(true);
    QPointer<ZQVideoTrackPreviewView> watched(clip);
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationDeleteItemSelected);
    drainAndDelete();
    EXPECT_FALSE(watched);
    EXPECT_EQ(item->transitionType(), 0);
    ASSERT_EQ(mainTrack()->trackItems().size(), 1);
    expectConsistent("deleted with its badge");
}

TEST_F(MainRowTest, AZoomStepKeepsTheRowsClipViews) {
    for (int i = 0; i < 3; ++i) drop({testsupport::fixture("clip_av.mp4")});
    QList<QPointer<ZQBasicTrackView>> before = row()->trackItems();
    view->timeActionForZoomout();
    drainAndDelete();
    ASSERT_EQ(row()->trackItems().size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row()->trackItems()[i], before[i]) << i;
    const double scale = project().timeScale();
    EXPECT_NEAR(row()->trackItems()[1]->frame().x(), 2.0 / scale * 12, 0.5);
    expectConsistent("zoomed");
}

TEST_F(MainRowTest, AClipWhoseFileIsGoneHasNoTilesAndIsNeverTrimmed) {
    const QString gone = tempPath(QStringLiteral("gone.mp4"));
    const auto range = media::TimeRange::make(media::Time::make(0, 600), media::Time::make(2400, 600));
    const auto item = ZQAVVideoItem::create(QUrl::fromLocalFile(gone), range, media::Time::zero());
    ASSERT_TRUE(item);
    ZQVideoTrackPreviewView clip;
    clip.setFrame(QRectF(0, 0, 48, 62));
    clip.setTrackItem(item);
    EXPECT_FALSE(clip.stripLayout().hasSource());
    EXPECT_TRUE(clip.tiles().isEmpty());
    EXPECT_FALSE(clip.stripLayout().waveformShown);
    clip.setMovedLeftEnd(QRectF(0, 0, 24, 62));
    clip.setMovedRigthEnd(QRectF(0, 0, 96, 62));
    clip.setMovedLeftFrame(QRectF(0, 0, 12, 62));
    clip.setMovedFrame(QRectF(0, 0, 200, 62));
    EXPECT_EQ(item->timeRange().duration, media::Time::make(2400, 600));
    EXPECT_EQ(item->startTime(), media::Time::zero());
    EXPECT_EQ(clip.frame(), QRectF(0, 0, 48, 62));
}

TEST_F(MainRowTest, TheRowDrawsItsClipWithTilesAndWaveform) {
    drop({testsupport::fixture("clip_av.mp4")});
    auto* clip = qobject_cast<ZQVideoTrackPreviewView*>(row()->trackItems()[0].data());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->stripLayout().showCount, 1);
    EXPECT_TRUE(clip->stripLayout().waveformShown);
    const auto count = [](const QImage& image, QColor colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (std::abs(image.pixelColor(x, y).red() - colour.red()) <= 3 &&
                    std::abs(image.pixelColor(x, y).green() - colour.green()) <= 3 &&
                    std::abs(image.pixelColor(x, y).blue() - colour.blue()) <= 3)
                    ++n;
        return n;
    };
    QImage image;
    // The tile arrives from the thumbnail cache and the waveform from the reader, on the main queue.
    EXPECT_TRUE(waitFor([&] {
        image = clip->grab().toImage();
        return !clip->tiles().isEmpty() && !clip->tiles()[0].representedObject().isNull() &&
               count(image, QColor(51, 70, 119)) > 20;
    }));
    QDir().mkpath(VT_RENDER_DIR);
    row()->grab().save(QStringLiteral(VT_RENDER_DIR "/main_row.png"));
    EXPECT_GT(count(image, QColor(64, 88, 149)), 20);  // the bar
    EXPECT_GT(count(image, QColor(51, 70, 119)), 20);  // the waveform
}
