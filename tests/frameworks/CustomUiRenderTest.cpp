// Renders of the frameworks' controls on the offscreen platform, checked on a few pixels and saved as PNG
// artefacts for review.
#include "RenderArtifacts.h"
#include "WidgetEvents.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMaskWindow.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "frameworks/ZQCustomUI/ZQMenuSeparatorItem.h"
#include "frameworks/ZQCustomUI/ZQScroller.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "frameworks/ZQCustomUI/ZQSliderCell.h"
#include "frameworks/ZQCustomUI/ZQWindow.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"

#include <gtest/gtest.h>

namespace {

using renders::near;
using renders::pixel;

// Draws controls in chosen states, grabs them as images and compares single pixels with the
// colours that were set, within a small tolerance per channel. Sample points are picked to fall on
// one part of a control, such as a border, knob or bare background, so moving a part or changing a
// size means choosing new points. Two kinds of picture are used: a normal grab, and one of the
// widget's own drawing on a transparent ground where a check has to show that nothing was painted.
TEST(CustomUiRender, HoverButtonInEachState) {
    ZQHoverButton button;
    button.resize(90, 30);
    button.setTitle("OK");
    button.setTitleColor(Qt::white);
    button.setBackgroundColor(QColor(24, 119, 225));
    button.setBackgroundHoverColor(QColor(69, 156, 236));
    button.setBackgroundDownColor(QColor(46, 137, 220));
    button.setBackgroundDisableColor(QColor(120, 120, 120));
    button.setHasBorder(true);
    button.setBorderLineWith(2);
    button.setBorderColor(QColor(238, 238, 238));
    button.setBorderHoverColor(QColor(255, 200, 0));

    // One stage of the button's walk through its states. The step runs just before the picture is
    // taken, and the name goes into both the file name and the failure message.
    struct Shot {
        const char* name;
        std::function<void()> step;
        QColor background;
        QColor border;
    };
    // The stages build on each other and must stay in this order: down relies on the enter before
    // it, and disabled first releases and leaves. No down or disabled border is set, so down keeps
    // the hover border and disabled returns to the rest border.
    const Shot shots[] = {
        {"normal", [] {}, QColor(24, 119, 225), QColor(238, 238, 238)},
        {"hover", [&] { events::enter(&button); }, QColor(69, 156, 236), QColor(255, 200, 0)},
        {"down", [&] { events::press(&button, {5, 5}); }, QColor(46, 137, 220), QColor(255, 200, 0)},
        {"disabled",
         [&] {
             events::release(&button, {5, 5});
             events::leave(&button);
             button.setEnabled(false);
         },
         QColor(120, 120, 120), QColor(238, 238, 238)},
    };
    for (const Shot& shot : shots) {
        shot.step();
        const QImage image = renders::grab(&button);
        renders::save(image, QStringLiteral("hover_button_%1").arg(shot.name));
        // The point (8, 15) is inside the 2 pixel border but left of the centred title, and (45,
        // 0) is on the top border.
        EXPECT_TRUE(near(pixel(image, 8, 15), shot.background)) << shot.name;
        EXPECT_TRUE(near(pixel(image, 45, 0), shot.border)) << shot.name;
    }
}

TEST(CustomUiRender, CheckButtonShowsItsCheckImageWhenOn) {
    QPixmap off(14, 14), on(14, 14);
    off.fill(QColor(200, 0, 0));
    on.fill(QColor(0, 160, 0));
    ZQCheckHoverButton check_;
    auto* check = &check_;
    check->resize(120, 20);
    check->setTitle("Exit the program");
    check->setImage(off);
    check->setCheckOnImage(on);
    // Drawn without the window background, because the last check needs untouched pixels to stay
    // fully transparent.
    QImage image = renders::grabOwn(check);
    EXPECT_TRUE(near(pixel(image, 5, 10), QColor(200, 0, 0)));
    check->setState(1);
    image = renders::grabOwn(check);
    renders::save(image, "check_button_on");
    EXPECT_TRUE(near(pixel(image, 5, 10), QColor(0, 160, 0)));
    EXPECT_TRUE(near(pixel(image, 118, 2), QColor(0, 0, 0, 0))) << "nothing drawn beyond the title";
}

TEST(CustomUiRender, MenuWithOneRowHovered) {
    ZQMenu menu;
    menu.setRowHeight(30);
    menu.setRadius(4);
    menu.setBackgroundColor(Qt::white);
    // Both rows get the same hover colours, so the white of row 0 later shows that only the row
    // under the pointer uses them.
    for (const char* title : {"Copy", "Paste"}) {
        ZQMenuItem* it = ZQMenuItem::NewMenuItem();
        it->setTitle(title);
        it->setHoverBackgroundColor(QColor(24, 119, 225));
        it->setTitleHoverColor(Qt::white);
        menu.addItem(it);
    }
    ZQMenuSeparatorItem* separator = ZQMenuSeparatorItem::SeparatorItem();
    separator->setColor(QColor(225, 225, 225));
    separator->setLineWidth(1);
    menu.addItem(separator);
    ZQMenuItem* del = ZQMenuItem::NewMenuItem();
    del->setTitle("Delete");
    del->setIsSelected(true);
    menu.addItem(del);
    // The menu is never popped up here, so it has to be given its size by hand before row
    // rectangles are used for the hover and the samples.
    menu.resize(menu.sizeHint());
    events::hover(&menu, menu.rowRect(1).center());
    // Stops the test here if the hover failed, since the row colours below depend on it.
    ASSERT_EQ(menu.hoveredIndex(), 1);

    const QImage image = renders::grab(&menu);
    renders::save(image, "menu_row_hovered");
    const QRect hovered = menu.rowRect(1), rest = menu.rowRect(0), line = menu.rowRect(2);
    // Samples are taken 4 pixels from the right end, clear of the titles at the left.
    EXPECT_TRUE(near(pixel(image, hovered.right() - 4, hovered.center().y()), QColor(24, 119, 225)));
    EXPECT_TRUE(near(pixel(image, rest.right() - 4, rest.center().y()), Qt::white));
    EXPECT_TRUE(near(pixel(image, line.center().x(), line.top() + 4), QColor(225, 225, 225)));
    // The tick of the selected row is drawn in its title colour near x = 14.
    bool tick = false;
    const QRect ticked = menu.rowRect(3);
    // The tick is a thin shape, so a small area is searched instead of one exact pixel. On the
    // white menu a red channel below 128 can only come from something dark drawn there.
    for (int x = 9; x < 22; ++x)
        for (int y = ticked.top(); y < ticked.bottom(); ++y) tick |= pixel(image, x, y).red() < 128;
    EXPECT_TRUE(tick);
}

// At 0.5 the knob centre is 6 + 0.5 × 100 = 56. So x = 20 shows the colour of the part below the
// value, x = 90 that of the part above it, and x = 56 the knob itself.
TEST(CustomUiRender, SliderTrackColoursMeetAtTheKnob) {
    ZQSlider slider;
    slider.resize(112, 20);
    slider.cell()->setMinValueColor(QColor(131, 131, 130));
    slider.cell()->setMaxValueColor(QColor(51, 51, 51));
    slider.setDoubleValue(0.5);
    const QImage image = renders::grab(&slider);
    renders::save(image, "slider_half");
    EXPECT_TRUE(near(pixel(image, 20, 10), QColor(131, 131, 130)));
    EXPECT_TRUE(near(pixel(image, 90, 10), QColor(51, 51, 51)));
    EXPECT_TRUE(near(pixel(image, 56, 10), Qt::white)) << "knob in the middle";
}

TEST(CustomUiRender, ColorViewFillsAndBordersOrDrawsNothing) {
    ZQColorView view_;
    auto* view = &view_;
    view->resize(40, 30);
    QImage image = renders::grabOwn(view);
    // Before a colour is set the view must leave the transparent picture untouched; a normal grab
    // would hide this behind the window background.
    EXPECT_EQ(pixel(image, 20, 15).alpha(), 0) << "no colour: nothing";
    view->setColor(QColor(243, 247, 250));
    view->setBorderColor(QColor(95, 162, 226));
    view->setBorderLineWith(2);
    image = renders::grabOwn(view);
    renders::save(image, "color_view");
    EXPECT_TRUE(near(pixel(image, 20, 15), QColor(243, 247, 250)));
    EXPECT_TRUE(near(pixel(image, 0, 15), QColor(95, 162, 226)));
}

TEST(CustomUiRender, ColorViewRoundsOnlyTheChosenCorners) {
    ZQColorView view;
    view.resize(40, 30);
    view.setColor(QColor(246, 246, 246));
    view.setRadius(6);
    // Corner flags combined with | and, for each corner, whether it should come out round. A round
    // corner leaves its outermost pixel transparent and a square one fills it, so the checks
    // compare alpha == 0 with the flag.
    const struct {
        int corners;
        bool topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {{ZQColorView::AllCorners, true, true, true, true},
                 {ZQColorView::BottomLeft, false, false, true, false},
                 {ZQColorView::BottomLeft | ZQColorView::BottomRight, false, false, true, true}};
    for (const auto& c : cases) {
        // Adds the flag value to every failure in this pass, since all cases share the same check
        // lines.
        SCOPED_TRACE(c.corners);
        view.setRoundedCorners(c.corners);
        const QImage image = renders::grabOwn(&view);
        EXPECT_EQ(pixel(image, 0, 0).alpha() == 0, c.topLeft);
        EXPECT_EQ(pixel(image, 39, 0).alpha() == 0, c.topRight);
        EXPECT_EQ(pixel(image, 0, 29).alpha() == 0, c.bottomLeft);
        EXPECT_EQ(pixel(image, 39, 29).alpha() == 0, c.bottomRight);
        EXPECT_TRUE(near(pixel(image, 20, 15), QColor(246, 246, 246)));
        // Inside the corner's square, where a square corner and a round one overlap, always filled.
        for (const QPoint inner : {QPoint(3, 3), QPoint(36, 3), QPoint(3, 26), QPoint(36, 26)})
            EXPECT_TRUE(near(pixel(image, inner.x(), inner.y()), QColor(246, 246, 246)))
                << inner.x() << "," << inner.y();
    }
}

TEST(CustomUiRender, WindowWithTitleBarAndMaskOverIt) {
    ZQWindow window;
    window.resize(300, 200);
    window.setTitle("Untitled");
    window.titleBar()->setBgColor(QColor(31, 31, 31));
    window.contextView()->setBgColor(QColor(38, 38, 38));
    ZQMaskWindow mask;
    mask.resize(300, 200);
    mask.setMaskColor(QColor::fromRgbF(1, 1, 1, 0.6f));
    mask.setRadius(6);
    const QImage windowImage = renders::grab(&window);
    EXPECT_TRUE(near(pixel(windowImage, 5, 5), QColor(31, 31, 31)));
    EXPECT_TRUE(near(pixel(windowImage, 150, 120), QColor(38, 38, 38)));
    const QImage maskImage = renders::grab(&mask);
    // An opacity of 0.6 becomes an alpha of 0.6 × 255 = 153, and the colour itself stays white.
    EXPECT_TRUE(near(pixel(maskImage, 150, 100), QColor(255, 255, 255, 153)));
    EXPECT_EQ(pixel(maskImage, 0, 0).alpha(), 0) << "rounded corner";

    // The mask is painted over a copy of the window picture, as the screen would show the two. The
    // painter is ended before the copy is saved and read.
    QImage composed = windowImage;
    QPainter painter(&composed);
    painter.drawImage(0, 0, maskImage);
    painter.end();
    renders::save(composed, "window_under_mask");
    // 0.6 white over (38, 38, 38): 38 + 0.6 × (255 − 38) ≈ 168.
    EXPECT_TRUE(near(pixel(composed, 150, 120), QColor(168, 168, 168)));
}

TEST(CustomUiRender, ScrollerKnobOnItsBackground) {
    ZQScroller scroller(Qt::Vertical);
    scroller.resize(12, 200);
    scroller.setRange(0, 300);
    scroller.setPageStep(100);
    scroller.setBackgroundColor(QColor(24, 24, 24));
    scroller.setKnobColor(QColor(90, 90, 90));
    scroller.setBackWidth(0);
    const QImage image = renders::grab(&scroller);
    renders::save(image, "scroller");
    // The knob is 200 × 100 / 400 = 50 pixels high and starts at the top for value 0, so y = 25
    // lies on it and y = 150 on the background.
    EXPECT_TRUE(near(pixel(image, 7, 25), QColor(90, 90, 90)));
    EXPECT_TRUE(near(pixel(image, 7, 150), QColor(24, 24, 24)));
}

}  // namespace
