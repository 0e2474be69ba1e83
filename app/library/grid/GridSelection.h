// GridSelection — which entries of the library grid are selected, and how presses, right presses, the
// rubber band and "select the last n" change that, free of widgets. The selection is kept by index and
// answered in ascending order; item views take their `selected` look from `isMarked` whenever they are
// shown, so views and selection never drift apart. Every change is reported to the listener in the order
// the grid posts its notifications. Main thread only.
//
//   GridSelection s(listener, hooks);
//   s.setAllowsMultipleSelection(true);
//   s.pressItem(5, {.shift = true});
#pragma once

#include "app/library/grid/GridGeometry.h"

#include <QRectF>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

struct GridModifiers {
    bool command = false;  // Control on this platform
    bool shift = false;
};

// Hears the selection's changes; every method has an empty default.
class GridSelectionListener {
  public:
    virtual ~GridSelectionListener() = default;
    virtual void willSelect(int64_t) {}
    virtual void didSelect(int64_t) {}
    virtual void willDeselect(int64_t) {}
    virtual void didDeselect(int64_t) {}
    virtual void willDeselectAll(const std::vector<int64_t>&) {}
    virtual void didDeselectAll() {}
    // The selection was emptied (the grid's "JXGridViewDeSelectAllItems").
    virtual void deselectedAll() {}
    // The look of these indexes may have changed (band marks, restored marks).
    virtual void marksChanged(const std::vector<int64_t>&) {}
};

// What the selection asks of the grid about an index.
struct GridSelectionHooks {
    std::function<bool(int64_t)> isShown = [](int64_t) { return true; };
    std::function<bool(int64_t)> isSelectable = [](int64_t) { return true; };
};

class GridSelection {
  public:
    explicit GridSelection(GridSelectionListener* listener = nullptr, GridSelectionHooks hooks = {});

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsMultipleSelection() const { return allowsMultiple_; }
    // Turning it off while something is selected empties the selection without per-item messages.
    void setAllowsMultipleSelection(bool on);
    bool allowsMultipleSelectionWithDrag() const { return allowsBand_; }
    void setAllowsMultipleSelectionWithDrag(bool on) { allowsBand_ = on; }

    bool isSelected(int64_t index) const { return selected_.count(index) > 0; }
    // The look of an index: the band's mark while a band runs over it, else whether it is selected.
    bool isMarked(int64_t index) const;
    std::vector<int64_t> selectedIndexes() const { return {selected_.begin(), selected_.end()}; }
    bool empty() const { return selected_.empty(); }
    std::optional<int64_t> lastSelectedItemIndex() const { return lastSelected_; }

    void selectItem(int64_t index);
    void deSelectItem(int64_t index);
    void deselectAllItems();

    // A left press on an item.
    void pressItem(int64_t index, GridModifiers modifiers);
    // A right press (none: on no item); answers the indexes the context menu is for.
    std::vector<int64_t> rightPress(std::optional<int64_t> index);
    // Selects the last n of count entries (a fresh import), in the model only; false when n is 0 or too large.
    bool selectItemLastCount(int64_t n, int64_t count);

    // ---- The rubber band
    // The band's rectangle from its start s to the pointer p, kept inside the visible area vertically and
    // left of the last column's edge.
    static QRectF bandRect(QPointF s, QPointF p, const QRectF& clip, int64_t columns, double itemWidth);
    // Marks the shown cells under the band (a zero-size band marks nothing) and unmarks those it left.
    void markCellsCoveredByBand(const QRectF& band, const GridGeometry& geometry, GridModifiers modifiers);
    bool bandHasMarks() const { return !bandMarks_.empty(); }
    // Mouse-up: the marked cells are selected or deselected through the usual messages.
    void commitBand();
    // Escape: the band's marks are dropped and every cell shows its selection again.
    void cancelBand();

    // Menu entries are enabled for one selected entry; with two or more only the entry tagged 3.
    static bool menuEntryEnabled(int tag, int64_t selectedCount) { return selectedCount < 2 || tag == 3; }

  private:
    void notifyMarks(const std::vector<int64_t>& indexes);

    GridSelectionListener* listener_;
    GridSelectionHooks hooks_;
    std::set<int64_t> selected_;
    std::map<int64_t, bool> bandMarks_;
    std::optional<int64_t> lastSelected_;
    bool allowsSelection_ = true;
    bool allowsMultiple_ = false;
    bool allowsBand_ = false;
};
