// The split view's limits, the enabled button's looks and the library side bar's rules.
#include "app/controls/ZQEnabledButton.h"
#include "app/controls/ZQSideBar.h"
#include "app/controls/ZQSideBarButtonCell.h"
#include "app/controls/ZQSideBarDelegate.h"
#include "app/controls/ZQSplitView.h"
#include "frameworks/ZQCustomUI/ZQScroller.h"
#include "tests/frameworks/WidgetEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QWheelEvent>

#include <functional>

namespace {

// A horizontal split view 1001 points wide: subviews of 600 and 400 with a 1-point divider.
struct SplitFixture {
    // The splitter adopts both subviews as they are added and deletes them with itself. 600 + 400
    // + the divider's 1 fill the 1001 points exactly, so setSizes has nothing to redistribute.
    SplitFixture() {
        view.resize(1001, 300);
        view.addWidget(new QWidget);
        view.addWidget(new QWidget);
        view.setSizes({600, 400});
        view.show();
    }
    ZQSplitView view{Qt::Horizontal};
};

// The two subviews share 1000 points wherever the divider stands, so subview 1's minimum of 150
// puts the upper limit at 850 before and after a drag. Both drags aim past a limit: 50 is held at
// 420, 990 at 850.
TEST(SplitViewTest, MinimumKeepsTheSubviewAndMaximumLeavesTheNextOneItsMinimum) {
    SplitFixture f;
    ZQSplitView& view = f.view;
    ASSERT_EQ(view.subViewContranits().size(), 2);
    EXPECT_TRUE(view.setMinSize(420, 0));
    EXPECT_TRUE(view.setMinSize(150, 1));
    EXPECT_TRUE(view.subViewContranits()[0].hasSizeContraints());
    EXPECT_EQ(view.splitViewConstrainMinCoordinateOfSubviewAt(&view, 100, 0), 420);
    // No maximum: the end of subview 0 + the width of subview 1 − its minimum.
    EXPECT_EQ(view.splitViewConstrainMaxCoordinateOfSubviewAt(&view, 900, 0), 600 + 400 - 150);

    view.dragDivider(0, 50);
    EXPECT_EQ(view.sizes().value(0), 420);
    view.dragDivider(0, 990);
    EXPECT_EQ(view.sizes().value(0), 850);
    EXPECT_EQ(view.sizes().value(1), 150);
}

TEST(SplitViewTest, ExplicitMaximumIsTheLargestDividerPosition) {
    SplitFixture f;
    ZQSplitView& view = f.view;
    // A maximum on subview 0 caps the divider itself: the proposed 900 comes back as 700, although
    // no minimum was set for subview 1.
    EXPECT_TRUE(view.setMaxSize(700, 0));
    EXPECT_EQ(view.splitViewConstrainMaxCoordinateOfSubviewAt(&view, 900, 0), 700);
    view.dragDivider(0, 900);
    EXPECT_EQ(view.sizes().value(0), 700);
    // Without a size constraint the proposed minimum stands.
    EXPECT_EQ(view.splitViewConstrainMinCoordinateOfSubviewAt(&view, 123, 1), 123);
}

TEST(SplitViewTest, IndexesOutsideTheSubviewsAreRefused) {
    SplitFixture f;
    ZQSplitView& view = f.view;
    // Two subviews give the valid indexes 0 and 1; 2 is one past the end, -1 one before the start.
    // A refused call returns false and must not grow the list of limits.
    EXPECT_FALSE(view.setMinSize(100, 2));
    EXPECT_FALSE(view.setMaxSize(100, -1));
    EXPECT_EQ(view.subViewContranits().size(), 2);
    EXPECT_EQ(view.splitViewConstrainMaxCoordinateOfSubviewAt(&view, 77, 1), 77) << "no divider after the last";
    view.dragDivider(5, 10);  // nothing to move
    EXPECT_EQ(view.sizes().value(0), 600);
}

TEST(SplitViewTest, DraggingTheDividerHandleGoesThroughTheLimits) {
    SplitFixture f;
    ZQSplitView& view = f.view;
    view.setMinSize(420, 0);
    // QSplitter keeps a hidden handle 0 before the first subview, so the divider that dragDivider
    // counts as 0 is handle 1 here.
    QSplitterHandle* handle = view.handle(1);
    events::press(handle, {0, 10});
    // The event helpers take points of the handle, so x 100 of the view is translated while the
    // handle still stands where it was pressed.
    const QPoint target = handle->mapFrom(&view, QPoint(100, 10));
    events::drag(handle, target);
    events::release(handle, target);
    EXPECT_EQ(view.sizes().value(0), 420);
}

TEST(EnabledButtonTest, DisabledAndReenabledLooks) {
    ZQEnabledButton button;
    button.resize(80, 30);
    button.setTitleColor(QColor(170, 170, 170));
    button.setTitleDisableColor(QColor(90, 90, 90));
    button.setBackgroundColor(QColor(51, 51, 51));
    button.setBackgroundHoverColor(QColor(69, 156, 236));
    button.setBackgroundDisableColor(QColor(30, 30, 30));
    button.setBorderColor(QColor(10, 10, 10));
    button.setBorderHoverColor(QColor(200, 0, 0));

    // Disabled, the button has its own background and title colours, but its border is drawn in
    // the hover colour (200, 0, 0).
    button.setEnabled(false);
    EXPECT_EQ(button.drawnBackgroundColor(), QColor(30, 30, 30));
    EXPECT_EQ(button.drawnTitleColor(), QColor(90, 90, 90));
    EXPECT_EQ(button.drawnBorderColor(), QColor(200, 0, 0));
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    events::click(&button, {10, 10});
    EXPECT_EQ(clicks, 0);

    // Re-enabled under the mouse: the normal look until the mouse moves again.
    events::enter(&button);
    // The enter event came while the button was disabled. Enabling must forget it, or the hover
    // background would show before the mouse has moved.
    button.setEnabled(true);
    EXPECT_FALSE(button.isEnter());
    EXPECT_EQ(button.drawnBackgroundColor(), QColor(51, 51, 51));
    EXPECT_EQ(button.drawnTitleColor(), QColor(170, 170, 170));
    EXPECT_EQ(button.drawnBorderColor(), QColor(51, 51, 51)) << "border in the background colour";
    events::hover(&button, {12, 12});
    EXPECT_EQ(button.drawnBackgroundColor(), QColor(69, 156, 236));
}

TEST(EnabledButtonTest, DisabledLookHoldsWhileTheMouseComesAndGoes) {
    QWidget panel;
    auto* button = new ZQEnabledButton(&panel);
    button->resize(80, 30);
    // Hover and disabled share one title colour and one background, so the checks in the loop tell
    // this look from the normal one.
    button->setTitleColor(QColor(170, 170, 170));
    button->setTitleHoverColor(QColor(98, 164, 224));
    button->setTitleDisableColor(QColor(98, 164, 224));
    button->setBackgroundColor(QColor(51, 51, 51));
    button->setBackgroundHoverColor(QColor(24, 24, 24));
    button->setBackgroundDisableColor(QColor(24, 24, 24));
    button->setBorderColor(Qt::transparent);
    button->setBorderHoverColor(QColor(98, 164, 224));
    button->setHasBorder(true);

    // The current tab: disabled by itself, or with the whole panel.
    for (QWidget* disabledOne : {static_cast<QWidget*>(button), &panel}) {
        // Disabling a parent disables its children in Qt, so the second pass reaches the button
        // without a setEnabled call on it. Each pass enables again at its end, so both start
        // alike.
        disabledOne->setEnabled(false);
        const QPointF inside(12, 12);
        // The steps build on one another: the first does nothing and checks the look right after
        // disabling, the last follows an enter and a hover.
        const std::pair<const char*, std::function<void()>> steps[] = {
            {"disabled", [] {}},
            {"entered", [&] { events::enter(button); }},
            {"hovered", [&] { events::hover(button, inside); }},
            {"left", [&] { events::leave(button); }}};
        for (const auto& [step, action] : steps) {
            action();
            EXPECT_EQ(button->drawnBackgroundColor(), QColor(24, 24, 24)) << step;
            EXPECT_EQ(button->drawnTitleColor(), QColor(98, 164, 224)) << step;
            EXPECT_EQ(button->drawnBorderColor(), QColor(98, 164, 224))
                << step << ": border in the hover colour";
        }
        disabledOne->setEnabled(true);
        EXPECT_EQ(button->drawnBackgroundColor(), QColor(51, 51, 51));
        EXPECT_EQ(button->drawnBorderColor(), QColor(51, 51, 51)) << "border in the background colour";
    }
}

// Keeps the reported rows in order; an empty list means the bar told its delegate nothing.
struct RecordingSideBarDelegate : ZQSideBarDelegate {
    QList<int> rows;
    void sideBar(ZQSideBar*, int row) override { rows.append(row); }
};

// Gives the bar rows 0 to 5 with empty icons. At 80 points a button the column is 6 × 80 = 480
// high, the figure behind the frames and offsets checked below.
void addSixButtons(ZQSideBar& bar) {
    for (const char* title : {"Media", "Text", "Filters", "Overlays", "Transitions", "Animation"})
        bar.addButtonWithTitle(title, QPixmap(), QPixmap());
}

TEST(SideBarTest, ColumnHangsFromTheTopTwoPointsAboveTheBar) {
    ZQSideBar bar;
    bar.resize(90, 700);
    addSixButtons(bar);
    bar.show();
    EXPECT_EQ(bar.matrixFrame(), QRect(0, -2, 90, 480));
    // Row 5 starts 5 × 80 = 400 below the column's top, not the bar's, from where it would be 398.
    EXPECT_EQ(bar.buttonAtRow(5)->geometry(), QRect(0, 400, 90, 80));
    bar.resize(100, 800);
    EXPECT_EQ(bar.matrixFrame(), QRect(0, -2, 100, 480)) << "laid out again on every resize";
    EXPECT_EQ(bar.buttonAtRow(0)->width(), 100);
}

TEST(SideBarTest, SelectingInCodeWrapsToRowZeroAndTellsNoOne) {
    ZQSideBar bar;
    addSixButtons(bar);
    RecordingSideBarDelegate delegate;
    bar.setSidebarDelegate(&delegate);
    EXPECT_EQ(bar.selectedRow(), -1);
    bar.selectButtonAtRow(3);
    EXPECT_EQ(bar.selectedRow(), 3);
    // Six buttons end at row 5, so 6 falls back to row 0; -1 gives row 0 as well and does not
    // clear the selection.
    bar.selectButtonAtRow(6);
    EXPECT_EQ(bar.selectedRow(), 0);
    bar.selectButtonAtRow(-1);
    EXPECT_EQ(bar.selectedRow(), 0);
    EXPECT_TRUE(delegate.rows.isEmpty());
    // Rows 3 and 0 were both chosen, so the count shows that selecting one button switches the
    // other off.
    int on = 0;
    for (int row = 0; row < 6; ++row) on += bar.buttonAtRow(row)->isOn();
    EXPECT_EQ(on, 1);
}

TEST(SideBarTest, ClickReportsTheRowToTheDelegate) {
    ZQSideBar bar;
    bar.resize(90, 700);
    addSixButtons(bar);
    bar.selectButtonAtRow(0);
    RecordingSideBarDelegate delegate;
    bar.setSidebarDelegate(&delegate);
    events::click(bar.buttonAtRow(4), {40, 40});
    EXPECT_EQ(delegate.rows, QList<int>{4});
    EXPECT_EQ(bar.selectedRow(), 4);
    bar.setSidebarDelegate(nullptr);
    events::click(bar.buttonAtRow(2), {40, 40});  // no delegate: nothing to tell
    EXPECT_EQ(bar.selectedRow(), 2);
}

TEST(SideBarTest, RenamingTouchesOnlyButtonsWithATitle) {
    ZQSideBar bar;
    addSixButtons(bar);
    // Fewer titles than buttons rename the first ones and leave the rest. Nine titles for six
    // buttons, below, rename all six, and the surplus adds no button.
    bar.updateUIWithTitleArray({"Medien", "Texte"});
    EXPECT_EQ(bar.buttonAtRow(0)->text(), "Medien");
    EXPECT_EQ(bar.buttonAtRow(1)->text(), "Texte");
    EXPECT_EQ(bar.buttonAtRow(2)->text(), "Filters");
    bar.updateUIWithTitleArray(QStringList(9, "x"));
    EXPECT_EQ(bar.buttonAtRow(5)->text(), "x");
    EXPECT_EQ(bar.numberOfButtons(), 6);
}

TEST(SideBarTest, AShortBarScrollsItsColumnWithTheWheelAndItsScroller) {
    ZQSideBar bar;
    bar.resize(90, 300);
    addSixButtons(bar);
    bar.show();
    // The column starts 2 points above the bar, so 478 of its 480 count from the bar's top and 178
    // lie below its lower edge.
    EXPECT_EQ(bar.maximumScrollOffset(), 480 - 2 - 300);
    EXPECT_TRUE(bar.scroller()->isVisible());
    EXPECT_EQ(bar.scroller()->geometry(),
              QRect(90 - ZQSideBar::kScrollerWidth, 0, ZQSideBar::kScrollerWidth, 300));
    // A notch is half a button; the offset stays within the column.
    struct Step {
        int notches;  // towards the user when negative
        int offset;
    };
    // Each step starts from the offset the last one left: 40, then 40 + 80 = 120, then 240 held at
    // 178, then 178 - 80 = 98, then -102 held at 0.
    const Step steps[] = {{-1, 40}, {-2, 120}, {-3, 178}, {2, 98}, {5, 0}};
    for (const Step& step : steps) {
        // Qt counts 120 units for a wheel notch, positive away from the user, so -1 notch is -120
        // and raises the offset.
        QWheelEvent wheel(QPointF(40, 40), bar.mapToGlobal(QPointF(40, 40)), QPoint(),
                          QPoint(0, 120 * step.notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(bar.buttonAtRow(0), &wheel);  // over a button: the bar scrolls
        EXPECT_EQ(bar.scrollOffset(), step.offset) << step.notches;
        EXPECT_EQ(bar.matrixFrame(), QRect(0, -2 - step.offset, 90, 480));
        EXPECT_EQ(bar.scroller()->value(), step.offset);
    }
    bar.scroller()->setValue(100);  // the scroller moves the column too
    EXPECT_EQ(bar.scrollOffset(), 100);
    // At 400 high there are 480 - 2 - 400 = 78 points left to scroll, so the offset of 100 is
    // pulled back; at 500 the 478 points fit and it returns to 0.
    bar.resize(90, 400);
    EXPECT_EQ(bar.scrollOffset(), 78) << "clamped to the new room";
    bar.resize(90, 500);
    EXPECT_EQ(bar.scrollOffset(), 0);
    EXPECT_FALSE(bar.scroller()->isVisible()) << "the column fits again";
    EXPECT_EQ(bar.matrixFrame(), QRect(0, -2, 90, 480));
}

TEST(SideBarTest, TheBarIsAsWideAsItsLongestTitleNeeds) {
    ZQSideBar bar;
    addSixButtons(bar);
    const QFontMetrics metrics(bar.buttonAtRow(0)->font());
    // The short titles need less than 200, so the width passed in acts as a lower bound and comes
    // back unchanged.
    EXPECT_EQ(bar.widthForTitles(200), 200);
    // Five titles reach rows 0 to 4 and row 5 keeps the shorter "Animation", so row 4 sets the
    // width: its text plus two scroller widths, more than the 84 passed in.
    bar.updateUIWithTitleArray({QString(), QString(), QString(), QString(), "Animationen und Übergänge"});
    EXPECT_EQ(bar.widthForTitles(84),
              metrics.horizontalAdvance("Animationen und Übergänge") + 2 * ZQSideBar::kScrollerWidth);
}

}  // namespace
