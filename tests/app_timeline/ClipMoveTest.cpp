// Clip moves on the timeline view with the real builder: a clip of a row holding two is lifted onto its
// own track, dragged, snapped and dropped, and the re-pack lays its type out afresh; the project and the
// engine stay consistent after every step. Also the end of a playhead scrub and the rows' clean-up after a
// delete.
#include "TrackViewFixture.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrack.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/timeline/ClipSnapRules.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQImageTableCellView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

// A small row for the moves: its clips as box views at their items' places, released on every reload;
// the clip a move acts on is its only clip or its selected one; a move places it `distance` points from
// where the move began and, at the end, writes its start.
class MoveRow : public ZQBasicTrackTableCellView {
  public:
    using ZQBasicTrackTableCellView::ZQBasicTrackTableCellView;
    void reloadSacle() override {
        for (const auto& box : boxes) TimelineViews::release(box);
        boxes.clear();
        if (!trackItem()) return;
        const double scale = ZQTrackManager::trackManager().timeScale();
        for (const auto& item : trackItem()->trackItems()) {
            auto* box = new ZQWatermarkTrackView(this);
            box->setDelegate(this);  // a press and a drag on the box reach the timeline through the row
            box->setTrackType(trackType());
            box->setTrackItem(item);
            const auto range = item->insertRange();
            box->setFrame(QRectF(TimelineGeometry::pointsForSeconds(range.start.seconds(), scale), 0,
                                 TimelineGeometry::pointsForSeconds(range.duration.seconds(), scale),
                                 height()));
            box->show();
            boxes.append(box);
        }
    }
    ZQBasicTrackView* dragMoveView() override {
        if (boxes.size() == 1) return boxes.first();
        for (const auto& box : boxes)
            if (box && box->checkView()) return box;
        return nullptr;
    }
    void setDragedX(float distance) override {
        ZQBasicTrackView* box = dragMoveView();
        if (!box) return;
        if (!moving) startX = box->frame().x();
        moving = true;
        QRectF frame = box->frame();
        frame.moveLeft(std::max(0.0, startX + double(distance)));
        box->setFrame(frame);
    }
    void setDragedEnd(float distance) override {
        setDragedX(distance);
        moving = false;
        if (ZQBasicTrackView* box = dragMoveView()) {
            const double scale = ZQTrackManager::trackManager().timeScale();
            box->trackItem()->updateStartTime(
                media::Time::make(ClipSnapRules::unitsForPoints(box->frame().x(), scale), 600));
        }
    }
    QList<QPointer<ZQWatermarkTrackView>> boxes;

  private:
    bool moving = false;
    double startX = 0;
};

class ClipMoveTest : public TrackViewFixture {
  protected:
    void SetUp() override {
        TrackViewFixture::SetUp();
        view->setRowMaker([](uint32_t, QWidget* parent) { return new MoveRow(parent); });
        setUnitZoom();
    }
    static void addTemplate(uint32_t type) {
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                       ZQTrackResourceInfo::withIndex(ZQTrackType(type), 0));
    }
    static QList<int> rowsOfType(uint32_t type) {
        QList<int> rows;
        for (int i = 0; i < tracks().size(); ++i)
            if (tracks()[i]->trackType() == type) rows.append(i);
        return rows;
    }
    MoveRow* row(int index) const { return static_cast<MoveRow*>(view->rowAt(index)); }
    // A drag of a box with the mouse: pressed on its body, started with a one-point move towards
    // `direction`, then the pointer `d` points from there, then the release.
    ClipMouseDrag mouse;
    void pressBox(ZQBasicTrackView* box, int direction) { mouse.press(box, ClipEdge::body, direction); }
    void drag(double d) { mouse.moveTo(d); }
    void dragEnd(double d) { mouse.releaseAt(d); }

    // The project, its rows and the engine agree: one row per track showing that track, every clip held
    // by the engine's store, no two clips of one track overlapping, and the store's own check.
    void expectConsistent(const char* step) {
        SCOPED_TRACE(step);
        auto& store = ZQAVTimeLineDataManager::sharedManager();
        const auto problem = store.checkConsistency();
        ASSERT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString();
        ASSERT_EQ(view->numberOfRows(), tracks().size());
        for (int i = 0; i < tracks().size(); ++i) {
            const auto& track = tracks()[i];
            EXPECT_EQ(track->indexItem(), i);
            EXPECT_EQ(view->rowAt(i)->trackItem(), track) << "row " << i;
            const auto& items = track->trackItems();
            for (qsizetype a = 0; a < items.size(); ++a) {
                const auto engineTrack = store.trackWithTrackId(items[a]->trackID());
                EXPECT_TRUE(engineTrack && engineTrack->dataArray().contains(items[a])) << "row " << i;
                if (track->trackType() == ZQTrackTypeVideo) continue;
                for (qsizetype b = a + 1; b < items.size(); ++b) {
                    const auto meet = items[a]->insertRange().intersection(items[b]->insertRange());
                    EXPECT_LE(meet.duration.seconds(), 0) << "row " << i << " clips " << a << ", " << b;
                }
            }
        }
    }

    // Two filter clips on one filter track: answers its row.
    int twoFilters() {
        addTemplate(ZQTrackTypeFilter);
        addTemplate(ZQTrackTypeFilter);
        advance(0.31);
        drain();
        const auto filters = rowsOfType(ZQTrackTypeFilter);
        EXPECT_EQ(filters.size(), 1);
        EXPECT_EQ(tracks()[filters.value(0)]->trackItems().size(), 2);
        return filters.value(0, -1);
    }
};

TEST_F(ClipMoveTest, AClipDroppedOnAnotherIsSnappedAndRepackedOntoItsOwnTrack) {
    const int r = twoFilters();
    ASSERT_GE(r, 0);
    expectConsistent("two filters");
    const auto a = tracks()[r]->trackItems()[0];
    const auto b = tracks()[r]->trackItems()[1];
    QPointer<ZQWatermarkTrackView> pressed = row(r)->boxes[1];
    const size_t before = size_t(tracks().size());

    ASSERT_NO_FATAL_FAILURE(pressBox(pressed, -1));
    ASSERT_TRUE(view->trackViewNeedDrag());
    // Lifted: a track of its own at the row's place, the old track one row down, the pressed view hidden.
    EXPECT_EQ(size_t(tracks().size()), before + 1);
    EXPECT_EQ(view->dragedIndex(), r);
    EXPECT_EQ(tracks()[r]->trackItems(), QList<ZQTrackModel::ItemPtr>{b});
    EXPECT_EQ(tracks()[r + 1]->trackItems(), QList<ZQTrackModel::ItemPtr>{a});
    EXPECT_FALSE(pressed->isVisible());
    expectConsistent("lifted");

    // Dragged back onto the first clip's start, 5 points short of it: the guide shows at x 0.
    const double bx = TimelineGeometry::pointsForSeconds(b->startTime().seconds(), 1.0);
    drag(-bx / 2);
    drag(-bx + 5);
    ASSERT_TRUE(view->adsorbTimeLineView()->isVisible());
    EXPECT_DOUBLE_EQ(view->adsorbTimeLineView()->frame().x(), 64);
    expectConsistent("dragged");

    dragEnd(-bx + 5);
    EXPECT_FALSE(view->trackViewNeedDrag());
    EXPECT_FALSE(view->adsorbTimeLineView()->isVisible());
    EXPECT_EQ(b->startTime(), media::Time::make(1, 600));  // the snap: 1/600 s after the position
    EXPECT_TRUE(project().projectChange());
    drainAndDelete();  // the re-pack runs after the pressed clip's release steps
    EXPECT_FALSE(pressed);
    const auto filters = rowsOfType(ZQTrackTypeFilter);
    ASSERT_EQ(filters, (QList<int>{r, r + 1}));
    EXPECT_EQ(tracks()[r]->trackItems(), QList<ZQTrackModel::ItemPtr>{a});
    EXPECT_EQ(tracks()[r + 1]->trackItems(), QList<ZQTrackModel::ItemPtr>{b});
    expectConsistent("re-packed");
}

TEST_F(ClipMoveTest, AClipDroppedInFreeSpaceRejoinsTheTrackWhereItLanded) {
    const int r = twoFilters();
    ASSERT_GE(r, 0);
    const auto b = tracks()[r]->trackItems()[1];
    const auto startUnits = b->startTime().convertScale(600).value;
    ASSERT_NO_FATAL_FAILURE(pressBox(row(r)->boxes[1], 1));
    drag(60);
    drag(120);
    EXPECT_FALSE(view->adsorbTimeLineView()->isVisible());
    dragEnd(120);
    drainAndDelete();
    EXPECT_NEAR(double(b->startTime().convertScale(600).value), double(startUnits + 6000), 1);  // 10 s later
    ASSERT_EQ(rowsOfType(ZQTrackTypeFilter).size(), 1);
    EXPECT_EQ(tracks()[r]->trackItems().size(), 2);
    expectConsistent("moved right");
}

TEST_F(ClipMoveTest, APlainRulerClickLeavesNoPlayheadScrubBehind) {
    const int r = twoFilters();
    ASSERT_GE(r, 0);
    ZQTimeLineView* ruler = view->lineView();
    const QPointF at(120, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, ruler->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(ruler, &press);
    EXPECT_TRUE(view->timeLineDarg());
    QMouseEvent release(QEvent::MouseButtonRelease, at, ruler->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(ruler, &release);
    EXPECT_FALSE(view->timeLineDarg());

    // A later clip drag moves the clip; and any drag end clears a scrub left over.
    const auto b = tracks()[r]->trackItems()[1];
    const double x = row(r)->boxes[1]->frame().x();
    ASSERT_NO_FATAL_FAILURE(pressBox(row(r)->boxes[1], 1));
    drag(30);
    EXPECT_DOUBLE_EQ(row(r)->boxes.first()->frame().x(), x + 30);
    view->setTimeLineDarg(true);
    dragEnd(30);
    EXPECT_FALSE(view->timeLineDarg());
    drainAndDelete();
    expectConsistent("after the drag");
}

void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

double centre(const ZQTimeShaftView* playhead) {
    return playhead->frame().x() + playhead->frame().width() / 2;
}

TEST_F(ClipMoveTest, ARulerDragScrubsBothPlayheadsAndThePlayerNeverBeforeTimeZero) {
    ZQTimeLineView* ruler = view->lineView();
    ZQTimeShaftView* rulerHead = ruler->timeShaftView();
    auto player = ZQAVBuilder::sharedInstance().player();
    // An empty timeline: the export button shows disabled and the playhead stays.
    ASSERT_FALSE(view->trackExportBtn()->enabledToAlpha());
    const double parked = centre(rulerHead);
    sendMouse(ruler, QEvent::MouseButtonPress, QPointF(100, 10), Qt::LeftButton);
    sendMouse(ruler, QEvent::MouseMove, QPointF(160, 10), Qt::LeftButton);
    sendMouse(ruler, QEvent::MouseButtonRelease, QPointF(160, 10), Qt::NoButton);
    EXPECT_DOUBLE_EQ(centre(rulerHead), parked);
    EXPECT_FALSE(view->timeLineDarg());

    view->addTrackUrl(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), ZQTrackTypeVideo);  // 2 s
    advance(0.31);
    drain();
    player = ZQAVBuilder::sharedInstance().player();
    ASSERT_TRUE(view->trackExportBtn()->enabledToAlpha());
    view->parkPlayheads(0);
    const double start = centre(rulerHead);
    ASSERT_DOUBLE_EQ(start, TimelineGeometry::kHeaderWidth);
    sendMouse(ruler, QEvent::MouseButtonPress, QPointF(100, 10), Qt::LeftButton);
    sendMouse(ruler, QEvent::MouseMove, QPointF(112, 10), Qt::LeftButton);  // 1 s later
    EXPECT_DOUBLE_EQ(centre(rulerHead), start + 12);
    EXPECT_DOUBLE_EQ(centre(view->timeShaftView()), centre(rulerHead)) << "the line over the rows follows";
    EXPECT_NEAR(rulerHead->currentTime(), 1.0, 1e-3);
    EXPECT_NEAR(player->currentTime().seconds(), 1.0, 1.0 / 600);
    // Far left of the start: the centre stays on time 0.
    sendMouse(ruler, QEvent::MouseMove, QPointF(-400, 10), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(centre(rulerHead), TimelineGeometry::kHeaderWidth);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 0.0);
    // The release places it where the mouse was let go and ends the scrub.
    sendMouse(ruler, QEvent::MouseButtonRelease, QPointF(106, 10), Qt::NoButton);
    EXPECT_DOUBLE_EQ(centre(rulerHead), start + 6);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 1.0 / 600);
    EXPECT_FALSE(view->timeLineDarg());
    // A move with no button held is no scrub.
    sendMouse(ruler, QEvent::MouseMove, QPointF(300, 10), Qt::NoButton);
    EXPECT_DOUBLE_EQ(centre(rulerHead), start + 6);
    expectConsistent("after the scrub");
}

TEST_F(ClipMoveTest, AnEmptiedFilterRowGoesAndAnEmptiedTextRowStays) {
    addTemplate(ZQTrackTypeFilter);
    advance(0.31);
    drain();
    const auto filters = rowsOfType(ZQTrackTypeFilter);
    ASSERT_EQ(filters.size(), 1);
    const int rows = view->numberOfRows();
    const auto track = tracks()[filters[0]];
    ZQAVBuilder::sharedInstance().removeAsset(track->trackItems().first());
    track->trackItems().clear();
    view->trackTableCellViewUpdataCell(row(filters[0]));
    EXPECT_TRUE(rowsOfType(ZQTrackTypeFilter).isEmpty());
    EXPECT_EQ(view->numberOfRows(), rows - 1);
    expectConsistent("filter row removed");

    const auto texts = rowsOfType(ZQTrackTypeText);
    ASSERT_EQ(texts.size(), 1);
    view->trackTableCellViewUpdataCell(row(texts[0]));
    drainAndDelete();
    EXPECT_EQ(rowsOfType(ZQTrackTypeText).size(), 1);
    expectConsistent("text row kept");
}

TEST_F(ClipMoveTest, AMutedAudioTracksClipsStayMutedInTheProjectAndTheEngine) {
    for (int i = 0; i < 2; ++i) {
        core::NotificationCenter::defaultCenter().post(
            AppNotification::NotificationAddToTrack, {},
            ZQTrackResourceInfo::withPath(ZQTrackTypeAudio, testsupport::fixture("audio.wav")));
        drain();
    }
    advance(0.31);
    drain();
    auto audio = rowsOfType(ZQTrackTypeAudio);
    ASSERT_EQ(audio.size(), 1);
    const int r = audio.first();
    ASSERT_EQ(tracks()[r]->trackItems().size(), 2);
    view->headerAt(r)->checkMusicBtn();  // mute the track
    ASSERT_TRUE(tracks()[r]->Mute());

    // The second clip dropped onto the first: two tracks, both muted.
    const auto second = tracks()[r]->trackItems()[1];
    ASSERT_NO_FATAL_FAILURE(pressBox(row(r)->boxes[1], -1));
    EXPECT_TRUE(tracks()[r]->Mute());  // the lifted clip's track copies its origin's flag
    const double x = TimelineGeometry::pointsForSeconds(second->startTime().seconds(), 1.0);
    drag(-x);
    dragEnd(-x);
    drainAndDelete();
    audio = rowsOfType(ZQTrackTypeAudio);
    ASSERT_EQ(audio.size(), 2);
    auto& store = ZQAVTimeLineDataManager::sharedManager();
    for (const int i : audio) {
        const auto& track = tracks()[i];
        EXPECT_TRUE(track->Mute()) << "row " << i;
        EXPECT_TRUE(view->headerAt(i)->musicBtn()->state()) << "row " << i;
        const auto engineTrack = store.trackWithTrackId(track->trackItems().first()->trackID());
        ASSERT_TRUE(engineTrack);
        EXPECT_EQ(engineTrack->isMuted(), track->Mute()) << "row " << i;
    }
    expectConsistent("re-packed muted");
}

TEST_F(ClipMoveTest, APressedClipBringsBothPlayheadsToItsStartAlsoWhenScrolled) {
    const int r = twoFilters();
    ASSERT_GE(r, 0);
    ZQWatermarkTrackView* box = row(r)->boxes[0];
    box->setFrame(QRectF(120, 0, 48, box->frame().height()));
    for (const int scroll : {0, 500}) {
        SCOPED_TRACE(scroll);
        view->scrollView()->horizontalScrollBar()->setValue(scroll);
        ASSERT_EQ(view->scrollView()->horizontalScrollBar()->value(), scroll);
        view->trackTableCellVie(row(r), box);
        EXPECT_DOUBLE_EQ(view->timeShaftView()->frame().x(), 184);  // 64 + 120, in the table's content
        EXPECT_NEAR(view->lineView()->timeShaftView()->currentTime(), 121.0 / 12, 1e-3);
        EXPECT_EQ(view->selectedItem(), box->trackItem());
    }
}

}  // namespace
