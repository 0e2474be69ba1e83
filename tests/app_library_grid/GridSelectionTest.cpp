// The grid's selection rules: presses with and without modifiers, right presses and the menu, the rubber
// band, and selecting the last entries.
#include "app/library/grid/GridSelection.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <set>

namespace {

using Indexes = std::vector<int64_t>;

// Checks the selection rules without a grid: presses, right presses and bands go straight into
// GridSelection, and the tests read back the selected indexes, the marks and the messages sent. A
// recorder writes each listener call to a log, which makes the order of messages comparable as a
// list of strings. Two hooks answer whether an index has a shown view and whether it may be
// selected, both from fixture fields. The band tests add a small geometry and follow the course of
// a drag: marks first, selection on commit.
class Recorder : public GridSelectionListener {
  public:
    void willSelect(int64_t i) override { log << QStringLiteral("willSelect %1").arg(i); }
    void didSelect(int64_t i) override { log << QStringLiteral("didSelect %1").arg(i); }
    void willDeselect(int64_t i) override { log << QStringLiteral("willDeselect %1").arg(i); }
    void didDeselect(int64_t i) override { log << QStringLiteral("didDeselect %1").arg(i); }
    void willDeselectAll(const Indexes& all) override { log << QStringLiteral("willDeselectAll %1").arg(all.size()); }
    void didDeselectAll() override { log << QStringLiteral("didDeselectAll"); }
    void deselectedAll() override { log << QStringLiteral("deselectedAll"); }
    QStringList log;
};

class GridSelectionTest : public ::testing::Test {
  protected:
    // The selection can be returned by value because its listener and hooks refer to the fixture
    // and not to the local object.
    GridSelection multiple() {
        GridSelection s(&recorder, hooks());
        s.setAllowsMultipleSelection(true);
        return s;
    }
    // The lambdas read the fixture's fields at the time of each call, so a test can change
    // shownCount or unselectable after the selection has been made.
    GridSelectionHooks hooks() {
        GridSelectionHooks h;
        h.isShown = [this](int64_t i) { return i < shownCount; };
        h.isSelectable = [this](int64_t i) { return !unselectable.count(i); };
        return h;
    }
    Recorder recorder;
    int64_t shownCount = 12;
    std::set<int64_t> unselectable;
};

TEST_F(GridSelectionTest, ShiftRangeRunsFromTheLargestSelectedIndex) {
    GridSelection s = multiple();
    s.pressItem(9, {});
    s.pressItem(2, {.command = true});
    // The selection is {2, 9} here, and the range runs between 9, the largest, and the pressed 5.
    // Index 2 was pressed last but is not the anchor, otherwise 3 and 4 would be selected; it
    // stays selected as it was before.
    s.pressItem(5, {.shift = true});
    EXPECT_EQ(s.selectedIndexes(), (Indexes{2, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(s.lastSelectedItemIndex()) << "multiple selection keeps no last index";
}

TEST_F(GridSelectionTest, ShiftRangeSkipsIndexesWithoutAShownView) {
    GridSelection s = multiple();
    s.pressItem(3, {});
    shownCount = 6;
    s.pressItem(1, {.shift = true});
    EXPECT_EQ(s.selectedIndexes(), (Indexes{1, 2, 3}));
}

TEST_F(GridSelectionTest, PressesWithModifiersInMultipleSelection) {
    struct Case {
        const char* name;
        Indexes before;
        int64_t pressed;
        GridModifiers modifiers;
        Indexes after;
    };
    const Case cases[] = {
        {"shift with nothing selected selects the item alone", {}, 4, {.shift = true}, {4}},
        {"control wins over shift", {1, 2}, 2, {.command = true, .shift = true}, {1}},
        {"control adds", {1}, 6, {.command = true}, {1, 6}},
        {"a plain press on a selected item keeps all", {1, 2, 3}, 2, {}, {1, 2, 3}},
        {"a plain press on another item leaves it alone", {1, 2, 3}, 7, {}, {7}},
    };
    for (const auto& c : cases) {
        GridSelection s = multiple();
        // Sets up the starting state through selectItem, so no press rule affects it. Each case
        // has its own selection and inherits nothing from the one before.
        for (int64_t i : c.before) s.selectItem(i);
        s.pressItem(c.pressed, c.modifiers);
        EXPECT_EQ(s.selectedIndexes(), c.after) << c.name;
    }
}

TEST_F(GridSelectionTest, SingleSelectionReplacesAndControlDeselects) {
    GridSelection s(&recorder, hooks());
    s.pressItem(1, {});
    s.pressItem(4, {});
    EXPECT_EQ(s.selectedIndexes(), (Indexes{4}));
    s.pressItem(4, {.command = true});
    EXPECT_TRUE(s.empty());
    // The old item is fully deselected before the new one is announced, so a listener does not see
    // two selected items in single selection.
    EXPECT_EQ(recorder.log, (QStringList{"willSelect 1", "didSelect 1", "willDeselect 1", "didDeselect 1",
                                         "willSelect 4", "didSelect 4", "willDeselect 4", "didDeselect 4"}));
}

TEST_F(GridSelectionTest, AnUnselectablePressOnlyDropsThePreviousSingleSelection) {
    GridSelection s(&recorder, hooks());
    unselectable = {3};
    s.pressItem(1, {});
    s.pressItem(3, {});
    EXPECT_TRUE(s.empty());
    // The press on 3 first drops item 1 and then stops at the selectable check, so the last index
    // still names 1 although nothing is selected. With multiple selection, below, the refused
    // press leaves the selection untouched.
    EXPECT_EQ(s.lastSelectedItemIndex(), 1) << "the press stopped before recording itself";

    GridSelection m = multiple();
    m.pressItem(1, {});
    m.pressItem(3, {});
    EXPECT_EQ(m.selectedIndexes(), (Indexes{1}));
}

TEST_F(GridSelectionTest, RightPressOnUnselectedItemReplacesTheSelection) {
    GridSelection s = multiple();
    for (int64_t i : {1, 2, 3}) s.selectItem(i);
    EXPECT_EQ(s.rightPress(7), (Indexes{7}));
    EXPECT_EQ(s.selectedIndexes(), (Indexes{7}));
    // The second argument is the number of selected items; with one selected, these entries are
    // available.
    for (int tag : {0, 1, 3}) EXPECT_TRUE(GridSelection::menuEntryEnabled(tag, 1));
}

// A right press inside the selection keeps it whole, so the menu applies to all three items. A
// count above one is what disables the entries that need a single item.
TEST_F(GridSelectionTest, RightPressOnOneOfSeveralKeepsThemAndEnablesOnlyTagThree) {
    GridSelection s = multiple();
    for (int64_t i : {1, 2, 3}) s.selectItem(i);
    EXPECT_EQ(s.rightPress(2), (Indexes{1, 2, 3}));
    EXPECT_FALSE(GridSelection::menuEntryEnabled(0, 3));
    EXPECT_FALSE(GridSelection::menuEntryEnabled(2, 2));
    EXPECT_TRUE(GridSelection::menuEntryEnabled(3, 3));
}

TEST_F(GridSelectionTest, RightPressOnNoItemEmptiesTheSelection) {
    GridSelection s = multiple();
    s.selectItem(5);
    // Clears the messages from selecting item 5, leaving those of the right press. The log then
    // shows deselectedAll arriving between the will and did messages.
    recorder.log.clear();
    EXPECT_TRUE(s.rightPress(std::nullopt).empty());
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(recorder.log, (QStringList{"willDeselectAll 1", "deselectedAll", "didDeselectAll"}));
}

TEST_F(GridSelectionTest, SingleSelectionRightPressKeepsTheLastLeftPressedIndex) {
    GridSelection s(&recorder, hooks());
    s.pressItem(0, {});   // A
    s.rightPress(1);      // B
    s.pressItem(2, {});   // C
    // The right press replaces {0} with {1} but leaves the last index at 0. The next left press
    // drops the item at that index, which is no longer selected, so 1 stays beside the new 2.
    EXPECT_EQ(s.selectedIndexes(), (Indexes{1, 2}));
}

TEST_F(GridSelectionTest, SelectedIndexesComeInAscendingOrder) {
    GridSelection s = multiple();
    for (int64_t i : {9, 2, 7, 0}) s.pressItem(i, {.command = true});
    EXPECT_EQ(s.selectedIndexes(), (Indexes{0, 2, 7, 9}));
}

// Listeners get the single deselectedAll here, without the will and did messages that surround it
// on a right press beside the items.
TEST_F(GridSelectionTest, TurningMultipleSelectionOffEmptiesWithoutPerItemMessages) {
    GridSelection s = multiple();
    s.selectItem(1);
    s.selectItem(2);
    recorder.log.clear();
    s.setAllowsMultipleSelection(false);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(recorder.log, QStringList{"deselectedAll"});
}

TEST_F(GridSelectionTest, SelectLastCountSelectsInTheModelOnly) {
    GridSelection s = multiple();
    shownCount = 3;  // the last entries are not shown
    // The last 3 of 10 entries start at 10 - 3 = 7. None of them has a shown view with shownCount
    // at 3, so this path does not ask the hook that limits presses and bands.
    EXPECT_TRUE(s.selectItemLastCount(3, 10));
    EXPECT_EQ(s.selectedIndexes(), (Indexes{7, 8, 9}));
    EXPECT_TRUE(s.isMarked(9)) << "a view shown later takes its look from the selection";
    EXPECT_TRUE(recorder.log.isEmpty()) << "no select messages";
    // A count of zero, or one larger than the total, is refused with false.
    EXPECT_FALSE(s.selectItemLastCount(0, 10));
    EXPECT_FALSE(s.selectItemLastCount(11, 10));
}

// ---- the rubber band

const QRectF kClip(0, 0, 300, 400);

TEST(GridBand, RectangleFollowsThePointerInEveryDirection) {
    struct Case {
        const char* name;
        QPointF start, pointer;
        QRectF rect;
    };
    // Going up and left, the pointer (50.4, 20.2) rounds up to (51, 21) and the size is 200 - 51 =
    // 149 by 250 - 21 = 229. To the right the band stops at 3 * 100 - 1 = 299, so a start at 10
    // gives a width of 289. Downwards it stops at the clip's bottom, 400 - 10 = 390.
    const Case cases[] = {
        {"down and right", {10, 10}, {150, 120}, {10, 10, 140, 110}},
        {"up and left: origin at the pointer rounded up", {200, 250}, {50.4, 20.2}, {51, 21, 149, 229}},
        {"no movement", {40, 40}, {40, 40}, {40, 40, 0, 0}},
        {"ends left of the last column's edge", {10, 10}, {500, 30}, {10, 10, 289, 20}},
        {"stays inside the visible area", {10, 10}, {30, 900}, {10, 10, 20, 390}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridSelection::bandRect(c.start, c.pointer, kClip, 3, 100), c.rect) << c.name;
}

// Adds twelve cells in three columns and four rows without an inset, so cell n covers x from (n %
// 3) * 100 and y from (n / 3) * 100.
class GridBandTest : public GridSelectionTest {
  protected:
    GridGeometry geometry{QSizeF(100, 100), 0, false, 12, kClip};
    // Collects the indexes that look selected. During a drag these differ from selectedIndexes(),
    // which changes on commit.
    std::vector<int64_t> marked(const GridSelection& s) {
        std::vector<int64_t> out;
        for (int64_t i = 0; i < 12; ++i)
            if (s.isMarked(i)) out.push_back(i);
        return out;
    }
};

TEST_F(GridBandTest, BandMarksCoveredCellsAndCommitsOnMouseUp) {
    GridSelection s = multiple();
    // The band spans 50 to 150 both ways and touches columns 0 and 1 in rows 0 and 1: cells 0, 1,
    // 3 and 4.
    s.markCellsCoveredByBand(QRectF(50, 50, 100, 100), geometry, {});
    EXPECT_EQ(marked(s), (Indexes{0, 1, 3, 4}));
    EXPECT_TRUE(s.empty()) << "nothing selected before mouse-up";
    EXPECT_TRUE(recorder.log.isEmpty());
    s.commitBand();
    EXPECT_EQ(s.selectedIndexes(), (Indexes{0, 1, 3, 4}));
    EXPECT_EQ(recorder.log.count("didSelect 4"), 1);
}

TEST_F(GridBandTest, ShrinkingUnmarksCellsAtOnce) {
    GridSelection s = multiple();
    s.markCellsCoveredByBand(QRectF(50, 50, 200, 200), geometry, {});
    // The first band covers columns and rows 0 to 2, cells 0 to 8. The marks follow the newest
    // rectangle and do not add up, so the smaller band leaves cell 0 alone.
    s.markCellsCoveredByBand(QRectF(50, 50, 10, 10), geometry, {});
    EXPECT_EQ(marked(s), (Indexes{0}));
}

TEST_F(GridBandTest, AZeroSizeBandMarksNothing) {
    GridSelection s = multiple();
    s.markCellsCoveredByBand(QRectF(50, 50, 0, 100), geometry, {});
    s.markCellsCoveredByBand(QRectF(50, 50, 100, 0), geometry, {});
    EXPECT_FALSE(s.bandHasMarks());
}

TEST_F(GridBandTest, ControlInsideTheBandTogglesTheSelection) {
    GridSelection s = multiple();
    s.selectItem(0);
    // The band covers cells 0 and 1. Cell 0 was selected and is toggled off, cell 1 is toggled on.
    // Until the commit this shows in the marks, and the commit then makes it the selection.
    s.markCellsCoveredByBand(QRectF(50, 50, 100, 10), geometry, {.command = true});
    EXPECT_EQ(marked(s), (Indexes{1}));
    s.commitBand();
    EXPECT_EQ(s.selectedIndexes(), (Indexes{1}));
}

TEST_F(GridBandTest, EscapeEndsTheBandAndUnmarksWhatItMarked) {
    GridSelection s = multiple();
    s.markCellsCoveredByBand(QRectF(50, 50, 200, 200), geometry, {});
    s.cancelBand();
    EXPECT_TRUE(marked(s).empty());
    // Mouse-up still follows a cancelled drag, so committing with no marks left has to be
    // harmless.
    s.commitBand();
    EXPECT_TRUE(s.empty()) << "a cancelled band selects nothing at mouse-up";
}

TEST_F(GridBandTest, OnlyShownCellsAreMarked) {
    GridSelection s = multiple();
    shownCount = 2;
    // The rectangle reaches x 260 and y 160 and so covers cells 0 to 5, but just the first two
    // have a view with shownCount at 2.
    s.markCellsCoveredByBand(QRectF(10, 10, 250, 150), geometry, {});
    EXPECT_EQ(marked(s), (Indexes{0, 1}));
}

}  // namespace
