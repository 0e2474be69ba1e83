// The grid view: views only for the visible rows plus one, reuse while scrolling (with a selection too),
// reload, item size, hover notifications, presses with their notifications, the context menu.
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "tests/app_library_grid/GridTestSupport.h"
#include "tests/support/AppTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

namespace N = AppNotification;
using gridtest::GridFixture;

// Adds pointer moves and a real-time wait to the grid fixture. Each test calls makeGrid first,
// since these helpers use the grid it creates.
class GridViewTest : public GridFixture {
  protected:
    void move(QPointF point) {
        // No button is held, which makes this a hover move; the band test sends its own moves with
        // the left button down.
        QMouseEvent event(QEvent::MouseMove, point, grid->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(grid, &event);
    }
    QList<int64_t> shown() const { return grid->indexesForVisibleItems(); }
    // Lets the lay-out animations (at most 0.35 s) run to their end.
    static void waitForAnimations() {
        // The loop runs by the clock because the five passes of drain() can be over long before a
        // timed animation is; 500 ms leaves a margin over 350.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

TEST_F(GridViewTest, ShowsTheVisibleRowsPlusOneAndSizesTheContent) {
    makeGrid(QSize(300, 250), 40);
    EXPECT_EQ(grid->geometryNow().columns(), 3);
    // 40 items in 3 columns need 14 rows, the last with one item, and 14 x 100 is 1400.
    EXPECT_EQ(grid->height(), 1400);
    // A 250 high viewport at the top touches rows 0 to 2; with row 3 as the spare that makes 4 x 3
    // = 12 views.
    EXPECT_EQ(shown().size(), 12) << "3 visible rows and a spare one";
    // Index 4 is row 1, column 1, so its cell starts at (100, 100) in the grid's own coordinates.
    EXPECT_EQ(grid->shownItem(4)->geometry(), QRect(100, 100, 100, 100));
    EXPECT_EQ(grid->shownItem(4)->index(), 4);
}

TEST_F(GridViewTest, NoItemsFillTheScrollViewAndShowNothing) {
    makeGrid(QSize(300, 250), 0);
    // No rows would give a content height of 0, yet the grid still takes the full height of the
    // viewport.
    EXPECT_EQ(grid->height(), 250);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(GridViewTest, ScrollingRecyclesThroughTheReuseQueue) {
    makeGrid(QSize(300, 250), 40);
    const int madeFirst = source.made;
    scrollTo(800);
    // Row 7 spans 700 to 800, just above the viewport, and is still shown: its first index is 7 x
    // 3 = 21.
    EXPECT_EQ(shown().first(), 21);
    EXPECT_EQ(source.made, madeFirst) << "views come back from the reuse queue";
    scrollTo(0);
    EXPECT_EQ(shown().first(), 0);
    EXPECT_EQ(source.made, madeFirst);
    EXPECT_EQ(grid->shownItem(0)->index(), 0);
}

TEST_F(GridViewTest, SelectedViewsAreRecycledTooAndTakeTheirLookBackWhenShownAgain) {
    makeGrid(QSize(300, 250), 40);
    press({30, 30});
    ASSERT_EQ(grid->selection().selectedIndexes(), (std::vector<int64_t>{0}));
    const int madeFirst = source.made;
    scrollTo(800);
    EXPECT_EQ(shown().first(), 21);
    EXPECT_EQ(source.made, madeFirst) << "the selected view went to the reuse queue like the others";
    // Index 0 is out of the shown range, so a view that still looks selected here would have kept
    // the look of its former item.
    for (int64_t i : shown()) EXPECT_FALSE(grid->shownItem(i)->selected()) << "a reused view shows " << i << "'s look";
    scrollTo(0);
    EXPECT_LE(shown().size(), 12);
    EXPECT_TRUE(grid->shownItem(0)->selected()) << "index 0 is selected again when shown";
    EXPECT_FALSE(grid->shownItem(1)->selected());
    // The selection is held by index apart from the views, so it must outlive a reload, and the
    // view shown for index 0 must read it again.
    grid->reloadData();
    drain();
    EXPECT_EQ(grid->selection().selectedIndexes(), (std::vector<int64_t>{0}));
    EXPECT_TRUE(grid->shownItem(0)->selected()) << "a new view takes its look from the selection";
}

TEST_F(GridViewTest, WithEverythingSelectedScrollingKeepsTheViewsToWhatFits) {
    makeGrid(QSize(300, 250), 400);
    grid->selectItemLastCount(400);  // as an import selects what it stored
    drain();
    const int madeFirst = source.made;
    // Each step is one row high, so every scroll moves a row out and another in. 400 items make
    // 134 rows, 13400 high, which leaves 12000 within the scroll range of 13150.
    for (int y = 0; y <= 12000; y += 100) scrollTo(y);
    EXPECT_EQ(source.made, madeFirst) << "every view came from the reuse queue";
    // The count takes in the hidden views of the queue as well as the shown ones. With 12 shown at
    // the top, 16 leaves room for only a few spares, so a leak of one view per scroll would fail.
    EXPECT_LE(int(grid->findChildren<JXGridViewItemBase*>().size()), 16);
    for (int64_t i : shown()) EXPECT_TRUE(grid->shownItem(i)->selected()) << i;
    EXPECT_EQ(grid->selection().selectedIndexes().size(), 400u);
}

// The program ends by deleting every top-level window. The views in the reuse queue are no windows of
// their own: that leaves them to the grid, which then goes with its scroll area without a fault.
TEST_F(GridViewTest, RecycledViewsAreNoWindowsAndGoWithTheGridWhenEveryWindowIsDeleted) {
    makeGrid(QSize(300, 250), 40);
    // 1150 is the end of the range, 1400 - 250. Rows 11 to 13 hold only 3 + 3 + 1 = 7 items, and a
    // spare row above makes 10, still fewer than the 12 shown at the top.
    scrollTo(1150);  // the last rows: fewer views shown than were made, the others wait in the queue
    ASSERT_LT(shown().size(), source.made);
    // A QPointer turns null when its object is deleted, which lets the last check see the views'
    // end without touching freed memory.
    QList<QPointer<JXGridViewItemBase>> queued;
    for (JXGridViewItemBase* view : grid->findChildren<JXGridViewItemBase*>())
        if (view->isHidden()) queued << view;
    EXPECT_FALSE(queued.isEmpty()) << "the queue's views are hidden children of the grid";
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Only item views are deleted here. The scroll area is a top-level widget too, but the
        // fixture's unique_ptr owns it, and deleting it here would free it twice.
        if (auto* view = qobject_cast<JXGridViewItemBase*>(window)) {
            ADD_FAILURE() << "a view of the grid is a window of its own";
            delete view;
        }
    }
    // From here on `grid` points to a deleted widget and must not be used. TearDown resets the
    // area again, which does nothing on null.
    area.reset();
    for (const auto& view : queued) EXPECT_FALSE(view) << "the queued views went with the grid";
}

TEST_F(GridViewTest, TheSameItemSizeLaysOutNothingAgain) {
    makeGrid(QSize(300, 250), 40);
    auto* first = grid->shownItem(0);
    grid->setItemSize(QSizeF(100, 100));
    drain();
    // The same pointer for index 0 shows that its view was neither swapped nor made anew.
    EXPECT_EQ(grid->shownItem(0), first);
    // At 150 wide only two columns fit in 300, so item 1 moves from x = 100 to x = 150.
    grid->setItemSize(QSizeF(150, 100));
    drain();
    waitForAnimations();
    EXPECT_EQ(grid->geometryNow().columns(), 2);
    EXPECT_EQ(grid->shownItem(1)->geometry().topLeft(), QPoint(150, 0));
}

TEST_F(GridViewTest, AScrollDuringALayoutAnimationEndsItAtItsFinalFrames) {
    makeGrid(QSize(300, 250), 40);
    grid->setItemSize(QSizeF(150, 100));  // an animated first lay-out: fade in and move
    drain();
    // Only drain() ran since the size change, no timed wait, so the scroll is meant to arrive
    // while the animation still runs. The frame is in grid coordinates, so scrolling by 10 does
    // not shift the expected point.
    scrollTo(10);
    auto* view = grid->shownItem(1);
    EXPECT_EQ(view->geometry().topLeft(), QPoint(150, 0));
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    // Both ends are accepted: the effect taken off the view, or left on it at full opacity.
    EXPECT_TRUE(!fade || fade->opacity() == 1.0) << "never left half faded";
}

TEST_F(GridViewTest, HoverIntoADeadMarginUnhoversAndHoversNone) {
    makeGrid(QSize(300, 250), 10);
    apptest::NotificationRecorder recorder({N::JXGridViewWillHoverItem, N::JXGridViewWillUnhoverItem});
    move({150, 50});
    EXPECT_TRUE(grid->shownItem(1)->hovered());
    // The live part of the cell ends at y = 72, so 90 lies inside cell 1 but on no item. The grid
    // must unhover item 1 first and then announce a hover of none.
    move({150, 90});  // the lowest 28 % of the cell
    EXPECT_EQ(recorder.names(), (QStringList{N::JXGridViewWillHoverItem, N::JXGridViewWillUnhoverItem,
                                             N::JXGridViewWillHoverItem}));
    EXPECT_FALSE(recorder.notifications().last().userInfo.value(N::gridViewItemIndex).isValid())
        << "none is delivered as no index";
    EXPECT_FALSE(grid->lastHoveredIndex());
    EXPECT_FALSE(grid->shownItem(1)->hovered());
    move({150, 92});
    EXPECT_EQ(recorder.names().size(), 3) << "from none to none nothing is sent";
}

// Hovering belongs to the pointer's place: a hidden grid (its library's tab left) hovers nothing, and a
// reload (a library refreshed under a resting pointer) gives the new view of the hovered entry its hover.
TEST_F(GridViewTest, AHiddenGridHoversNothingAndAReloadKeepsTheHoveredEntryHovered) {
    makeGrid(QSize(300, 250), 10);
    move({150, 50});
    ASSERT_TRUE(grid->shownItem(1)->hovered());
    grid->reloadData();
    drain();
    // The views are fetched again after the reload, because a pointer taken before it may no
    // longer stand for index 1.
    ASSERT_NE(grid->shownItem(1), nullptr);
    EXPECT_TRUE(grid->shownItem(1)->hovered()) << "the entry under the pointer stays hovered";
    EXPECT_EQ(grid->lastHoveredIndex(), 1);

    apptest::NotificationRecorder recorder({N::JXGridViewWillUnhoverItem});
    // Hiding the parent, not the grid itself, checks that the grid reacts when it disappears along
    // with a container.
    grid->parentWidget()->hide();  // a part of the window hides, as a library panel does for another tab
    EXPECT_FALSE(grid->shownItem(1)->hovered());
    EXPECT_FALSE(grid->lastHoveredIndex());
    EXPECT_EQ(recorder.count(N::JXGridViewWillUnhoverItem), 1);
}

TEST_F(GridViewTest, PressesPostTheirNotificationsAndEndEditing) {
    makeGrid(QSize(300, 250), 10);
    apptest::NotificationRecorder recorder({N::JXGridViewWillSelectItem, N::JXGridViewDidSelectItem,
                                            N::JXGridViewDeSelectAllItems, JXGridViewItem::kControlTextDidEndEditing});
    grid->selection().setAllowsMultipleSelection(true);
    press({30, 30});
    press({150, 80});  // the dead lowest part of item 1: no item
    // The first press selects and then ends editing; the second, at y = 80 and so below the live
    // 72, clears the selection and ends editing too. The order within each press is part of the
    // check.
    EXPECT_EQ(recorder.names(),
              (QStringList{N::JXGridViewWillSelectItem, N::JXGridViewDidSelectItem,
                           JXGridViewItem::kControlTextDidEndEditing, N::JXGridViewDeSelectAllItems,
                           JXGridViewItem::kControlTextDidEndEditing}));
    EXPECT_FALSE(grid->shownItem(0)->selected());
}

TEST_F(GridViewTest, WithoutSelectionALeftPressDoesNothingButARightPressSelects) {
    makeGrid(QSize(300, 250), 10);
    grid->selection().setAllowsSelection(false);
    apptest::NotificationRecorder recorder({JXGridViewItem::kControlTextDidEndEditing});
    press({30, 30});
    EXPECT_TRUE(grid->selection().empty());
    // The refused left press must not even end editing, so the single notification counted below
    // belongs to the right press alone.
    EXPECT_EQ(recorder.names().size(), 0);
    press({30, 30}, Qt::RightButton);
    EXPECT_EQ(grid->selection().selectedIndexes(), (std::vector<int64_t>{0}));
    EXPECT_EQ(recorder.names().size(), 1);
}

TEST_F(GridViewTest, DoubleClickIsReportedByTheClickCountAlone) {
    makeGrid(QSize(300, 250), 10);
    apptest::NotificationRecorder recorder({N::JXGridViewDidDoubleClickItem});
    const QPointF point(130, 30);
    // No press and release come before this event, so the grid has to report the double click from
    // it alone. x = 130 lies in column 1, hence index 1.
    QMouseEvent twice(QEvent::MouseButtonDblClick, point, grid->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(grid, &twice);
    ASSERT_EQ(recorder.count(N::JXGridViewDidDoubleClickItem), 1);
    EXPECT_EQ(recorder.notifications()[0].userInfo.value(N::gridViewItemIndex).toLongLong(), 1);
}

TEST_F(GridViewTest, RightPressOnOneOfSeveralEnablesOnlyTagThreeAndReportsTheSet) {
    makeGrid(QSize(300, 250), 10);
    grid->selection().setAllowsMultipleSelection(true);
    QPointer<ZQMenu> shownMenu;
    // The block hands the grid a fresh menu with tags 1 and 3. Both entries start with control
    // state 1, so the 0 expected later proves that the grid reset it.
    grid->setPopupBlock([&] {
        auto* menu = ZQMenu::NewMenu();
        for (int tag : {1, 3}) {
            auto* entry = ZQMenuItem::NewMenuItem();
            entry->setTag(tag);
            entry->setControlState(1);
            menu->addItem(entry);
        }
        shownMenu = menu;
        return menu;
    });
    apptest::NotificationRecorder recorder({N::JXGridViewRightMouseButtonClickedOnItem});
    press({30, 30});
    press({130, 30}, Qt::LeftButton, Qt::ControlModifier);
    // Item 1 already belongs to the selection {0, 1}, so the right press must keep the whole set
    // and report both indexes instead of selecting item 1 alone.
    press({130, 30}, Qt::RightButton);
    ASSERT_TRUE(shownMenu);
    EXPECT_TRUE(shownMenu->isVisible());
    const auto entries = shownMenu->items();
    EXPECT_FALSE(entries[0]->isEnabled());
    EXPECT_TRUE(entries[1]->isEnabled());
    EXPECT_EQ(entries[0]->controlState(), 0);
    ASSERT_EQ(recorder.count(N::JXGridViewRightMouseButtonClickedOnItem), 1);
    EXPECT_EQ(recorder.notifications()[0].userInfo.value(N::JXGridViewItemsIndexSetKey).toList(),
              (QVariantList{qint64(0), qint64(1)}));
    shownMenu->close();
}

TEST_F(GridViewTest, ABandSelectsTheCellsItCoversAndEscapeDropsIt) {
    makeGrid(QSize(300, 250), 10);
    grid->selection().setAllowsMultipleSelection(true);
    grid->selection().setAllowsMultipleSelectionWithDrag(true);
    auto drag = [&](QPointF to) {
        QMouseEvent event(QEvent::MouseMove, to, grid->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(grid, &event);
    };
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), grid->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(grid, &down);
    drag({5, 5});
    drag({150, 150});
    EXPECT_TRUE(grid->shownItem(4)->selected()) << "marked before mouse-up";
    // While the button is down the band marks only the views; the selection itself changes at
    // mouse-up, which is why Escape can drop the band without a trace.
    EXPECT_TRUE(grid->selection().empty());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
    QCoreApplication::sendEvent(grid, &escape);
    EXPECT_FALSE(grid->shownItem(4)->selected());
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(150, 150), grid->mapToGlobal(QPointF(150, 150)),
                   Qt::LeftButton, Qt::NoButton, {});
    // The button is still held after Escape. This further move must not start the band again, or
    // the release would select what it covers.
    drag({250, 150});
    QCoreApplication::sendEvent(grid, &up);
    EXPECT_TRUE(grid->selection().empty()) << "an escaped band selects nothing";

    QCoreApplication::sendEvent(grid, &down);
    drag({5, 5});
    drag({150, 150});
    QCoreApplication::sendEvent(grid, &up);
    // The band from (5, 5) to (150, 150) reaches columns 0 and 1 of rows 0 and 1. Items 2 and 5
    // start at x = 200 and stay out.
    EXPECT_EQ(grid->selection().selectedIndexes(), (std::vector<int64_t>{0, 1, 3, 4}));
}

// An import selects what it stored; the hover stays the pointer's, which is elsewhere.
TEST_F(GridViewTest, SelectLastCountSelectsInTheModelAndHoversNone) {
    makeGrid(QSize(300, 250), 40);
    apptest::NotificationRecorder recorder({N::JXGridViewWillHoverItem, N::JXGridViewDidSelectItem});
    grid->selectItemLastCount(2);
    EXPECT_EQ(grid->selection().selectedIndexes(), (std::vector<int64_t>{38, 39}));
    EXPECT_EQ(recorder.count(N::JXGridViewWillHoverItem), 0);
    // A selection made by the program changes the model without posting the notification that a
    // press posts.
    EXPECT_EQ(recorder.count(N::JXGridViewDidSelectItem), 0);
    EXPECT_FALSE(grid->lastHoveredIndex());
    // Index 39 had no view when it was selected, as only the first rows were shown. The scroll to
    // the end gives it one, which has to take its look from the selection.
    scrollTo(1150);
    ASSERT_NE(grid->shownItem(39), nullptr);
    EXPECT_TRUE(grid->shownItem(39)->selected()) << "shown later, the view follows the selection";
    EXPECT_FALSE(grid->shownItem(39)->hovered());
}

}  // namespace
