// Renders of the application's shared controls on the offscreen platform, checked on a few pixels and
// saved as PNG artefacts for review.
#include "TestSupport.h"
#include "app/controls/ZQBaseWindow.h"
#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQDrawImageView.h"
#include "app/controls/ZQEnabledButton.h"
#include "app/controls/ZQMenuTableCellView.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/controls/ZQSideBar.h"
#include "app/controls/ZQSideBarButtonCell.h"
#include "app/controls/ZQSideBarContentView.h"
#include "app/controls/ZQSplitView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"
#include "tests/frameworks/RenderArtifacts.h"
#include "tests/frameworks/WidgetEvents.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

using renders::near;
using renders::pixel;

// The tests give each control colours of their own choosing, draw it into a QImage, save that
// picture and compare single pixels at spots where one flat colour is expected. A lone widget is
// drawn with grab or grabOwn; a scene of several top-level windows goes through compose, which
// takes the parent's size and position and then the windows. Each test builds its own widgets, so
// the tests share only this dialog class and the square helper. The dialog has a dark title bar
// over a white body so that one pixel is enough to tell the two apart.
class WhiteDialog : public ZQBaseWindow {
    Q_OBJECT
public:
    WhiteDialog() {
        titleBar()->setBgColor(QColor(31, 31, 31));
        contextView()->setBgColor(Qt::white);
        contextView()->setBorderRadius(6);
    }
    // Makes a new dialog on each call; windowWithSupView gets the dialog it shows from this list.
    static QList<QObject*> instantiateNib() { return {new WhiteDialog}; }
};

// One flat colour, so any pixel inside the drawn icon tells which of two pictures was used,
// however it is scaled. The fill is needed because a new QPixmap has undefined contents.
QPixmap square(const QColor& c, int size) {
    QPixmap p(size, size);
    p.fill(c);
    return p;
}

TEST(ControlsRender, DialogOverItsWhiteVeil) {
    ZQWindow parent;
    // An origin other than (0, 0) makes screen and picture coordinates differ, so a position that
    // is not taken relative to the parent shows up in the checks below.
    parent.setGeometry(100, 100, 800, 500);
    parent.titleBar()->setBgColor(QColor(20, 20, 20));
    parent.contextView()->setBgColor(QColor(24, 24, 24));
    parent.show();
    QPointer<WhiteDialog> dialog = ZQBaseWindow::windowWithSupView<WhiteDialog>(
        parent.contextView(), QRectF(0, 0, 400, 200), QColor::fromRgbF(1, 1, 1, 0.6f));
    ASSERT_TRUE(dialog);
    // The windows are listed from back to front: the veil has to blend over the parent, and the
    // dialog has to cover the veil, for the expected pixels to come out.
    const QImage image = renders::compose(parent.size(), parent.pos(), {&parent, dialog->maskWindow(), dialog});
    renders::save(image, "dialog_over_veil");
    // Outside the dialog: grey 24 under 0.6 white = 24 + 0.6 × 231 ≈ 163.
    EXPECT_TRUE(near(pixel(image, 50, 400), QColor(163, 163, 163)));
    // The dialog is centred: its body white, its title bar at the top of its frame.
    EXPECT_EQ(dialog->geometry().topLeft() - parent.pos(), QPoint(200, 150));
    // The dialog starts at (800 − 400) / 2 = 200 and (500 − 200) / 2 = 150, so it covers x 200 to
    // 599 and y 150 to 349. This point lies 150 below its top, well inside the body; the next one
    // is 10 points in from its top left corner, in the title bar.
    EXPECT_TRUE(near(pixel(image, 400, 300), Qt::white));
    EXPECT_TRUE(near(pixel(image, 210, 160), QColor(31, 31, 31)));
    dialog->close();
}

TEST(ControlsRender, PopUpListWithOneRowHovered) {
    // The loader returns a bare pointer and this list gets no parent window, so the test has to
    // own it.
    std::unique_ptr<ZQMenuTableView> list(ZQWindow::loadForNib<ZQMenuTableView>());
    list->setTextList({"5", "15", "30", "45", "60"});
    // Five rows of 30 plus 5 points above and below make 160, so the whole list fits and no row is
    // cut off.
    list->setFrameDisplay(QRect(0, 0, 160, ZQMenuTableView::heightForRows(5)), true);
    // Sends the enter event directly, as no real pointer moves over the widget. Rows count from
    // zero, so this is "30", starting at 5 + 2 × 30 = 65.
    events::enter(list->cellAt(2));
    const QImage image = renders::grab(list.get());
    renders::save(image, "popup_list_row_hovered");
    // Rows start 5 points down; row 2 spans 65..95.
    EXPECT_TRUE(near(pixel(image, 150, 80), QColor(243, 247, 250)));
    // Heights 20 and 140 fall in row 0 (5 to 35) and row 4 (125 to 155), so both checks show that
    // the hover look stays in its own row. At x = 150 the samples are clear of the short texts on
    // the left.
    EXPECT_TRUE(near(pixel(image, 150, 20), Qt::white));
    EXPECT_TRUE(near(pixel(image, 150, 140), Qt::white));
    // The hovered row's text is drawn in (95, 162, 226): some pixel of it is clearly blue.
    bool blueText = false;
    // Searches an area instead of one pixel because the exact shape of the digits depends on the
    // font. The rows scanned stop a point short of the row's edges.
    for (int x = 8; x < 40; ++x)
        for (int y = 66; y < 94; ++y) {
            const QColor c = pixel(image, x, y);
            // The hover text colour has blue − red = 226 − 95 = 131, the hover fill only 250 − 243
            // = 7 and grey text 0. A limit of 60 therefore accepts partly covered edge pixels of
            // the text but never the fill.
            blueText |= c.blue() - c.red() > 60;
        }
    EXPECT_TRUE(blueText);
}

TEST(ControlsRender, ComboBoxOpen) {
    // Flat pictures at the arrow's own size of 14 × 14, in different colours, let one pixel show
    // which of the two the box is drawing.
    QPixmap arrow(14, 14), arrowHover(14, 14);
    arrow.fill(QColor(120, 120, 120));
    arrowHover.fill(QColor(95, 162, 226));
    ZQImageLibrary::registerImage("arrowList", arrow);
    ZQImageLibrary::registerImage("arrowListHover", arrowHover);

    ZQWindow window;
    window.setGeometry(0, 0, 400, 300);
    window.contextView()->setBgColor(Qt::white);
    auto* box = new ZQComboBox(window.contextView());
    box->setGeometry(40, 20, 200, 30);
    // The window given here becomes the parent of the pop-up list, which is a window of its own.
    box->setSuperWindow(&window);
    box->setArrowImageName("arrowList");
    box->setHoverArrowImageName("arrowListHover");
    box->setNormalBorderColor(QColor(220, 220, 220));
    box->setHoverBorderColor(QColor(95, 162, 226));
    box->setTitleColor(QColor(51, 51, 51));
    box->setTextList({"MP4", "MOV", "M4A"});
    box->setTitle("MP4");
    window.show();

    // Taken before the list opens, so the arrow check covers the resting look and the later one
    // proves a change.
    QImage closed = renders::grab(&window);
    // The box's geometry is relative to the context view, while the picture covers the whole
    // window, so the position has to be mapped first.
    const QPoint boxAt = box->mapTo(&window, QPoint(0, 0));
    // The arrow is 14 wide and ends 14 before the right edge, which puts its centre 14 + 7 = 21
    // from that edge; 15 is half the box's height.
    EXPECT_TRUE(near(pixel(closed, boxAt.x() + 200 - 21, boxAt.y() + 15), QColor(120, 120, 120)));

    box->popMenu();
    // The box has no list until it is first opened, so this guards the uses of the pointer below.
    ASSERT_TRUE(box->menuView());
    const QImage image = renders::compose(window.size(), window.pos(), {&window, box->menuView()});
    renders::save(image, "combo_box_open");
    EXPECT_TRUE(near(pixel(image, boxAt.x() + 200 - 21, boxAt.y() + 15), QColor(95, 162, 226))) << "hover arrow";
    EXPECT_TRUE(near(pixel(image, boxAt.x() + 100, boxAt.y()), QColor(95, 162, 226))) << "hover border";
    EXPECT_TRUE(near(pixel(image, boxAt.x() + 100, boxAt.y() + 12), QColor(243, 247, 250))) << "box fill";
    // The list lies right under the box, as wide as it, 100 points high for three entries.
    EXPECT_EQ(box->menuView()->geometry().topLeft() - window.pos(), boxAt + QPoint(0, 30));
    // With three entries the list is 3 × 30 + 10 = 100 high. An offset of 50 is the middle of row
    // 1, to the right of its text; 110 is already 10 points past the list's end.
    EXPECT_TRUE(near(pixel(image, boxAt.x() + 150, boxAt.y() + 30 + 50), Qt::white));
    EXPECT_TRUE(near(pixel(image, boxAt.x() + 150, boxAt.y() + 30 + 110), Qt::white)) << "the window below";
    box->menuView()->dismissWindow();
}

TEST(ControlsRender, SideBarSelectedAndUnselectedButtons) {
    ZQSideBar bar;
    bar.resize(90, 520);
    // The blue picture is passed first and the grey one second: the first is drawn while the
    // button is selected, the second while it is not.
    bar.addButtonWithTitle("Media", square(QColor(92, 159, 228), 30), square(QColor(140, 140, 140), 30));
    bar.addButtonWithTitle("Text", square(QColor(92, 159, 228), 30), square(QColor(140, 140, 140), 30));
    bar.selectButtonAtRow(0);
    const QImage image = renders::grab(&bar);
    renders::save(image, "side_bar");
    // Selected: lighter background and its main picture; unselected: dark and the alternate picture.
    EXPECT_TRUE(near(pixel(image, 10, 40), ZQSideBarButtonCell::kOnBackground));
    EXPECT_TRUE(near(pixel(image, 45, 14 + 15), QColor(92, 159, 228)));
    // Buttons follow each other at 78 points, so 40 + 78 = 118 is the same spot in the second
    // button as the one checked in the first.
    EXPECT_TRUE(near(pixel(image, 10, 118), ZQSideBarButtonCell::kOffBackground));
    EXPECT_TRUE(near(pixel(image, 45, 78 + 28), QColor(140, 140, 140)));
    // The selected button's outline is open towards the panel: dark on its left edge, none on its right.
    EXPECT_TRUE(near(pixel(image, 0, 40), QColor(15, 15, 15)));
    EXPECT_TRUE(near(pixel(image, 88, 40), ZQSideBarButtonCell::kOnBackground));
    // Below the column: the bar's background.
    EXPECT_TRUE(near(pixel(image, 45, 300), QColor(15, 15, 15)));
}

TEST(ControlsRender, SideBarContentViewFillAndThreeSidedBorder) {
    ZQSideBarContentView view_;
    auto* view = &view_;
    view->resize(100, 60);
    // Checked before any colour is set. The picture must start out transparent, so that alpha 0
    // means the view itself painted nothing.
    EXPECT_EQ(pixel(renders::grabOwn(view), 50, 30).alpha(), 0) << "no colour, no border: nothing";
    view->setColor(QColor(38, 38, 38));
    view->setBorderColor(QColor(200, 0, 0));
    view->setBorderLineWith(2);
    const QImage image = renders::grabOwn(view);
    renders::save(image, "side_bar_content_view");
    EXPECT_TRUE(near(pixel(image, 50, 30), QColor(38, 38, 38)));
    EXPECT_TRUE(near(pixel(image, 50, 0), QColor(200, 0, 0))) << "top";
    EXPECT_TRUE(near(pixel(image, 50, 59), QColor(200, 0, 0))) << "bottom";
    // The right-hand line is centred at 100 − 2 = 98 and 2 wide, so it fills columns 97 and 98.
    EXPECT_TRUE(near(pixel(image, 97, 30), QColor(200, 0, 0))) << "right, centred at W − w";
    EXPECT_TRUE(near(pixel(image, 0, 30), QColor(38, 38, 38))) << "no border on the left";
}

TEST(ControlsRender, DrawImageViewStretchesTheWholeImageOverItsColour) {
    // Two pixels are enough to show both the stretching and the blending. The right one is blue
    // with alpha 0, so blue would appear if the alpha were ignored.
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, QColor(0, 0, 255, 0));
    ZQDrawImageView view;
    view.resize(100, 40);
    view.setColor(QColor(0, 200, 0));
    view.setImage(picture);
    const QImage image = renders::grab(&view);
    renders::save(image, "draw_image_view");
    // Stretched to 100 points, the two source pixels have their centres at x = 25 and x = 75.
    // Sampling at 10 and 90 stays outside the stretch between them, where smooth scaling could mix
    // the colours.
    EXPECT_TRUE(near(pixel(image, 10, 20), Qt::red));
    EXPECT_TRUE(near(pixel(image, 90, 20), QColor(0, 200, 0))) << "see-through half shows the colour";
}

TEST(ControlsRender, EnabledButtonEnabledAndDisabled) {
    ZQEnabledButton button;
    button.resize(80, 30);
    button.setTitle("Video");
    button.setTitleColor(QColor(170, 170, 170));
    button.setTitleDisableColor(QColor(90, 90, 90));
    button.setBackgroundColor(QColor(51, 51, 51));
    button.setBackgroundDisableColor(QColor(30, 30, 30));
    button.setHasBorder(true);
    button.setBorderHoverColor(QColor(200, 0, 0));
    // No pointer enters the button in this test: being disabled is by itself enough for the border
    // to take the hover colour.
    button.setEnabled(false);
    QImage image = renders::grab(&button);
    renders::save(image, "enabled_button_disabled");
    EXPECT_TRUE(near(pixel(image, 5, 15), QColor(30, 30, 30)));
    EXPECT_TRUE(near(pixel(image, 40, 0), QColor(200, 0, 0)));
    // The same button is drawn again, which shows that both fill and border follow the current
    // state. The top edge now has the colour of the fill.
    button.setEnabled(true);
    image = renders::grab(&button);
    renders::save(image, "enabled_button_enabled");
    EXPECT_TRUE(near(pixel(image, 5, 15), QColor(51, 51, 51)));
    EXPECT_TRUE(near(pixel(image, 40, 0), QColor(51, 51, 51)));
}

TEST(ControlsRender, DisabledTabKeepsItsBorderUnderTheMouse) {
    QWidget strip;
    strip.resize(80, 30);
    // The button is never disabled itself. Qt passes the disabled state of a parent on to its
    // children, so disabling the strip is what switches its look.
    auto* button = new ZQEnabledButton(&strip);
    button->resize(80, 30);
    button->setTitle("Audio");
    button->setBackgroundColor(QColor(51, 51, 51));
    button->setBackgroundDisableColor(QColor(24, 24, 24));
    button->setTitleDisableColor(QColor(98, 164, 224));
    // With a transparent resting border, a fall back to it would show at the top edge as something
    // other than the hover colour.
    button->setBorderColor(Qt::transparent);
    button->setBorderHoverColor(QColor(98, 164, 224));
    button->setHasBorder(true);
    strip.setEnabled(false);  // the tab is the current one because its panel says so
    events::enter(button);
    const QImage image = renders::grab(button);
    renders::save(image, "enabled_button_disabled_under_mouse");
    EXPECT_TRUE(near(pixel(image, 5, 15), QColor(24, 24, 24)));
    EXPECT_TRUE(near(pixel(image, 40, 0), QColor(98, 164, 224))) << "the border stays in the hover colour";
}

TEST(ControlsRender, SplitViewDividerInItsColour) {
    QWidget host;
    // 150 + 1 + 150 = 301: the two panes and a divider of one point fill the width exactly, which
    // puts the divider in column 150.
    host.resize(301, 100);
    auto* view = new ZQSplitView(Qt::Horizontal, &host);
    view->setGeometry(0, 0, 301, 100);
    for (const QColor& c : {QColor(10, 10, 10), QColor(40, 40, 40)}) {
        auto* pane = new QWidget;
        // A plain child widget does not paint the window colour of its palette unless it is told
        // to; without this the pane colours would not show.
        pane->setAutoFillBackground(true);
        QPalette p = pane->palette();
        p.setColor(QPalette::Window, c);
        pane->setPalette(p);
        view->addWidget(pane);
    }
    // Set after both panes were added, since each size applies to the pane at the same position.
    view->setSizes({150, 150});
    view->setDeviderColor(QColor(200, 0, 0));
    host.show();
    const QImage image = renders::grab(&host);
    renders::save(image, "split_view");
    EXPECT_TRUE(near(pixel(image, 150, 50), QColor(200, 0, 0)));
    EXPECT_TRUE(near(pixel(image, 100, 50), QColor(10, 10, 10)));
    EXPECT_TRUE(near(pixel(image, 200, 50), QColor(40, 40, 40)));
}

}  // namespace

#include "ControlsRenderTest.moc"
