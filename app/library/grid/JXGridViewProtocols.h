// The data source and delegate of JXGridView. Every delegate message has an empty default; the grid posts
// each one as its notification before sending it. The section is always 0.
#pragma once

#include "app/library/grid/JXGridModel.h"

#include <QList>

#include <cstdint>
#include <optional>
#include <vector>

class JXGridView;
class JXGridViewItemBase;

class JXGridViewDataSource {
  public:
    virtual ~JXGridViewDataSource() = default;
    virtual int64_t gridViewNumberOfItemsInSection(JXGridView* grid, int64_t section) = 0;
    // An item view for the index, ideally from dequeueReusableItemWithIdentifier; nullptr leaves the cell empty.
    virtual JXGridViewItemBase* gridViewItemAtIndexInSection(JXGridView* grid, int64_t index, int64_t section) = 0;
    // The record at the index without making a view, for a selection that reaches past the shown views.
    // None (the default) when the source keeps no list apart from its views: the grid then asks for the
    // index's view, reads its record and recycles it.
    virtual std::optional<JXGridModel> gridViewModelAtIndex(JXGridView*, int64_t /*index*/, int64_t /*section*/) {
        return std::nullopt;
    }
};

class JXGridViewDelegate {
  public:
    virtual ~JXGridViewDelegate() = default;
    // `index` is none when the pointer moved onto no item.
    virtual void gridViewWillHoverItemAtIndex(JXGridView*, std::optional<int64_t> /*index*/, int64_t /*section*/) {}
    virtual void gridViewWillUnhoverItemAtIndex(JXGridView*, int64_t, int64_t) {}
    virtual void gridViewWillSelectItemAtIndex(JXGridView*, int64_t, int64_t) {}
    virtual void gridViewDidSelectItemAtIndex(JXGridView*, int64_t, int64_t) {}
    virtual void gridViewWillDeselectItemAtIndex(JXGridView*, int64_t, int64_t) {}
    virtual void gridViewDidDeselectItemAtIndex(JXGridView*, int64_t, int64_t) {}
    virtual void gridViewWillDeselectAllItems(JXGridView*, const QList<JXGridViewItemBase*>&) {}
    virtual void gridViewDidDeselectAllItems(JXGridView*) {}
    virtual void gridViewDidClickItemAtIndex(JXGridView*, int64_t, int64_t) {}
    virtual void gridViewDidDoubleClickItemAtIndex(JXGridView*, int64_t, int64_t) {}
    virtual void gridViewDidActivateContextMenuWithIndexes(JXGridView*, const std::vector<int64_t>&, int64_t) {}
};
