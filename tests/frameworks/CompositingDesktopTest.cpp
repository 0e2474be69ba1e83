// The see-through windows on a real X display (Xvfb, which composites nothing): the answer to "does the
// screen composite?" follows the owner of the `_NET_WM_CM_S<n>` selection, and without a compositor the
// veil is a thin frame that leaves the covered window visible but unclickable, and a pop-up menu paints
// every pixel of its window. What the screen shows is read back from the X server, not from Qt's own
// drawing. With the answer pinned to "composites", the veil and the menu are see-through again.
#include "RenderArtifacts.h"

#include "frameworks/ZQCustomUI/ScreenCompositing.h"
#include "frameworks/ZQCustomUI/ZQMaskWindow.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

const QColor kWindowColour(30, 90, 200);

// Runs the event loop until the condition holds or two seconds pass.
bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 2000) QTest::qWait(10);
    return condition();
}

// What the X server shows in the rectangle (screen coordinates).
QImage screenPixels(const QRect& area) {
    QCoreApplication::processEvents();
    QTest::qWait(50);  // the server has drawn what Qt flushed
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A plain window of one colour with a button in its middle: the window a veil covers.
struct CoveredWindow {
    CoveredWindow() {
        window.setAttribute(Qt::WA_StyledBackground);
        window.setStyleSheet(QStringLiteral("background: rgb(30, 90, 200);"));
        window.setGeometry(100, 100, 420, 300);
        button = new QPushButton(QStringLiteral("Press"), &window);
        button->setGeometry(160, 130, 100, 40);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    QPushButton* button = nullptr;
    int clicks = 0;
};

// A veil over the window, as a dialog puts it there.
QPointer<ZQMaskWindow> veil(QWidget* covered) {
    QPointer<ZQMaskWindow> mask = ZQMaskWindow::LoadFromNib();
    mask->setParent(covered, mask->windowFlags());
    mask->setMaskColor(QColor::fromRgbF(1.0, 1.0, 1.0, 0.6));
    mask->setRadius(6.0);
    mask->setGeometry(covered->frameGeometry());
    mask->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(mask));
    return mask;
}

// A real click of the X pointer (through the XTEST extension), as a user's.
void xClick(QPoint screenPoint) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(screenPoint.x()),
                QString::number(screenPoint.y()), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(tool.waitForFinished(5000)) << "xdotool did not run";
    ASSERT_EQ(tool.exitCode(), 0);
    QTest::qWait(150);  // the events arrive
}

ZQMenu* threeItemMenu() {
    ZQMenu* menu = ZQMenu::NewMenu();
    menu->setRowHeight(30);
    menu->setRadius(8);
    menu->setBackgroundColor(Qt::white);
    for (const char* title : {"Import files", "Import folder", "Scan"}) {
        ZQMenuItem* item = ZQMenuItem::NewMenuItem();
        item->setTitle(QString::fromLatin1(title));
        item->setTitleColor(QColor(51, 51, 51));
        menu->addItem(item);
    }
    return menu;
}

class CompositingDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these cases need an X display";
        ScreenCompositing::setOverride(std::nullopt);
    }
    void TearDown() override { ScreenCompositing::setOverride(std::nullopt); }
};

// Another X client that claims the compositing manager's selection of the screen, as a compositor does.
class SelectionClaim {
  public:
    SelectionClaim() {
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_)) return;
        xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&roots);
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, roots.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(name.size()), name.constData()), nullptr);
        if (!atom) return;
        xcb_set_selection_owner(connection_, window_, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        sync();
        claimed_ = true;
    }
    ~SelectionClaim() { release(); }
    bool claimed() const { return claimed_; }
    // Ends the claim as a compositor that quits does: its window goes, and the selection with it.
    void release() {
        if (!connection_) return;
        if (window_) xcb_destroy_window(connection_, window_);
        sync();
        xcb_disconnect(connection_);
        connection_ = nullptr;
    }

  private:
    void sync() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    bool claimed_ = false;
};

TEST_F(CompositingDesktop, TheAnswerFollowsTheOwnerOfTheCompositingSelection) {
    EXPECT_FALSE(ScreenCompositing::windowSystemComposites()) << "Xvfb runs no compositing manager";
    EXPECT_FALSE(ScreenCompositing::composites());
    {
        SelectionClaim compositor;
        ASSERT_TRUE(compositor.claimed());
        EXPECT_TRUE(ScreenCompositing::windowSystemComposites());
        EXPECT_TRUE(ScreenCompositing::composites());
        ScreenCompositing::setOverride(false);
        EXPECT_FALSE(ScreenCompositing::composites()) << "an override wins";
        ScreenCompositing::setOverride(std::nullopt);
        compositor.release();
        EXPECT_FALSE(ScreenCompositing::windowSystemComposites()) << "the compositor quit";
    }
    ScreenCompositing::setOverride(true);
    EXPECT_TRUE(ScreenCompositing::composites());
    EXPECT_FALSE(ScreenCompositing::windowSystemComposites());
}

TEST_F(CompositingDesktop, WithoutACompositorTheVeilIsAFrameOverAVisibleButUnclickableWindow) {
    CoveredWindow covered;
    const QRect area = covered.window.frameGeometry();
    const QImage before = screenPixels(area);
    ASSERT_TRUE(near(before.pixelColor(60, 60), kWindowColour));

    QPointer<ZQMaskWindow> mask = veil(&covered.window);
    EXPECT_TRUE(mask->isFrameOnly());
    EXPECT_FALSE(mask->testAttribute(Qt::WA_TranslucentBackground));
    const QImage shown = screenPixels(area);
    renders::save(shown, QStringLiteral("veil_without_compositor"));
    // The window shows through the frame as it was; the frame itself is the veil's colour, opaque.
    for (QPoint inside :
         {QPoint(60, 60), QPoint(area.width() / 2, 40), QPoint(area.width() - 20, area.height() - 20)})
        EXPECT_TRUE(near(shown.pixelColor(inside), before.pixelColor(inside)))
            << inside.x() << "," << inside.y() << " " << shown.pixelColor(inside).name().toStdString();
    EXPECT_TRUE(near(shown.pixelColor(1, area.height() / 2), Qt::white));
    EXPECT_TRUE(near(shown.pixelColor(area.width() / 2, area.height() - 2), Qt::white));

    // A real click on the covered window's button does nothing while the veil is up...
    const QPoint buttonCentre = covered.button->mapToGlobal(covered.button->rect().center());
    xClick(buttonCentre);
    EXPECT_EQ(covered.clicks, 0);
    // ...and works again once it is gone.
    mask->close();
    ASSERT_TRUE(waitFor([&] { return mask.isNull(); }));
    xClick(buttonCentre);
    EXPECT_EQ(covered.clicks, 1);
}

TEST_F(CompositingDesktop, WithoutACompositorAPoppedUpMenuShowsEveryPixelOnScreen) {
    CoveredWindow under;
    QPointer<ZQMenu> menu = threeItemMenu();
    menu->popMenuToMouseLocation(under.window.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_TRUE(menu->drawsOpaque());
    const QRect area = menu->frameGeometry();
    const QImage shown = screenPixels(area);
    renders::save(shown, QStringLiteral("menu_without_compositor"));

    // The menu's white inside its frame, its rounded-off corners included, and each title's dark text.
    int white = 0;
    for (int y = 2; y < area.height() - 2; ++y)
        for (int x = 2; x < area.width() - 2; ++x) white += near(shown.pixelColor(x, y), Qt::white);
    EXPECT_GT(white, (area.width() - 4) * (area.height() - 4) * 3 / 4);
    for (QPoint corner : {QPoint(1, 1), QPoint(area.width() - 2, 1), QPoint(1, area.height() - 2),
                          QPoint(area.width() - 2, area.height() - 2)})
        EXPECT_TRUE(near(shown.pixelColor(corner), Qt::white))  // not the black of unblended see-through
            << corner.x() << "," << corner.y() << " " << shown.pixelColor(corner).name().toStdString();
    for (int row = 0; row < 3; ++row) {
        const QRect rowArea = menu->rowRect(row);
        int dark = 0;
        for (int y = rowArea.top(); y < rowArea.bottom(); ++y)
            for (int x = 0; x < rowArea.width(); ++x) dark += qGray(shown.pixel(x, y)) < 128;
        EXPECT_GT(dark, 10) << "row " << row << " shows its title";
    }
    menu->close();
}

TEST_F(CompositingDesktop, WithACompositorTheVeilAndTheMenuAreSeeThrough) {
    ScreenCompositing::setOverride(true);
    CoveredWindow covered;
    QPointer<ZQMaskWindow> mask = veil(&covered.window);
    EXPECT_FALSE(mask->isFrameOnly());
    EXPECT_TRUE(mask->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(mask->mask().isEmpty()) << "the sheet covers the whole window";
    const QImage sheet = renders::grabOwn(mask);
    const QColor middle = sheet.pixelColor(sheet.width() / 2, sheet.height() / 2);
    EXPECT_EQ(middle.alpha(), 153);
    EXPECT_EQ(sheet.pixelColor(0, 0).alpha(), 0) << "rounded corner";
    // The sheet takes the clicks itself.
    xClick(covered.button->mapToGlobal(covered.button->rect().center()));
    EXPECT_EQ(covered.clicks, 0);
    mask->close();

    QPointer<ZQMenu> menu = threeItemMenu();
    menu->popMenuToMouseLocation(covered.window.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_FALSE(menu->drawsOpaque());
    const QImage drawn = renders::grabOwn(menu);
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0) << "rounded corner";
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2).alpha(), 255);
    menu->close();
}

}  // namespace
