// The controls framework's rules: hover-button looks by state, check and toolbar buttons, slider values
// and tracking reports, menu choice rules, scroller knob, link text, child windows.
#include "WidgetEvents.h"
#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQMaskWindow.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "frameworks/ZQCustomUI/ZQMenuSeparatorItem.h"
#include "frameworks/ZQCustomUI/ZQScroller.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "frameworks/ZQCustomUI/ZQSliderCell.h"
#include "frameworks/ZQCustomUI/ZQUrlTextView.h"
#include "frameworks/ZQCustomUI/ZQWindow.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"
#include "platform/core/DesktopServices.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Checks how the custom controls behave by driving them with synthetic events or plain setters and
// reading the outcome back through accessors such as drawn colours, knob and row rectangles,
// values and visibility. Every test builds its own widgets, and its steps run in sequence, so a
// later expectation often depends on the hover, press or value left by an earlier step. Callbacks
// count or record into local variables, which shows both that an action ran and that it did not
// run too often. The one-colour pixmaps made here let a single pixel tell which image a button
// picked.
QPixmap solid(const QColor& c, int size = 8) {
    QPixmap p(size, size);
    p.fill(c);
    return p;
}

// The three colours a button draws at one moment, kept together so that a whole look is compared
// in one call.
struct Colours {
    QColor title, background, border;
};

// A button with every colour of every state set.
void styleFully(ZQHoverButton& b) {
    // Hover and down borders repeat the background of their state. No disabled border is set, so a
    // disabled button is expected to keep the rest border (238, 238, 238).
    b.setTitleColor(QColor(51, 51, 51));
    b.setTitleHoverColor(Qt::white);
    b.setTitleDownColor(QColor(200, 200, 200));
    b.setTitleDisableColor(QColor(150, 150, 150));
    b.setBackgroundColor(QColor(252, 252, 252));
    b.setBackgroundHoverColor(QColor(69, 156, 236));
    b.setBackgroundDownColor(QColor(46, 137, 220));
    b.setBackgroundDisableColor(QColor(90, 90, 90));
    b.setBorderColor(QColor(238, 238, 238));
    b.setBorderHoverColor(QColor(69, 156, 236));
    b.setBorderDownColor(QColor(46, 137, 220));
}

Colours drawn(const ZQHoverButton& b) { return {b.drawnTitleColor(), b.drawnBackgroundColor(), b.drawnBorderColor()}; }

// Uses EXPECT rather than ASSERT so that all three parts are reported when a look is wrong. A
// failure points into this helper, so the text in what has to name the step that was being
// checked.
void expectColours(const Colours& actual, const Colours& expected, const char* what) {
    EXPECT_EQ(actual.title, expected.title) << what;
    EXPECT_EQ(actual.background, expected.background) << what;
    EXPECT_EQ(actual.border, expected.border) << what;
}

TEST(HoverButtonTest, MouseStatesGiveTheirColours) {
    ZQHoverButton button;
    styleFully(button);
    button.resize(80, 30);
    expectColours(drawn(button), {QColor(51, 51, 51), QColor(252, 252, 252), QColor(238, 238, 238)}, "rest");
    events::enter(&button);
    EXPECT_TRUE(button.isEnter());
    expectColours(drawn(button), {Qt::white, QColor(69, 156, 236), QColor(69, 156, 236)}, "hovered");
    events::press(&button, {10, 10});
    EXPECT_TRUE(button.isMouseDown());
    expectColours(drawn(button), {QColor(200, 200, 200), QColor(46, 137, 220), QColor(46, 137, 220)}, "pressed");
    events::release(&button, {10, 10});
    // The pointer has not left the button, so the release goes back to the hovered colours and not
    // to rest.
    expectColours(drawn(button), {Qt::white, QColor(69, 156, 236), QColor(69, 156, 236)}, "released inside");
    events::leave(&button);
    expectColours(drawn(button), {QColor(51, 51, 51), QColor(252, 252, 252), QColor(238, 238, 238)}, "left");
    button.setEnabled(false);
    expectColours(drawn(button), {QColor(150, 150, 150), QColor(90, 90, 90), QColor(238, 238, 238)}, "disabled");
}

// The button has to follow its effective enabled state, which Qt derives from the whole parent
// chain, and not only calls to its own setEnabled.
TEST(HoverButtonTest, LookFollowsTheEnabledStateOfItsParents) {
    QWidget window;
    QWidget panel(&window);
    auto* button = new ZQHoverButton(&panel);
    styleFully(*button);
    button->resize(80, 30);
    const Colours rest{QColor(51, 51, 51), QColor(252, 252, 252), QColor(238, 238, 238)};
    const Colours disabled{QColor(150, 150, 150), QColor(90, 90, 90), QColor(238, 238, 238)};
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });

    window.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    expectColours(drawn(*button), disabled, "grandparent disabled");
    // An enter that arrives while the button is disabled must not bring up the hover colours.
    events::enter(button);
    expectColours(drawn(*button), disabled, "entered while disabled");
    events::click(button, {10, 10});
    EXPECT_EQ(clicks, 0);

    window.setEnabled(true);
    // Undoes the earlier enter, so that the rest look and not the hovered one is expected after
    // enabling.
    events::leave(button);
    expectColours(drawn(*button), rest, "grandparent enabled again");
    events::click(button, {10, 10});
    EXPECT_EQ(clicks, 1);

    // Disabled by itself under an enabled parent, then the parent goes off and on: still disabled.
    button->setEnabled(false);
    // Qt remembers an explicit setEnabled(false) on a child, so enabling the parent again does not
    // enable the button. Only its own setEnabled(true) below does.
    panel.setEnabled(false);
    panel.setEnabled(true);
    expectColours(drawn(*button), disabled, "own disabled state outlives the parent's");
    button->setEnabled(true);
    expectColours(drawn(*button), rest, "enabled again");
}

// A state without a colour of its own borrows one. Down has no background, so it takes the hover
// blue; it has no title colour in down or hover, so it goes on to the rest black. Disabled skips
// hover and takes the rest gray directly.
TEST(HoverButtonTest, UnsetStateColoursFallBackToTheStateBefore) {
    ZQHoverButton button;
    button.setTitleColor(Qt::black);
    button.setBackgroundColor(Qt::gray);
    button.setBackgroundHoverColor(Qt::blue);
    const ZQHoverButton::Look down = button.lookForState(ZQHoverButton::MouseState::Down);
    EXPECT_EQ(down.background, QColor(Qt::blue)) << "pressed falls back to hovered";
    EXPECT_EQ(down.title, QColor(Qt::black)) << "then to rest";
    EXPECT_EQ(button.lookForState(ZQHoverButton::MouseState::Disabled).background, QColor(Qt::gray));

    // Images follow the same chain: no down image is set, so the green hover image is used before
    // the red rest image.
    button.setImage(solid(Qt::red));
    button.setHoverImage(solid(Qt::green));
    EXPECT_EQ(button.lookForState(ZQHoverButton::MouseState::Down).image.toImage().pixelColor(0, 0),
              QColor(Qt::green));
}

TEST(HoverButtonTest, ClickSendsTheActionOnlyWhileEnabledAndMayResetTheLook) {
    ZQHoverButton button;
    styleFully(button);
    button.resize(80, 30);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    events::enter(&button);
    events::click(&button, {10, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button.isEnter()) << "stays hovered without the reset";

    // With the reset on, the click itself ends the hover, although no leave event is sent: isEnter
    // turns false and the rest background returns.
    button.setResetStateAfterSendAction(true);
    events::click(&button, {10, 10});
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button.isEnter());
    EXPECT_EQ(button.drawnBackgroundColor(), QColor(252, 252, 252));

    // This call also disables the button, so the click that follows leaves the count at 2.
    button.setEnabledToAlpha(false);
    EXPECT_FALSE(button.enabledToAlpha());
    EXPECT_FALSE(button.isEnabled());
    events::click(&button, {10, 10});
    EXPECT_EQ(clicks, 2);
}

// The lock shows the hovered colour before any pointer event, and a full enter and leave does not
// take it away.
TEST(HoverButtonTest, HoverLockKeepsTheHoveredLook) {
    ZQHoverButton button;
    styleFully(button);
    button.setIsHoverStateLock(true);
    EXPECT_EQ(button.drawnBackgroundColor(), QColor(69, 156, 236));
    events::enter(&button);
    events::leave(&button);
    EXPECT_EQ(button.drawnBackgroundColor(), QColor(69, 156, 236));
}

// A click only emits the signal. The state stays 0 and the red image stays until the owner calls
// setState.
TEST(CheckHoverButtonTest, ClickLeavesTheStateToTheOwnerAndStateChoosesTheImage) {
    ZQCheckHoverButton check;
    check.resize(100, 20);
    check.setImage(solid(Qt::red));
    check.setCheckOnImage(solid(Qt::green));
    int clicks = 0;
    QObject::connect(&check, &QAbstractButton::clicked, [&] { ++clicks; });
    events::click(&check, {5, 5});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(check.state(), 0);
    EXPECT_EQ(check.currentImage().toImage().pixelColor(0, 0), QColor(Qt::red));
    // The state is stored as off or on: 5 reads back as 1 and selects the check image.
    check.setState(5);
    EXPECT_EQ(check.state(), 1);
    EXPECT_EQ(check.currentImage().toImage().pixelColor(0, 0), QColor(Qt::green));
}

TEST(HoverButton2Test, SelectedImageWinsInEveryState) {
    ZQHoverButton2 button;
    button.setImage(solid(Qt::red));
    button.setHoverImage(solid(Qt::blue));
    button.setSelectedImage(solid(Qt::green));
    events::enter(&button);
    EXPECT_EQ(button.currentImage().toImage().pixelColor(0, 0), QColor(Qt::blue));
    // The pointer is still over the button, so green replacing blue shows that selection outranks
    // hover.
    button.setSelected(true);
    EXPECT_EQ(button.currentImage().toImage().pixelColor(0, 0), QColor(Qt::green));
}

// Writes the tracking callbacks down in the order they arrive. The flag decides between "stop up"
// and "stop", so a test can tell whether tracking ended with the mouse button released.
struct RecordingSliderDelegate : ZQSliderCellDelegate {
    QList<QString> calls;
    void SliderCellStartTrackAt(ZQSliderCell*, QPointF) override { calls.append("start"); }
    void SliderCellStopTrackingAtInViewMouseIsUp(ZQSliderCell*, QPointF, QPointF, QWidget*, bool up) override {
        calls.append(up ? "stop up" : "stop");
    }
};

// The 112 pixel width leaves 6 at each end for the knob, so x = 6 is the minimum and x = 106 the
// maximum. For 2.9 in the range 0.2 to 6.0 the knob centre is 6 + 2.7 / 5.8 × 100, about 52.55.
TEST(SliderTest, ValuesMapOntoTheTrackAndAreClamped) {
    ZQSlider slider;
    slider.resize(112, 20);  // knob travel 100 points from x = 6
    slider.setMinValue(0.2);
    slider.setMaxValue(6.0);
    slider.setDoubleValue(6.2 - 3.3);
    EXPECT_NEAR(slider.knobCenter().x(), 6 + (2.9 - 0.2) / 5.8 * 100, 1e-9);
    EXPECT_NEAR(slider.valueForPoint({6, 10}), 0.2, 1e-9);
    EXPECT_NEAR(slider.valueForPoint({106, 10}), 6.0, 1e-9);
    // A point left of the track gives the minimum, not an extrapolated value below it.
    EXPECT_NEAR(slider.valueForPoint({-50, 10}), 0.2, 1e-9);
    slider.setDoubleValue(99);
    EXPECT_EQ(slider.doubleValue(), 6.0);
    // NaN compares false with every number, so an ordinary range check can let it through. The
    // slider has to turn it into a real value, here the minimum.
    slider.setDoubleValue(std::nan(""));
    EXPECT_EQ(slider.doubleValue(), 0.2);
}

// The press at x = 6 maps to 0, the value the slider already has, so no action runs. The drags to
// 56 and 106 give 0.5 and 1.0, and the release at 106 changes nothing more. That leaves two
// actions between one start and one stop.
TEST(SliderTest, DragCallsTheActionAndTellsTheDelegateStartAndEnd) {
    ZQSlider slider;
    slider.resize(112, 20);
    RecordingSliderDelegate delegate;
    slider.cell()->setDelegate(&delegate);
    QList<double> values;
    slider.setAction([&](ZQSlider* sender) { values.append(sender->doubleValue()); });
    events::press(&slider, {6, 10});
    events::drag(&slider, {56, 10});
    events::drag(&slider, {106, 10});
    events::release(&slider, {106, 10});
    EXPECT_EQ(delegate.calls, (QList<QString>{"start", "stop up"}));
    ASSERT_EQ(values.size(), 2) << "no action for a move that changes nothing";
    EXPECT_NEAR(values[0], 0.5, 1e-9);
    EXPECT_NEAR(values[1], 1.0, 1e-9);
    EXPECT_FALSE(slider.isTracking());
}

// A slider taller than it is wide is vertical. Widget y grows downwards, so the mapping is turned
// round: y = 106 gives 0 and y = 6 gives 1.
TEST(SliderTest, VerticalSliderHasItsMinimumAtTheBottom) {
    ZQSlider slider;
    slider.resize(20, 112);
    EXPECT_TRUE(slider.isVertical());
    EXPECT_NEAR(slider.valueForPoint({10, 106}), 0.0, 1e-9);
    EXPECT_NEAR(slider.valueForPoint({10, 6}), 1.0, 1e-9);
}

// Makes an item whose action counts choices, records the sender's tag, or does both. With neither
// pointer no action is set. The action keeps the raw pointers, so the variables must outlive the
// item's last choice, and an item that is not added to a menu has to be deleted by the caller.
ZQMenuItem* item(const QString& title, int* chosen = nullptr, QList<int>* tags = nullptr) {
    ZQMenuItem* it = ZQMenuItem::NewMenuItem();
    it->setTitle(title);
    if (chosen || tags)
        it->setAction([chosen, tags](ZQMenuItem* sender) {
            if (chosen) ++*chosen;
            if (tags) tags->append(sender->tag());
        });
    return it;
}

TEST(MenuTest, OnlyEnabledItemsAreChosenAndTheActionGetsTheItem) {
    QPointer<ZQMenu> menu = ZQMenu::NewMenu();
    // A choice closes the menu, and with this attribute on Qt would delete it then. The test still
    // reads its visibility afterwards, so it turns the attribute off and deletes the menu itself.
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    QList<int> tags;
    ZQMenuItem* copy = item("Copy", nullptr, &tags);
    copy->setTag(7);
    ZQMenuItem* paste = item("Paste", nullptr, &tags);
    paste->setEnabled(false);
    menu->addItem(copy);
    menu->addItem(ZQMenuSeparatorItem::SeparatorItem());
    menu->addItem(paste);
    menu->popMenuToMouseLocation({100, 100});
    ASSERT_TRUE(menu->isVisible());

    // Rows 1 and 2 exist but cannot be chosen, and row 9 is past the three items. A refused choice
    // must neither close the menu nor run an action, as the two checks after these confirm.
    EXPECT_FALSE(menu->canChoose(1)) << "separator";
    EXPECT_FALSE(menu->chooseItemAtIndex(2)) << "disabled";
    EXPECT_FALSE(menu->chooseItemAtIndex(9)) << "no such row";
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(tags.isEmpty());

    // A disabled row is never highlighted.
    events::hover(menu, menu->rowRect(2).center());
    EXPECT_EQ(menu->hoveredIndex(), -1);
    events::hover(menu, menu->rowRect(0).center());
    EXPECT_EQ(menu->hoveredIndex(), 0);
    // The release alone makes the choice; no press is sent first. The recorded 7 is the tag of the
    // item handed to the action.
    events::release(menu, menu->rowRect(0).center());
    EXPECT_EQ(tags, QList<int>{7});
    EXPECT_FALSE(menu->isVisible()) << "the menu closes on a choice";
    delete menu;
}

TEST(MenuTest, SubMenuOpensOnHoverAndAChoiceInItClosesBoth) {
    QPointer<ZQMenu> menu = ZQMenu::NewMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    int chosen = 0;
    ZQMenuItem* language = item("Language");
    // The QPointer becomes null when the sub-menu is destroyed, which lets the last check see that
    // deleting the outer menu took the sub-menu with it.
    QPointer<ZQMenu> sub = ZQMenu::NewMenu();
    sub->addItem(item("English", &chosen));
    language->setSubMenu(sub);
    language->setIndicatorEnable(true);
    menu->addItem(language);
    menu->popMenuToMouseLocation({50, 50});
    events::hover(menu, menu->rowRect(0).center());
    EXPECT_TRUE(sub->isVisible());
    EXPECT_FALSE(menu->chooseItemAtIndex(0)) << "an item with a sub-menu has no action of its own";
    EXPECT_TRUE(sub->chooseItemAtIndex(0));
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(menu->isVisible());
    delete menu;
    EXPECT_TRUE(sub.isNull()) << "the item owns its sub-menu";
}

// Separators take an index and a height of their own. Row 2 therefore starts one 30 pixel row and
// one separator below the top padding, and the full height is two paddings, three rows and one
// separator.
TEST(MenuTest, RowsFollowTheRowHeightAndSeparatorsAndTicksShowTheChoice) {
    ZQMenu menu;
    menu.setRowHeight(30);
    menu.addItem(item("One"));
    menu.addItem(ZQMenuSeparatorItem::SeparatorItem());
    ZQMenuItem* two = item("Two");
    two->setIsSelected(true);
    menu.addItem(two);
    ZQMenuItem* three = item("Three");
    // A control state of 1 shows the tick just as setIsSelected(true) does; an item with neither
    // shows none.
    three->setControlState(1);
    menu.addItem(three);
    EXPECT_EQ(menu.rowRect(0), QRect(0, ZQMenu::kVerticalPadding, menu.width(), 30));
    EXPECT_EQ(menu.rowRect(2).top(), ZQMenu::kVerticalPadding + 30 + ZQMenu::kSeparatorHeight);
    EXPECT_EQ(menu.sizeHint().height(), 2 * ZQMenu::kVerticalPadding + 3 * 30 + ZQMenu::kSeparatorHeight);
    EXPECT_EQ(menu.itemIndexAt(menu.rowRect(3).center()), 3);
    EXPECT_FALSE(menu.items()[0]->showsTick());
    EXPECT_TRUE(two->showsTick());
    EXPECT_TRUE(three->showsTick());
    EXPECT_EQ(menu.items().size(), 4);
}

TEST(MenuTest, TitleStartsAfterTheIconWithTheOffsetOrAtTheLabelX) {
    ZQMenu menu;
    ZQMenuItem* plain = item("Plain");
    ZQMenuItem* icon = item("Icon");
    icon->setIconImage(solid(Qt::red, 16));
    ZQMenuItem* placed = item("Placed");
    placed->setLabelX(50);
    // The offset affects only a title that follows an icon. The plain title stays at 10, and the
    // explicit label x of 50 is used as given.
    menu.setXOffsetBetweenIconTitle(-20);
    EXPECT_EQ(menu.titleX(plain), 10);
    EXPECT_EQ(menu.titleX(icon), 32);
    EXPECT_EQ(menu.titleX(placed), 50);
    // These items were never added to the menu, so the test deletes them itself.
    delete plain;
    delete icon;
    delete placed;
}

// The knob's share of the track is page / (range + page): 200 × 100 / 400 = 50. At the maximum
// value it starts at 200 − 50 = 150. Its x is 12 − 2 − 6 = 4, from the width, the right offset and
// the knob width.
TEST(ScrollerTest, KnobSizeAndPlaceFollowTheValue) {
    ZQScroller scroller(Qt::Vertical);
    scroller.resize(12, 200);
    scroller.setRange(0, 300);
    scroller.setPageStep(100);
    scroller.setKnobWidth(6);
    scroller.setBackRightOffset(2);
    EXPECT_EQ(scroller.knobRect(), QRectF(4, 0, 6, 50));
    scroller.setValue(300);
    EXPECT_EQ(scroller.knobRect(), QRectF(4, 150, 6, 50));
    // An empty range leaves nothing to scroll, so there is no knob.
    scroller.setRange(0, 0);
    EXPECT_TRUE(scroller.knobRect().isEmpty());
}

TEST(UrlTextViewTest, LinkPartOpensItsAddressThroughTheDesktopService) {
    core::DesktopServices::install(nullptr);
    ZQUrlTextView view;
    view.setText("Visit:https://www.zentavo.example/morvella/");
    view.replaceURLForString(QUrl("https://www.zentavo.example/morvella/"), "https://www.zentavo.example/morvella/");
    view.replaceURLForString(QUrl("file:///etc/passwd"), "Visit");  // not a web address: no link
    // The href holds the index of an accepted link, not its address. The file URL is turned down
    // and takes no index, so "1" never appears.
    EXPECT_TRUE(view.html().contains("href=\"0\""));
    EXPECT_FALSE(view.html().contains("href=\"1\""));
    view.openLink("0");
    // No link has index 5, so this call must open nothing; the list below holds one address only.
    view.openLink("5");
    auto* recording = dynamic_cast<core::RecordingDesktopServices*>(&core::DesktopServices::instance());
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->openedUrls, QList<QUrl>{QUrl("https://www.zentavo.example/morvella/")});
}

TEST(WindowTest, ChildWindowsFollowTheirParentAndTitleBarButtonsAct) {
    ZQWindow parent;
    parent.setGeometry(100, 100, 400, 300);
    parent.show();
    auto* child = new ZQMaskWindow;
    child->setGeometry(150, 150, 100, 100);
    // Makes the mask a Qt child of the parent while it stays a top-level window, so its position
    // remains in screen coordinates.
    ZQWindow::addChildWindow(&parent, child);
    EXPECT_EQ(child->parentWidget(), &parent);
    EXPECT_TRUE(child->isWindow());
    parent.move(130, 90);
    EXPECT_EQ(child->pos(), QPoint(180, 140));
    // The child moves by the parent's own shift: (+30, −10) took it from (150, 150) to (180, 140),
    // and (−30, +10) brings it back. A second follower would apply that shift twice and put it at
    // (120, 160).
    ZQWindow::addChildWindow(&parent, child);  // again: still one follower
    parent.move(100, 100);
    EXPECT_EQ(child->pos(), QPoint(150, 150));

    parent.setTitle("Project");
    EXPECT_EQ(parent.titleBar()->title(), "Project");
    parent.closeButton()->click();
    EXPECT_FALSE(parent.isVisible());
}

}  // namespace
