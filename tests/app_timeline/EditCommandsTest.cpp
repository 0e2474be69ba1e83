// The editing commands of the timeline rows without widgets: where a dragged template lands on a row
// (the three passes of the drop preview with its 4 s probe) and the split of a clip at the playhead.
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/ClipSplit.h"
#include "app/timeline/DropPreviewPlacement.h"

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

media::Time units(int64_t value) {
    return media::Time::make(value, 600);
}
media::TimeRange unitSpan(int64_t start, int64_t duration) {
    return media::TimeRange::make(units(start), units(duration));
}
// A 32-point row box from x to x + width.
QRectF rowBox(double x, double width) {
    return QRectF(x, 0, width, 32);
}

}  // namespace

// timeScale 1.0: 12 points a second, so the 4 s probe is 48 points wide.
TEST(DropPreviewPlacementTest, PlacesTheNewBoxByTheThreePasses) {
    struct Case {
        const char* what;
        QList<QRectF> boxes;
        double px;
        double x;
        qsizetype index;
        bool indexSet;
    };
    const QList<QRectF> twoApart = {rowBox(100, 60), rowBox(300, 60)};     // 100-160, 300-360
    const QList<QRectF> twoClose = {rowBox(100, 60), rowBox(180, 60)};     // gap of 20 after the first
    const QList<QRectF> tightStart = {rowBox(20, 60), rowBox(100, 60)};    // 20 points before the first
    const QList<QRectF> leftCascade = {rowBox(100, 60), rowBox(170, 60)};  // 10 points between them
    const Case cases[] = {
        {"empty row: at the point, position left alone", {}, 77, 77, 0, false},
        {"right half: after that box", twoApart, 150, 160, 1, true},
        {"right half, probe reaches the next box: after that one", twoClose, 150, 240, 2, true},
        {"left half: ends where that box begins", twoApart, 310, 252, 1, true},
        {"left half, new x inside the box before: before that one too", leftCascade, 175, 52, 0, true},
        {"gap: x kept, before the first box to its right", twoApart, 200, 200, 1, true},
        {"gap before every box: first", twoApart, 10, 10, 0, true},
        {"gap after every box: last", twoApart, 400, 400, 2, true},
        {"probe from a gap reaching a box: after it", twoApart, 260, 360, 2, true},
        {"left half of the first box with no room: clamped to 0, first", tightStart, 25, 0, 0, true},
    };
    for (const Case& c : cases) {
        const auto r = DropPreviewPlacement::place(c.boxes, QPointF(c.px, 16), 48);
        EXPECT_DOUBLE_EQ(r.x, c.x) << c.what;
        EXPECT_EQ(r.indexSet, c.indexSet) << c.what;
        if (c.indexSet) {
            EXPECT_EQ(r.index, c.index) << c.what;
        }
    }
}

TEST(DropPreviewPlacementTest, RectangleTestIsHalfOpen) {
    const QRectF b = rowBox(10, 20);
    EXPECT_TRUE(DropPreviewPlacement::contains(b, {10, 0}));
    EXPECT_FALSE(DropPreviewPlacement::contains(b, {30, 0}));
    EXPECT_FALSE(DropPreviewPlacement::contains(b, {20, 32}));
}

TEST(ClipSplitTest, PlanCutsAtTheTruncatedPlayhead) {
    // 10 s at 5 s, source 0-10 s.
    const auto at8 = ClipSplit::plan(units(3000), unitSpan(0, 6000), 8.0);
    ASSERT_TRUE(at8);
    EXPECT_EQ(at8->firstRange, unitSpan(0, 1800));
    EXPECT_EQ(at8->secondStart, units(4800));
    EXPECT_EQ(at8->secondRange, unitSpan(1800, 4200));

    const auto atFraction = ClipSplit::plan(units(3000), unitSpan(0, 6000), 8.0004);
    ASSERT_TRUE(atFraction);
    EXPECT_EQ(atFraction->firstRange.duration, units(1800));
    EXPECT_EQ(atFraction->secondStart, units(4800));

    // A source that starts inside the file keeps its offset in both parts.
    const auto offset = ClipSplit::plan(units(0), unitSpan(1200, 2400), 1.0);
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->firstRange, unitSpan(1200, 600));
    EXPECT_EQ(offset->secondRange, unitSpan(1800, 1800));

    for (double edge : {5.0, 15.0, 4.0, 16.0, 5.001 /* under 1/600 s in */})
        EXPECT_FALSE(ClipSplit::plan(units(3000), unitSpan(0, 6000), edge)) << edge;
}

class ClipSplitApplyTest : public TimelineFixture {};

TEST_F(ClipSplitApplyTest, SplitKeepsBothHalvesOnTheTrackAndInTheEngine) {
    auto& builder = ZQAVBuilder::sharedInstance();
    auto track = ZQTrackModel::create(ZQTrackTypeOverlay, 1);
    auto overlay = ZQAVOverLayerItem::create(QStringLiteral("ss"), units(3000));
    overlay->setTimeRange(unitSpan(0, 6000));
    auto after = ZQAVOverLayerItem::create(QStringLiteral("tt"), units(9000));
    builder.addAsset(overlay);
    builder.addAsset(after);
    track->trackItems() = {overlay, after};

    const auto second = ClipSplit::apply(*track, overlay, 8.0);
    ASSERT_TRUE(second);
    ASSERT_EQ(track->trackItems().size(), 3);
    EXPECT_EQ(track->trackItems()[0], overlay);
    EXPECT_EQ(track->trackItems()[1], second);
    EXPECT_EQ(track->trackItems()[2], after);
    EXPECT_EQ(overlay->insertRange(), unitSpan(3000, 1800));
    EXPECT_EQ(second->insertRange(), unitSpan(4800, 4200));
    EXPECT_EQ(second->timeRange(), unitSpan(1800, 4200));
    auto* secondOverlay = dynamic_cast<ZQAVOverLayerItem*>(second.get());
    ASSERT_NE(secondOverlay, nullptr);
    EXPECT_EQ(secondOverlay->sourceName(),
              std::dynamic_pointer_cast<ZQAVOverLayerItem>(overlay)->sourceName());
    EXPECT_EQ(builder.store().checkConsistency(), std::nullopt);

    // On an edge, outside, or for an item the track does not hold: nothing changes.
    EXPECT_FALSE(ClipSplit::apply(*track, overlay, 3000 / 600.0));
    EXPECT_FALSE(ClipSplit::apply(*track, overlay, 100.0));
    auto stranger = ZQAVFilterItem::create(QStringLiteral("Blur"), 1, units(3000));
    EXPECT_FALSE(ClipSplit::apply(*track, stranger, 6.0));
    EXPECT_EQ(track->trackItems().size(), 3);
    EXPECT_EQ(overlay->insertRange(), unitSpan(3000, 1800));
}
