// The preset picker over the catalogue's own records: the order of a choice (the panel's handler runs
// while nothing is marked), the marks shared between pickers, double clicks, hover rings and empty lists.
#include "EditingTestSupport.h"

#include "app/editing/ZQMotionCollectionViewItem.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQMotionImageView.h"
#include "app/editing/ZQWordEditView.h"
#include "app/editing/ZQImageEditView.h"
#include "app/library/ZQPlistHelper.h"
#include "frameworks/ZQCommonUtils/ViewExtension.h"
#include "tests/frameworks/WidgetEvents.h"

#include <QLabel>
#include <QMouseEvent>

using namespace editingtest;

namespace {

// Loads one ZQMotionEditView from its nib for each test, fills it with the shared motion records
// and sends mouse events straight to its icons. Results are read from two sides: marked() collects
// the selected() flags of the records, while check() and mouseMove() tell what an icon itself
// shows. The records come from the ZQPlistHelper singleton, so a mark belongs to the record and
// can reach a second picker, as the last test checks. A test has to call setEditList() before it
// uses icon().
class PickerTest : public EditingFixture {
  protected:
    void SetUp() override {
        EditingFixture::SetUp();
        picker.reset(ViewExtension::loadForNib<ZQMotionEditView>());
        ASSERT_TRUE(picker);
        // The width decides the layout checked below: three 80-point cells with 7-point gaps take
        // 254, a fourth would need 341.
        picker->resize(280, 300);
        picker->show();
    }
    void TearDown() override {
        // The widget goes before the base fixture is taken down; left to the member's destructor,
        // it would outlive TearDown.
        picker.reset();
        EditingFixture::TearDown();
    }

    QList<ZQMotionEditView::Record> motions() const {
        return ZQMotionEditView::records(ZQPlistHelper::instance().imageMotionArray());
    }
    // There is no bounds check, so index must be below cells().size().
    ZQMotionImageView* icon(int index) const { return picker->cells()[index]->icon(); }
    // Goes by the records' flags, not by the icons. Indices come out in ascending order, so a test
    // can compare the whole list and catch a stray second mark.
    QList<int> marked() const {
        QList<int> result;
        const auto list = picker->editList();
        for (int i = 0; i < list.size(); ++i)
            if (list[i]->selected()) result << i;
        return result;
    }

    std::unique_ptr<ZQMotionEditView> picker;
};

// Sends the sequence Qt delivers for a double click: press, release, double click, release. The
// double-click event stands in the place of the second press.
void doubleClick(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    events::press(w, at);
    events::release(w, at);
    QMouseEvent second(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(w, &second);
    events::release(w, at);
}

TEST_F(PickerTest, ACellShowsItsRecord) {
    picker->setEditList(motions());
    ASSERT_EQ(picker->cells().size(), motions().size());
    const auto record = motions()[2];
    auto* cell = picker->cells()[2];
    EXPECT_EQ(cell->titleLabel()->text(), record->title());
    EXPECT_EQ(cell->icon()->toolTip(), record->title());
    EXPECT_FALSE(cell->icon()->image().isNull());
    EXPECT_EQ(cell->size(), QSize(80, 90));
    // 80-point cells 7 apart: three to a row of 280, rows 110 apart.
    EXPECT_EQ(picker->cells()[1]->pos(), QPoint(87, 0));
    // Index 3 opens the second row, so x returns to 0 and y is one row step of 110.
    EXPECT_EQ(picker->cells()[3]->pos(), QPoint(0, 110));
}

TEST_F(PickerTest, TheHandlerRunsWhileNothingIsMarkedThenOnlyTheChoiceIsMarked) {
    picker->setEditList(motions());
    QList<QList<int>> markedDuringHandler;
    QList<ZQMotionEditView::Record> chosen;
    picker->setCheckBlcok([&](const ZQMotionEditView::Record& record) {
        markedDuringHandler << marked();
        chosen << record;
    });
    click(icon(1));
    click(icon(4));
    click(icon(4));  // the ringed one again: the handler runs again, the ring stays
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen[0], motions()[1]);
    EXPECT_EQ(chosen[2], motions()[4]);
    // This loop would pass on an empty list; the size check on chosen, filled by the same handler,
    // rules that out.
    for (const auto& marks : markedDuringHandler) EXPECT_TRUE(marks.isEmpty());
    EXPECT_EQ(marked(), QList<int>{4});
    EXPECT_TRUE(icon(4)->check());
    EXPECT_FALSE(icon(1)->check());
}

TEST_F(PickerTest, APressWithoutAHandlerStillMovesTheMark) {
    picker->setEditList(motions());
    // No handler is set here. The second click must also clear the first mark, giving {3} and not
    // {0, 3}.
    click(icon(0));
    click(icon(3));
    EXPECT_EQ(marked(), QList<int>{3});
}

TEST_F(PickerTest, ADoubleClickChoosesOnce) {
    picker->setEditList(motions());
    int calls = 0;
    picker->setCheckBlcok([&](const ZQMotionEditView::Record&) { ++calls; });
    doubleClick(icon(2));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(marked(), QList<int>{2});
}

TEST_F(PickerTest, AnEmptyListShowsNoCells) {
    picker->setEditList(motions());
    picker->setEditList({});
    // The child search below also finds cells that have left the list but still have the picker as
    // parent, so pending deletions run first.
    drainAndDelete();
    EXPECT_TRUE(picker->cells().isEmpty());
    EXPECT_TRUE(picker->findChildren<ZQMotionCollectionViewItem*>().isEmpty());
}

TEST_F(PickerTest, HoverRingsFollowTheMouseOnlyWhileNotChosen) {
    picker->setEditList(motions());
    events::enter(icon(0));
    EXPECT_TRUE(icon(0)->mouseMove());
    click(icon(0));
    EXPECT_TRUE(icon(0)->check());
    EXPECT_FALSE(icon(0)->mouseMove());
    events::leave(icon(0));
    events::enter(icon(0));
    EXPECT_FALSE(icon(0)->mouseMove());  // the chosen one keeps its ring, not a hover mark
    click(icon(1));                       // the choice moves on with the mouse still over the first
    EXPECT_FALSE(icon(0)->check());
    EXPECT_FALSE(icon(0)->mouseMove());
    // A fresh leave and enter is needed: losing the choice does not bring the hover mark back by
    // itself.
    events::leave(icon(0));
    events::enter(icon(0));
    EXPECT_TRUE(icon(0)->mouseMove());
}

TEST_F(PickerTest, AMarkMadeInThePicturePanelShowsInTheTextPanel) {
    auto layer = makePhotoLayer();
    auto picturePanel = openPanel<ZQImageEditView>(layer);
    click(picturePanel->motionEditView()->cells()[5]->icon());
    // The text panel opens after the mark was made, so its picker has to take the mark from the
    // shared record while loading.
    auto textPanel = openPanel<ZQWordEditView>(makeTemplate());
    ZQMotionEditView* textPicker = textPanel->motionEditView();
    ASSERT_GT(textPicker->cells().size(), 5);
    EXPECT_TRUE(textPicker->cells()[5]->icon()->check());
    EXPECT_FALSE(textPicker->cells()[0]->icon()->check());
    EXPECT_TRUE(ZQPlistHelper::instance().imageMotionArray()[5]->selected());
}

}  // namespace
