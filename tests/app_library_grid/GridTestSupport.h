// Shared set-up of the grid tests: the library fixture (throw-away folders, fresh library singletons), a
// grid in a scroll area of a given size fed by a data source of numbered items, and a way to let the
// grid's deferred lay-out steps run.
#pragma once

#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItem.h"
#include "tests/app_library/LibraryTestSupport.h"

#include <QScrollArea>

#include <memory>
#include <vector>

namespace gridtest {

class NumberedSource : public JXGridViewDataSource {
  public:
    int64_t gridViewNumberOfItemsInSection(JXGridView*, int64_t) override { return count; }
    JXGridViewItemBase* gridViewItemAtIndexInSection(JXGridView* grid, int64_t index, int64_t) override;

    int64_t count = 0;
    int made = 0;                      // views made anew (not from the reuse queue)
    std::vector<JXGridModel> models;   // the record of each index, when set
};

class GridFixture : public librarytest::LibraryFixture {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A grid of 100 x 100 items in a scroll area whose viewport is `viewport`, holding `count` items.
    void makeGrid(QSize viewport, int64_t count);
    // Runs the main loop's pending steps (the deferred half of each lay-out).
    static void drain();
    void scrollTo(int y);
    void press(QPointF point, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});

    NumberedSource source;
    std::unique_ptr<QScrollArea> area;
    JXGridView* grid = nullptr;
};

}  // namespace gridtest
