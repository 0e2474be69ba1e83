// GridGeometry — the lay-out arithmetic of the library grid (JXGridView), free of widgets: columns, the
// centring inset, cell rectangles, the content height, the range of indexes that need item views, the hit
// test with its dead margins, and the rubber band's cells. Column, row and inset counts use 32-bit float
// arithmetic so that the grid breaks rows at the same widths on every platform. A plain value; any thread.
//
//   GridGeometry g{QSizeF(100, 100), 20, false, 40, QRectF(0, 250, 330, 400)};
//   g.visibleRange();  // {6, 15}
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>

struct GridRange {
    int64_t start = 0;
    int64_t length = 0;
    bool operator==(const GridRange&) const = default;
};

// Column and row of an index, both counted from 1.
struct JXItemPoint {
    int64_t column = 0;
    int64_t row = 0;
    bool operator==(const JXItemPoint&) const = default;
};

struct GridGeometry {
    QSizeF itemSize;
    double leftInset = 0.0;          // the left of the grid's content insets
    bool useCenterAlignment = false;
    int64_t numberOfItems = 0;
    QRectF clip;                     // the visible part of the grid, in the grid's coordinates

    int64_t columns() const;
    int64_t rows() const;            // rows of content
    double centringInset() const;    // 0 unless centred
    int64_t visibleRows() const;
    QRectF rectForItemAtIndex(int64_t index) const;
    double contentHeight() const;
    GridRange visibleRange() const;
    JXItemPoint locationForItemAtIndex(int64_t index) const;
    // The index under a point of the grid; none in the side tenths and the lowest 28 % of a cell, outside
    // the columns and past the last item.
    std::optional<int64_t> indexForItemAtLocation(QPointF point) const;
    // The cell under a point, without insets or dead margins, clamped to the columns (the rubber band).
    int64_t boundIndexForItemAtLocation(QPointF point) const;
};
