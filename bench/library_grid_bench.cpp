// The library grid with 5,000 items of 100 x 100 in an 800 x 600 panel: a reload (count, views for the
// visible rows, first arrangement), a panel resize, one scroll step of a row, and the same step with all
// 5,000 entries selected (as after an import), with the item views the grid holds after scrolling through
// the whole list that way. Each time is the median of 20 runs in milliseconds, printed as `name: value`.
#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

class Source : public JXGridViewDataSource {
  public:
    int64_t gridViewNumberOfItemsInSection(JXGridView*, int64_t) override { return 5000; }
    JXGridViewItemBase* gridViewItemAtIndexInSection(JXGridView* grid, int64_t index, int64_t) override {
        auto* item = qobject_cast<JXGridViewItem*>(grid->dequeueReusableItemWithIdentifier("JXGridViewItem"));
        if (!item) item = JXGridViewItem::create(JXGridViewItemLayout::defaultLayout(), "JXGridViewItem");
        item->setItemTitle(QString::number(index));
        return item;
    }
};

void settle() { QCoreApplication::processEvents(); }

double medianMs(const std::function<void()>& prepare, const std::function<void()>& step) {
    std::vector<double> runs;
    for (int i = 0; i < 20; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        step();
        runs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QScrollArea area;
    area.resize(800, 600);
    auto* grid = new JXGridView;
    grid->setItemSize(QSizeF(100, 100));
    grid->attachToScrollArea(&area);
    Source source;
    grid->setDataSource(&source);
    area.show();
    settle();

    const double reload = medianMs([] {}, [&] {
        grid->reloadData();
        settle();
    });
    std::printf("grid_reload_5000_ms: %.3f\n", reload);

    int width = 800;
    const double resize = medianMs([] {}, [&] {
        width = width == 800 ? 700 : 800;
        area.resize(width, 600);
        settle();
    });
    std::printf("grid_resize_ms: %.3f\n", resize);

    int row = 0;
    const double scroll = medianMs([] {}, [&] {
        row = (row + 1) % 100;
        area.verticalScrollBar()->setValue(row * 100);
        settle();
    });
    std::printf("grid_scroll_row_ms: %.3f\n", scroll);

    grid->selectItemLastCount(5000);
    settle();
    const double scrollSelected = medianMs([] {}, [&] {
        row = (row + 1) % 100;
        area.verticalScrollBar()->setValue(row * 100);
        settle();
    });
    std::printf("grid_scroll_row_all_5000_selected_ms: %.3f\n", scrollSelected);
    const int rows = int(grid->height() / 100);
    for (int step = 0; step <= rows; ++step) {
        area.verticalScrollBar()->setValue(step * 100);
        settle();
    }
    const auto views = grid->findChildren<JXGridViewItemBase*>().size();
    std::printf("grid_item_views_after_scrolling_all_5000_selected: %lld\n", (long long)views);
    std::printf("grid_selected_after_scrolling: %lld\n", (long long)grid->selection().selectedIndexes().size());
    return 0;
}
