// The grid's lay-out arithmetic: columns, centring, cell frames, content height, visible range, hit test.
#include "app/library/grid/GridGeometry.h"

#include <gtest/gtest.h>

namespace {

// Checks the grid's lay-out arithmetic on plain GridGeometry values, with no widget involved. The
// tests build a geometry from cell size, left inset, centring flag, item count and clip rectangle,
// then ask it for frames, ranges and indexes. The shared sample is 330 wide with a 20 inset and
// 100-point cells, so (330 - 20) / 100 = 3.1 gives three columns and twelve items fill four rows.
// Tests that need another scroll position or width change the clip of their own copy.
GridGeometry example(bool centred = false, int64_t count = 12) {
    return GridGeometry{QSizeF(100, 100), 20, centred, count, QRectF(0, 0, 330, 400)};
}

TEST(GridGeometry, ThreeColumnsBesideALeftInset) {
    const GridGeometry g = example();
    EXPECT_EQ(g.columns(), 3);
    EXPECT_EQ(g.centringInset(), 0);
    // Index 4 is the second cell of the second row: x = 20 + 1 * 100, y = 1 * 100. The location
    // below counts rows and columns from 1, hence {2, 2}.
    EXPECT_EQ(g.rectForItemAtIndex(4), QRectF(120, 100, 100, 100));
    EXPECT_EQ(g.locationForItemAtIndex(4), (JXItemPoint{2, 2}));
    EXPECT_EQ(g.contentHeight(), 400);
}

TEST(GridGeometry, HitTestLeavesTheCellMarginsDead) {
    const GridGeometry g = example();
    struct Case {
        QPointF point;
        std::optional<int64_t> index;
    };
    const Case cases[] = {
        {{150, 150}, 4},             // inside item 4
        {{150, 180}, std::nullopt},  // 80 % down the cell
        {{125, 150}, std::nullopt},  // 5 % into the cell
        {{215, 150}, std::nullopt},  // 95 % across
        {{10, 50}, std::nullopt},    // in the left inset
        {{330, 50}, std::nullopt},   // right of the columns
        {{150, 1150}, std::nullopt}, // past the last item
        {{30, 10}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(g.indexForItemAtLocation(c.point), c.index) << c.point.x() << "," << c.point.y();
}

TEST(GridGeometry, CentringMovesCellsAndGrowsTheContent) {
    const GridGeometry g = example(true);
    // The three columns take 300 of the 330, and half of the rest is 15. It is added on top of the
    // left inset (120 + 15 = 135) and both above and below the rows, hence 30 more height.
    EXPECT_EQ(g.centringInset(), 15);
    EXPECT_EQ(g.rectForItemAtIndex(4), QRectF(135, 115, 100, 100));
    EXPECT_EQ(g.contentHeight(), example().contentHeight() + 30);
    EXPECT_EQ(g.indexForItemAtLocation({165, 165}), 4);
}

TEST(GridGeometry, VisibleRangeKeepsTheRowTheTopEdgeCutsAndOneSpareRow) {
    GridGeometry g{QSizeF(100, 100), 0, false, 40, QRectF(0, 0, 330, 400)};
    struct Case {
        double y;
        GridRange range;
    };
    // Three columns and a clip four rows high give 5 * 3 = 15 items with the spare row. At y 300
    // the range still starts at row 2, index 6, because a top edge lying exactly on a row boundary
    // keeps the row above. At 1200 it starts at 33, leaving 40 - 33 = 7 items.
    const Case cases[] = {
        {250, {6, 15}}, {300, {6, 15}}, {80, {0, 15}}, {100, {0, 15}}, {1200, {33, 7}}, {1400, {39, 1}},
    };
    for (const auto& c : cases) {
        g.clip.moveTop(c.y);
        EXPECT_EQ(g.visibleRange(), c.range) << "y " << c.y;
    }
    g.clip.moveTop(1500);
    EXPECT_EQ(g.visibleRange().length, 0) << "a start past the last item gives an empty range";
}

TEST(GridGeometry, NoItemsAnswerNothing) {
    const GridGeometry g = example(false, 0);
    EXPECT_EQ(g.rows(), 0);
    EXPECT_EQ(g.contentHeight(), 0);
    EXPECT_EQ(g.visibleRange(), (GridRange{0, 0}));
    for (QPointF p : {QPointF(30, 10), QPointF(150, 150), QPointF(0, 0)}) EXPECT_FALSE(g.indexForItemAtLocation(p));
}

TEST(GridGeometry, ANarrowGridStillHasOneColumn) {
    for (double width : {0.0, 50.0, 119.0}) {
        GridGeometry g = example();
        g.clip.setWidth(width);
        EXPECT_EQ(g.columns(), 1) << width;
        EXPECT_EQ(g.rectForItemAtIndex(2), QRectF(20, 200, 100, 100));
    }
}

TEST(GridGeometry, ColumnCountsRoundAsThirtyTwoBitFloats) {
    // 299.99999999 wide: in doubles the division falls a hair short of 3 columns; as floats it is exactly 3.
    GridGeometry g{QSizeF(100, 100), 0, false, 10, QRectF(0, 0, 299.99999999, 100)};
    EXPECT_EQ(g.columns(), 3);
}

TEST(GridGeometry, BandCellsIgnoreInsetsAndClampToTheColumns) {
    const GridGeometry g = example();
    EXPECT_EQ(g.boundIndexForItemAtLocation({150, 150}), 4);
    EXPECT_EQ(g.boundIndexForItemAtLocation({5, 5}), 0);
    EXPECT_EQ(g.boundIndexForItemAtLocation({299, 50}), 2);
    // The column is held to 3, one more than the last column's number, so row 0 gives 0 * 3 + 3 =
    // 3.
    EXPECT_EQ(g.boundIndexForItemAtLocation({1000, 50}), 3)
        << "past the columns the cell wraps to the next row; the band's rectangle never reaches there";
}

}  // namespace
