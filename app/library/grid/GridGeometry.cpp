/*
 * Computes where the grid's cells lie and which cells a clip or a point concerns. columns() is the
 * base: rows, centring inset, cell rectangles and both hit tests derive from it, so a change there
 * moves them all. Nothing is cached, so results follow the current fields.
 */
#include "app/library/grid/GridGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

float f32(double v) { return static_cast<float>(v); }

}  // namespace

int64_t GridGeometry::columns() const {
    if (itemSize.width() <= 0) return 1;
    const float cols = std::floor((f32(clip.width()) - f32(leftInset)) / f32(itemSize.width()));
    // At least 1, because rows() and the index arithmetic divide by it. A clip 330 wide with inset
    // 20 and items of 100 gives floor(3.1) = 3.
    return std::max<int64_t>(1, static_cast<int64_t>(std::max(cols, 0.0f)));
}

int64_t GridGeometry::rows() const {
    return static_cast<int64_t>(std::ceil(static_cast<float>(numberOfItems) / static_cast<float>(columns())));
}

double GridGeometry::centringInset() const {
    if (!useCenterAlignment) return 0.0;
    // Half of the leftover width, (330 - 3 * 100) * 0.5 = 15; rectForItemAtIndex uses it as the
    // top margin too.
    return std::floor((f32(clip.width()) - f32(itemSize.width()) * static_cast<float>(columns())) * 0.5f);
}

int64_t GridGeometry::visibleRows() const {
    if (itemSize.height() <= 0) return 0;
    return static_cast<int64_t>(std::ceil(f32(clip.height()) / f32(itemSize.height())));
}

QRectF GridGeometry::rectForItemAtIndex(int64_t index) const {
    const int64_t cols = columns();
    const double c = centringInset();
    return QRectF(itemSize.width() * double(index % cols) + c + leftInset, itemSize.height() * double(index / cols) + c,
                  itemSize.width(), itemSize.height());
}

double GridGeometry::contentHeight() const { return itemSize.height() * double(rows()) + 2 * centringInset(); }

GridRange GridGeometry::visibleRange() const {
    const int64_t cols = columns();
    const double h = itemSize.height();
    // Without centring, y 250 and height 100 give ceil(2.5) - 1 = row 2, which is index 6 in three
    // columns. On an exact boundary such as 200 the range starts one row earlier.
    const int64_t start = (clip.y() <= h || h <= 0) ? 0 : (static_cast<int64_t>(std::ceil(clip.y() / h)) - 1) * cols;
    if (start >= numberOfItems) return {start, 0};
    // One row more than visibleRows(), since a clip that starts inside a row can reach into an
    // extra one at the bottom.
    int64_t length = std::min(numberOfItems, cols * (visibleRows() + 1));
    if (start + length > numberOfItems) length = numberOfItems - start;
    return {start, length};
}

JXItemPoint GridGeometry::locationForItemAtIndex(int64_t index) const {
    const int64_t cols = columns();
    return {index % cols + 1, index / cols + 1};
}

std::optional<int64_t> GridGeometry::indexForItemAtLocation(QPointF p) const {
    const int64_t cols = columns();
    const double c = centringInset();
    const double w = itemSize.width(), h = itemSize.height();
    // A point right of the last column must stop here, or its column would carry over into the
    // next row's indexes.
    if (w <= 0 || h <= 0 || p.x() > double(cols) * w + c + leftInset) return std::nullopt;
    const double fx = (p.x() - c - leftInset) / w;
    const double fy = (p.y() - c) / h;
    if (fx < 0 || fy < 0) return std::nullopt;
    const double column = std::floor(fx), row = std::floor(fy);
    if (fx - column > 0.9 || fx - column < 0.1 || fy - row > 0.72) return std::nullopt;
    const int64_t index = static_cast<int64_t>(row) * cols + static_cast<int64_t>(column);
    if (index >= numberOfItems) return std::nullopt;
    return index;
}

int64_t GridGeometry::boundIndexForItemAtLocation(QPointF p) const {
    const int64_t cols = columns();
    const double w = itemSize.width(), h = itemSize.height();
    if (w <= 0 || h <= 0) return 0;
    const auto column = static_cast<int64_t>(std::floor(std::min(p.x(), double(cols) * w) / w));
    const auto row = static_cast<int64_t>(std::floor(p.y() / h));
    // Negative rows and columns become 0, but the item count is not checked here;
    // GridSelection::markCellsCoveredByBand does that.
    return std::max<int64_t>(0, row) * cols + std::max<int64_t>(0, column);
}
