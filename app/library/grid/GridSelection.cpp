/*
 * Keeps the selected indexes and, apart from them, provisional marks for the rubber band, and
 * reports changes to a listener. Presses change the selection at once through selectItem and
 * deSelectItem. A band works in steps: bandRect shapes the rectangle, markCellsCoveredByBand
 * updates the marks, and commitBand turns them into selection or cancelBand drops them. Until then
 * isMarked lets a band mark override the selection.
 */
#include "app/library/grid/GridSelection.h"

#include <algorithm>
#include <cmath>

namespace {
GridSelectionListener silentListener;
}

// A null listener is replaced by one shared silent object, so the other methods call listener_
// without testing it.
GridSelection::GridSelection(GridSelectionListener* listener, GridSelectionHooks hooks)
    : listener_(listener ? listener : &silentListener), hooks_(std::move(hooks)) {}

void GridSelection::setAllowsMultipleSelection(bool on) {
    allowsMultiple_ = on;
    if (!on && !selected_.empty()) {
        const auto was = selectedIndexes();
        selected_.clear();
        listener_->deselectedAll();
        notifyMarks(was);
    }
}

bool GridSelection::isMarked(int64_t index) const {
    const auto mark = bandMarks_.find(index);
    return mark != bandMarks_.end() ? mark->second : isSelected(index);
}

void GridSelection::selectItem(int64_t index) {
    if (isSelected(index)) return;
    listener_->willSelect(index);
    selected_.insert(index);
    notifyMarks({index});
    listener_->didSelect(index);
}

void GridSelection::deSelectItem(int64_t index) {
    if (!isSelected(index)) return;
    listener_->willDeselect(index);
    selected_.erase(index);
    notifyMarks({index});
    listener_->didDeselect(index);
}

void GridSelection::deselectAllItems() {
    if (selected_.empty()) return;
    const auto was = selectedIndexes();
    listener_->willDeselectAll(was);
    listener_->deselectedAll();
    selected_.clear();
    notifyMarks(was);
    listener_->didDeselectAll();
}

void GridSelection::pressItem(int64_t i, GridModifiers f) {
    // The item of the last single-selection press gives way first, even when the new one turns out
    // hidden or not selectable.
    if (lastSelected_ && *lastSelected_ != i) deSelectItem(*lastSelected_);
    if (!hooks_.isShown(i) || !hooks_.isSelectable(i)) return;
    const bool selected = isSelected(i);
    if (!allowsMultiple_) {
        if (f.command && selected)
            deSelectItem(i);
        else
            selectItem(i);
    } else if (!f.shift && !f.command && !selected) {
        // Reached only for an unselected item; a plain press on a selected one matches no branch
        // and keeps the whole selection.
        deselectAllItems();
        selectItem(i);
    } else if (f.command) {
        // Tested before shift, so command wins when both are held.
        selected ? deSelectItem(i) : selectItem(i);
    } else if (f.shift) {
        if (selected_.empty()) {
            selectItem(i);
        } else {
            // The highest selected index is the anchor, not the last one pressed: with 2 and 5
            // selected, shift on 3 fills 3 to 5 and shift on 8 fills 5 to 8.
            const int64_t m = *selected_.rbegin();
            for (int64_t k = std::min(m, i); k <= std::max(m, i); ++k)
                if (hooks_.isShown(k)) selectItem(k);
        }
    }
    lastSelected_ = allowsMultiple_ ? std::nullopt : std::optional<int64_t>(i);
}

std::vector<int64_t> GridSelection::rightPress(std::optional<int64_t> index) {
    if (!index) {
        deselectAllItems();
        return {};
    }
    if (isSelected(*index)) return selectedIndexes();
    deselectAllItems();
    if (hooks_.isShown(*index)) selectItem(*index);
    return {*index};
}

bool GridSelection::selectItemLastCount(int64_t n, int64_t count) {
    if (n <= 0 || n > count) return false;
    std::vector<int64_t> added;
    // With n = 3 and count = 10 this adds 7, 8 and 9 to the present selection. The listener gets
    // marksChanged for the new ones, without will or did calls.
    for (int64_t k = count - n; k < count; ++k)
        if (selected_.insert(k).second) added.push_back(k);
    notifyMarks(added);
    return true;
}

QRectF GridSelection::bandRect(QPointF s, QPointF p, const QRectF& clip, int64_t columns, double itemWidth) {
    const double x = std::max(clip.x(), std::ceil(std::min(s.x(), p.x())));
    const double y = std::max(clip.y(), std::ceil(std::min(s.y(), p.y())));
    double width = s.x() < p.x() ? p.x() - s.x() : s.x() - x;
    const double right = double(columns) * itemWidth;
    // Ends the band 1 short of the columns' edge: with three columns of 100,
    // boundIndexForItemAtLocation would take x 300 for the next row's first cell, while 299 stays
    // in the third column.
    if (x + width >= right) width = right - x - 1;
    double height = s.y() < p.y() ? p.y() - s.y() : s.y() - y;
    if (y + height > clip.y() + clip.height()) height = clip.y() + clip.height() - y;
    return QRectF(x, y, std::max(0.0, width), std::max(0.0, height));
}

void GridSelection::markCellsCoveredByBand(const QRectF& r, const GridGeometry& g, GridModifiers f) {
    const JXItemPoint a = g.locationForItemAtIndex(g.boundIndexForItemAtLocation(r.topLeft()));
    const JXItemPoint b = g.locationForItemAtIndex(g.boundIndexForItemAtLocation(r.bottomRight()));
    const int64_t cols = g.columns();
    const int64_t rows = g.rows();
    const auto inBand = [&](int64_t k) {
        const JXItemPoint at = g.locationForItemAtIndex(k);
        return at.column >= a.column && at.column <= b.column && at.row >= a.row && at.row <= b.row;
    };
    std::vector<int64_t> changed;
    for (auto it = bandMarks_.begin(); it != bandMarks_.end();) {
        if (!inBand(it->first)) {
            changed.push_back(it->first);
            it = bandMarks_.erase(it);
        } else {
            ++it;
        }
    }
    if (r.width() > 0 && r.height() > 0) {
        for (int64_t row = a.row; row <= std::min(b.row, rows); ++row)
            for (int64_t column = a.column; column <= std::min(b.column, cols); ++column) {
                // Rows and columns count from 1, indexes from 0: row 2, column 3 of three columns
                // is index 5.
                const int64_t k = (row - 1) * cols + column - 1;
                if (k >= g.numberOfItems || !hooks_.isShown(k)) continue;
                // The toggle reads the committed selection and not the earlier mark, so further
                // band moves over a cell do not flip it back and forth.
                bandMarks_[k] = f.command ? !isSelected(k) : true;
                changed.push_back(k);
            }
    }
    notifyMarks(changed);
}

void GridSelection::commitBand() {
    // The marks are emptied first, so isMarked answers from the selection during the callbacks
    // below.
    const auto marks = std::exchange(bandMarks_, {});
    for (const auto& [k, on] : marks) on ? selectItem(k) : deSelectItem(k);
    std::vector<int64_t> all;
    for (const auto& [k, on] : marks) all.push_back(k);
    // selectItem and deSelectItem stay silent for a cell already in the wanted state, so the
    // marked cells are reported together here.
    notifyMarks(all);
}

void GridSelection::cancelBand() {
    std::vector<int64_t> all;
    for (const auto& [k, on] : bandMarks_) all.push_back(k);
    // Cleared before notifying, so a listener that asks isMarked gets the selection again.
    bandMarks_.clear();
    notifyMarks(all);
}

void GridSelection::notifyMarks(const std::vector<int64_t>& indexes) {
    if (!indexes.empty()) listener_->marksChanged(indexes);
}
