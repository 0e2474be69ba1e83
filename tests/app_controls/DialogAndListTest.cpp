// The dialog base window over its mask, the pop-up list and the drop-down box.
#include "TestSupport.h"
#include "app/controls/ZQBaseWindow.h"
#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableCellView.h"
#include "app/controls/ZQMenuTableView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "tests/frameworks/WidgetEvents.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Dialogs for the tests: one with an interface, one whose interface holds no dialog of its class, one
// without an interface of its own.
class SampleDialog : public ZQBaseWindow {
    Q_OBJECT
public:
    // Each call makes a new dialog. A shown dialog is deleted once it is closed, so an object
    // shared between calls could not be shown a second time.
    static QList<QObject*> instantiateNib() { return {new SampleDialog}; }
};

class ForeignDialog : public ZQBaseWindow {
    Q_OBJECT
public:
    // Holds an object, but of another class than the one asked for. The loader has to check the
    // class and return null here; taking the first entry unseen would pass a SampleDialog off as a
    // ForeignDialog.
    static QList<QObject*> instantiateNib() { return {new SampleDialog}; }
};

class NoInterfaceDialog : public ZQBaseWindow {
    Q_OBJECT
};

// Looks through all top-level widgets of the application, so a mask left behind by an earlier
// dialog is found too. Hidden ones are skipped because a closed mask stays alive until the event
// loop deletes it.
QList<ZQMaskWindow*> openMasks() {
    QList<ZQMaskWindow*> masks;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* mask = qobject_cast<ZQMaskWindow*>(w); mask && mask->isVisible()) masks.append(mask);
    return masks;
}

// The condition is never true, so this waits the full 30 ms while events are handled. That gives
// deferred deletions and work put off to the next turn the time to happen.
void settle() { testsupport::waitUntil([] { return false; }, 30); }

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The size and the origin, which is not zero, feed the positions worked out in the tests:
        // a dialog 580 × 440 has to land at (410, 280).
        parent.setGeometry(200, 150, 1000, 700);
        parent.show();
    }
    // Runs before the fixture's members are destroyed, so closed dialogs and masks are deleted
    // while their parent window still exists.
    void TearDown() override { settle(); }
    ZQWindow parent;
};

TEST_F(DialogTest, CentringUsesTheParentOriginAndOnlyTheSize) {
    // 200 + (1000 − 580) / 2 = 410 and 150 + (700 − 440) / 2 = 280.
    EXPECT_EQ(ZQBaseWindow::centredFrame(QRect(200, 150, 1000, 700), QSizeF(580, 440)), QRect(410, 280, 580, 440));
    // −300 + 129.5 = −170.5 becomes −171, and 40 + 164.5 = 204.5 becomes 205. The rounding applies
    // to the final coordinate: rounding the offset 129.5 to 130 first would give −170.
    EXPECT_EQ(ZQBaseWindow::centredFrame(QRect(-300, 40, 800, 600), QSizeF(541, 271)),
              QRect(-171, 205, 541, 271));  // halves round away from zero
}

TEST_F(DialogTest, ShownOverAMaskCoveringTheParentAndCentredWithAFixedSize) {
    // The view passed in is only a part of the window, yet the mask has to cover the whole window
    // around it. The origin (33, 44) is chosen to differ from the centred position, so using it by
    // mistake would be noticed.
    QPointer<SampleDialog> dialog = ZQBaseWindow::windowWithSupView<SampleDialog>(
        parent.contextView(), QRectF(33, 44, 580, 440), QColor::fromRgbF(1, 1, 1, 0.6f));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->maskWindow());
    EXPECT_EQ(dialog->maskWindow()->geometry(), parent.frameGeometry());
    // 0.6 × 255 = 153.
    EXPECT_EQ(dialog->maskWindow()->maskColor().alpha(), 153);
    EXPECT_EQ(dialog->maskWindow()->radius(), 6.0);
    EXPECT_EQ(dialog->geometry(), QRect(410, 280, 580, 440)) << "the frame's origin is ignored";
    // Equal minimum and maximum sizes are what keeps the user from resizing the dialog.
    EXPECT_EQ(dialog->minimumSize(), QSize(580, 440));
    EXPECT_EQ(dialog->maximumSize(), QSize(580, 440));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), &parent);
    EXPECT_EQ(dialog->maskWindow()->parentWidget(), &parent);
    // Moving the parent takes mask and dialog along.
    parent.move(260, 150);
    // The parent moved by 60 to the right and not at all down, so 410 becomes 470 and 280 stays.
    EXPECT_EQ(dialog->pos(), QPoint(470, 280));
    EXPECT_EQ(dialog->maskWindow()->pos(), QPoint(260, 150));
    dialog->close();
}

TEST_F(DialogTest, EveryWayOfClosingTakesTheMaskAlong) {
    // Each route has a name for the failure messages, since all of them run through the same
    // checks in one loop.
    const std::pair<const char*, std::function<void(ZQBaseWindow*)>> routes[] = {
        {"close", [](ZQBaseWindow* d) { d->close(); }},
        {"dismissWindow", [](ZQBaseWindow* d) { d->dismissWindow(); }},
        {"title bar close button", [](ZQBaseWindow* d) { d->closeButton()->click(); }},
    };
    for (const auto& [name, closeIt] : routes) {
        QPointer<SampleDialog> dialog =
            ZQBaseWindow::windowWithSupView<SampleDialog>(&parent, QRectF(0, 0, 300, 200), Qt::white);
        ASSERT_TRUE(dialog) << name;
        // Fetched while the dialog is still there, because the dialog cannot be asked for it after
        // closing. The QPointer turns null when the mask is deleted.
        QPointer<ZQMaskWindow> mask = dialog->maskWindow();
        // Exactly one also means that the previous round left no mask behind.
        EXPECT_EQ(openMasks().size(), 1) << name;
        closeIt(dialog);
        // Closing works in two steps: the mask has to be hidden at once, while the objects
        // themselves go only when the event loop runs, hence the wait before the null checks.
        EXPECT_TRUE(openMasks().isEmpty()) << name;
        settle();
        EXPECT_TRUE(mask.isNull()) << name;
        EXPECT_TRUE(dialog.isNull()) << name << ": a shown dialog is deleted once closed";
    }
}

TEST_F(DialogTest, NoDialogAndNoMaskWithoutAWindowOrAnInterface) {
    QWidget loose;  // never shown, but still a window of its own
    // Three different reasons for getting no dialog: no window to cover, a class without an
    // interface, and an interface that holds no object of the class asked for.
    EXPECT_EQ(ZQBaseWindow::windowWithSupView<SampleDialog>(nullptr, QRectF(0, 0, 10, 10), Qt::white), nullptr);
    EXPECT_EQ(ZQBaseWindow::windowWithSupView<NoInterfaceDialog>(&parent, QRectF(0, 0, 10, 10), Qt::white), nullptr);
    EXPECT_EQ(ZQBaseWindow::windowWithSupView<ForeignDialog>(&parent, QRectF(0, 0, 10, 10), Qt::white), nullptr);
    EXPECT_TRUE(openMasks().isEmpty()) << "a dialog that cannot load leaves no mask over the parent";
    // The plain loader has to report the same two failures with null, without any parent or mask
    // involved.
    EXPECT_EQ(ZQWindow::loadForNib<NoInterfaceDialog>(), nullptr);
    EXPECT_EQ(ZQWindow::loadForNib<ForeignDialog>(), nullptr);
}

TEST_F(DialogTest, LoadedAloneItHasNoMaskAndClosesOnlyItself) {
    // Loaded without a parent window, the dialog belongs to the caller, so the test holds it
    // itself.
    std::unique_ptr<SampleDialog> dialog(ZQWindow::loadForNib<SampleDialog>());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->maskWindow(), nullptr);
    dialog->setFrameDisplay(QRect(10, 20, 580, 180), true);
    // Setting the frame fixes the size here as well, just as showing the dialog over a parent
    // does.
    EXPECT_EQ(dialog->minimumSize(), QSize(580, 180));
    EXPECT_EQ(dialog->maximumSize(), QSize(580, 180));
    dialog->show();
    int okCalls = 0;
    // Adds up the flag instead of counting calls, so the result 1 shows that the argument arrives
    // too.
    dialog->setOkAction([&](int flag) { okCalls += flag; });
    dialog->okAction()(1);
    EXPECT_EQ(okCalls, 1);
    dialog->dismissWindow();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(parent.isVisible());
}

TEST(MenuTableViewTest, HeightRuleOfTheList) {
    // The height is 30 per row plus 10, up to 300: 9 rows give 280, 10 would give 310 and are held
    // at 300. An empty list keeps the 10 points of margin.
    const std::pair<int, int> cases[] = {{3, 100}, {5, 160}, {9, 280}, {10, 300}, {25, 300}, {0, 10}};
    for (const auto& [rows, height] : cases) EXPECT_EQ(ZQMenuTableView::heightForRows(rows), height) << rows;
}

// Records every call, so the list sizes tell how often the owner was told. The optionals keep "no
// text" or "no icon" apart from an empty string.
struct Picks {
    QList<std::pair<std::optional<QString>, std::optional<QString>>> texts;
    QList<QColor> colours;
};

// The list's callbacks write into `picks` by reference, so it has to outlive the list; the tests
// declare it first for that reason. The frame has room for three rows whatever entries are set
// later.
std::unique_ptr<ZQMenuTableView> makeList(Picks& picks) {
    std::unique_ptr<ZQMenuTableView> list(ZQWindow::loadForNib<ZQMenuTableView>());
    list->setSelectedBlock([&picks](std::optional<QString> t, std::optional<QString> i) { picks.texts.append({t, i}); });
    list->setSelectedColorBlock([&picks](QColor c) { picks.colours.append(c); });
    list->setFrameDisplay(QRect(100, 100, 160, ZQMenuTableView::heightForRows(3)), true);
    return list;
}

TEST(MenuTableViewTest, PickReportsTheRowAndClosesButARepickReportsNothing) {
    Picks picks;
    auto list = makeList(picks);
    list->setTextList({"5", "15", "30"});
    list->show();
    ASSERT_EQ(list->numberOfRows(), 3);
    events::click(list->cellAt(1), {10, 10});
    ASSERT_EQ(picks.texts.size(), 1);
    EXPECT_EQ(picks.texts[0].first, std::optional<QString>("15"));
    // No image list was set, so the pick carries no icon name, and without a colour list the
    // colour callback stays silent.
    EXPECT_EQ(picks.texts[0].second, std::nullopt);
    EXPECT_TRUE(picks.colours.isEmpty());
    EXPECT_FALSE(list->isVisible());

    // Shown again: the selection stays, and picking it again changes nothing.
    list->setTextList({"5", "15", "30"});
    list->show();
    EXPECT_EQ(list->selectedRow(), 1);
    // Row 1 is already selected, so this click is no change: nothing is reported and, unlike after
    // the first pick, the list stays open.
    events::click(list->cellAt(1), {10, 10});
    EXPECT_EQ(picks.texts.size(), 1);
    EXPECT_TRUE(list->isVisible());
    list->selectRow(7);  // no such row
    EXPECT_EQ(picks.texts.size(), 1);
}

TEST(MenuTableViewTest, ColourListPicksTheSwatchAndImageListAddsTheIconName) {
    Picks picks;
    auto list = makeList(picks);
    QList<QColor> colours;
    // Hues 0, 30, … 300 are all different and below Qt's limit of 360, so a pick from the wrong
    // row would show as another colour.
    for (int i = 0; i < 11; ++i) colours.append(QColor::fromHsv(i * 30, 200, 200));
    list->setColorList(colours);
    list->show();
    EXPECT_EQ(list->numberOfRows(), 11);
    EXPECT_TRUE(list->cellAt(10)->text().isEmpty());
    EXPECT_EQ(list->cellAt(4)->backGroundColor(), colours[4]);
    // Selecting from code takes the same course as a click: it reports the pick and closes the
    // list. A colour pick calls both callbacks, the text one without a text.
    list->selectRow(4);
    EXPECT_EQ(picks.colours, QList<QColor>{colours[4]});
    ASSERT_EQ(picks.texts.size(), 1);
    EXPECT_EQ(picks.texts[0].first, std::nullopt) << "no text list: no text, and nothing indexed past it";
    EXPECT_FALSE(list->isVisible());

    Picks more;
    auto icons = makeList(more);
    icons->setTextList({"Desktop", "Documents"});
    icons->setImageList({"folderDesktop", "folderDocuments"});
    // The hover picture is found by adding "Hover" to the icon's name, so every icon needs a
    // second picture registered under that name.
    EXPECT_EQ(icons->cellAt(1)->hoverImageName(), "folderDocumentsHover");
    EXPECT_EQ(icons->cellAt(1)->titleLeading(), ZQMenuTableCellView::kIconLeading);
    icons->show();
    icons->selectRow(1);
    ASSERT_EQ(more.texts.size(), 1);
    EXPECT_EQ(more.texts[0].first, std::optional<QString>("Documents"));
    EXPECT_EQ(more.texts[0].second, std::optional<QString>("folderDocuments"));
}

TEST(MenuTableViewTest, ListsOfDifferentLengthsAreNeverIndexedPastTheirEnd) {
    Picks picks;
    auto list = makeList(picks);
    list->setTextList({"one", "two", "three"});
    // One icon for three texts: row 2 still exists and reports its text, but it is past the end of
    // the icons and so carries none.
    list->setImageList({"only"});
    list->show();
    list->selectRow(2);
    ASSERT_EQ(picks.texts.size(), 1);
    EXPECT_EQ(picks.texts[0].first, std::optional<QString>("three"));
    EXPECT_EQ(picks.texts[0].second, std::nullopt);
}

TEST(MenuTableViewTest, HoverShowsTheHoverLookAndLeavingRestoresIt) {
    // The cell looks up the icon by its name and the same name with "Hover" added. Two flat
    // colours make the first pixel enough to tell them apart.
    QPixmap icon(16, 16), hover(16, 16);
    icon.fill(Qt::red);
    hover.fill(Qt::blue);
    ZQImageLibrary::registerImage("testIcon", icon);
    ZQImageLibrary::registerImage("testIconHover", hover);
    Picks picks;
    auto list = makeList(picks);
    list->setTextList({"a"});
    list->setImageList({"testIcon"});
    ZQMenuTableCellView* cell = list->cellAt(0);
    events::enter(cell);
    EXPECT_EQ(cell->bgView()->color(), QColor(243, 247, 250));
    // Read from the palette instead of the drawn pixels, so the check does not depend on the font.
    EXPECT_EQ(cell->titleLabel()->palette().color(QPalette::WindowText), QColor(95, 162, 226));
    EXPECT_EQ(cell->iconImageView()->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
    events::leave(cell);
    EXPECT_EQ(cell->bgView()->color(), QColor(Qt::white));
    EXPECT_EQ(cell->titleLabel()->palette().color(QPalette::WindowText), QColor(51, 51, 51));
    EXPECT_EQ(cell->iconImageView()->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
}

TEST(MenuTableViewTest, AClickInAnotherWindowClosesTheListAndOneInsideDoesNot) {
    ZQWindow host;
    host.setGeometry(0, 0, 600, 400);
    host.show();
    Picks picks;
    // A QPointer shows whether the list was deleted or only hidden, which the check after the
    // closing click relies on.
    QPointer<ZQMenuTableView> list = ZQWindow::loadForNib<ZQMenuTableView>();
    list->setTextList({"a", "b"});
    list->setFrameDisplay(QRect(50, 50, 160, 70), true);
    ZQWindow::addChildWindow(&host, list);
    int dismissed = 0;
    QObject::connect(list, &ZQMenuTableView::dismissed, [&] { ++dismissed; });
    // Rows start 5 points down, so y = 2 hits the margin above the first row: a press inside the
    // list that picks nothing.
    events::press(list->contextView(), {5, 2});
    EXPECT_TRUE(list->isVisible());
    events::press(host.contextView(), {300, 200});
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(list) << "the list outlives its closing";
    EXPECT_TRUE(picks.texts.isEmpty());
}

class ComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.setGeometry(300, 200, 800, 600);
        // The context view owns the box as its child, so the fixture keeps only a plain pointer
        // and must not delete it.
        box = new ZQComboBox(window.contextView());
        box->setGeometry(40, 60, 200, 30);
        box->setSuperWindow(&window);
        box->setNormalBorderColor(QColor(220, 220, 220));
        box->setHoverBorderColor(QColor(95, 162, 226));
        box->setTextList({"5", "15", "30", "45", "60"});
        box->setTitle("5");
        box->setSelectedBlock([this](const QString& text, const std::optional<QString>&) { picked.append(text); });
        window.show();
    }
    void TearDown() override { settle(); }

    ZQWindow window;
    ZQComboBox* box = nullptr;
    QStringList picked;
};

TEST_F(ComboBoxTest, OpensTheListRightUnderTheBox) {
    // The title bar and the context view shift the box within the window, so its place is asked
    // for and not taken from setGeometry.
    const QPoint inWindow = box->mapTo(&window, QPoint(0, 0));
    events::press(box, {10, 10});
    ZQMenuTableView* list = box->menuView();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // The list is a window of its own and uses screen coordinates: the window's origin (300, 200),
    // plus the box's place in it, plus the box's height of 30. Five rows give 5 × 30 + 10 = 160.
    EXPECT_EQ(list->geometry(), QRect(300 + inWindow.x(), 200 + inWindow.y() + 30, 200, 160));
    EXPECT_EQ(list->parentWidget(), &window);
    EXPECT_EQ(list->textList(), box->textList());
    EXPECT_TRUE(box->isOpenLook());
    EXPECT_EQ(box->borderColor(), QColor(95, 162, 226));

    // 25 rows would need 760 points and are held at 300. The new entries reach the list when it is
    // opened again, and that must not create a second list.
    box->setTextList(QStringList(25, "x"));
    box->popMenu();
    EXPECT_EQ(list->height(), 300);
    EXPECT_EQ(box->menuView(), list) << "the live list is reused";
}

TEST_F(ComboBoxTest, PickSetsTheTitleCallsTheOwnerOnceAndReturnsToRest) {
    box->popMenu();
    // Row 3, counted from zero, is "45". Comparing the whole list of picks also proves that the
    // owner was called just once.
    events::click(box->menuView()->cellAt(3), {10, 10});
    EXPECT_EQ(picked, QStringList{"45"});
    EXPECT_EQ(box->title(), "45");
    EXPECT_FALSE(box->menuView()->isVisible());
    EXPECT_FALSE(box->isOpenLook());
    EXPECT_EQ(box->borderColor(), QColor(220, 220, 220));
}

TEST_F(ComboBoxTest, AListClosedByAClickElsewhereResetsTheBox) {
    box->popMenu();
    // The point is far from both the box, which ends at x = 240, and the list below it. The box
    // itself gets no event here, so it has to learn from the list that it closed.
    events::press(window.contextView(), {700, 500});
    EXPECT_FALSE(box->menuView()->isVisible());
    EXPECT_FALSE(box->isOpenLook());
    EXPECT_EQ(box->borderColor(), QColor(220, 220, 220));
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(ComboBoxTest, ClickingTheBoxWhileOpenClosesAndReopensTheList) {
    events::press(box, {10, 10});
    ZQMenuTableView* list = box->menuView();
    int dismissed = 0;
    QObject::connect(list, &ZQMenuTableView::dismissed, [&] { ++dismissed; });
    // The box lies outside the list's window, so this press first closes the list, which accounts
    // for the one signal, and then opens it again through the box.
    events::press(box, {10, 10});
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(box->isOpenLook());
}

TEST_F(ComboBoxTest, DisabledBoxDoesNotOpen) {
    box->setEnable(false);
    events::press(box, {10, 10});
    // The list is created on first opening, so a null pointer proves that the press did not even
    // begin to open it.
    EXPECT_EQ(box->menuView(), nullptr);
    EXPECT_EQ(box->color(), QColor(0, 0, 0, 26));
}

TEST_F(ComboBoxTest, ImageListMovesTheTextOnTheNextTurn) {
    box->setImageList(QStringList{"a", "b"});
    // Asks whether the icon would show if the box does, so the answer does not depend on the
    // window being on screen.
    EXPECT_TRUE(box->iconImageView()->isVisibleTo(box));
    // The text field is moved only on the next turn of the event loop; read right away, its
    // position would still be the old one.
    settle();
    EXPECT_EQ(box->textfield()->x(), 29);
    // No value at all means a box without icons, and the text goes back to its place at the left
    // edge.
    box->setImageList(std::nullopt);
    EXPECT_FALSE(box->iconImageView()->isVisibleTo(box));
    settle();
    EXPECT_EQ(box->textfield()->x(), 8);
    // The text ends 8 points before the arrow, which sits 14 points inside the right edge.
    EXPECT_EQ(box->textfield()->geometry().right() + 1, 200 - 14 - 14 - 8);
}

TEST_F(ComboBoxTest, LongTitleEndsInAnEllipsis) {
    // Far wider than the 156 points between 8 and 164. Only the displayed text is shortened;
    // title() has to return all 200 characters.
    box->setTitle(QString(200, 'W'));
    EXPECT_TRUE(box->textfield()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(box->title().size(), 200);
}

}  // namespace

#include "DialogAndListTest.moc"
