// The main window on a real X display that composites nothing (Xvfb), driven with the X pointer: the
// Import button's drop-down menu shows every pixel on screen, and the veil under the save prompt and under
// the export dialog leaves the main window visible (a thin frame) while it stays unclickable. With the
// screen answering "composites", the same windows are see-through again. The screen's pixels are read
// back as a screenshot tool reads them (xwd); pictures go to <build>/renders.
#include "tests/app_shell/ScreenReading.h"
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/dialogs/ZQAVExportWindow.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/project/AppSettings.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/ZQMainWindow.h"

#include "frameworks/ZQCustomUI/ScreenCompositing.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMaskWindow.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

using shelltest::ShellFixture;

bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// What the screen shows of the window's frame, as a screenshot of the whole screen shows it.
QImage onScreen(QWidget* window) {
    QCoreApplication::processEvents();
    QTest::qWait(80);
    const QImage shown = screenreading::screenAt(window->frameGeometry());
    EXPECT_FALSE(shown.isNull()) << "xwd reads the screen";
    return shown;
}

void xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(tool.waitForFinished(5000)) << "xdotool did not run";
    ASSERT_EQ(tool.exitCode(), 0);
    QTest::qWait(150);  // the events arrive
}

// A real click of the X pointer (XTEST), as a user's.
void xClick(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

// The pointer off every window, so that no control shows its hover look in a picture.
void xPointerAway() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    xdotool({QStringLiteral("mousemove"), QString::number(screen.right() - 2),
             QString::number(screen.bottom() - 2)});
}

ZQMaskWindow* openVeil() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* veil = qobject_cast<ZQMaskWindow*>(top); veil && veil->isVisible()) return veil;
    return nullptr;
}

template <class T>
T* openDialog() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<T*>(top); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

class DesktopCompositingTest : public ShellFixture, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these cases need an X display";
        composites = GetParam();
        // Xvfb answers "no" itself; "yes" is pinned.
        ScreenCompositing::setOverride(composites ? std::optional<bool>(true) : std::nullopt);
        ASSERT_EQ(ScreenCompositing::composites(), composites);
        AppSettings::setDefaultFrameRatio(0);
        AppSettings::setCloseWindowExitProgra(true);
        makeDelegate().applicationDidFinishLaunching();
        window = delegate->window();
        ASSERT_TRUE(window);
        window->setGeometry(20, 20, 1100, 760);  // wholly on the screen, where the pointer can reach it
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        advance(0.3);
        drain();
    }
    void TearDown() override {
        ScreenCompositing::setOverride(std::nullopt);
        ShellFixture::TearDown();
    }
    QString name(const char* what) const {
        return QStringLiteral("%1_%2").arg(QLatin1String(what), composites ? "composited" : "not_composited");
    }
    static void save(const QImage& image, const QString& name) {
        QDir().mkpath(testsupport::renderDir());
        EXPECT_TRUE(image.save(testsupport::renderDir() + QStringLiteral("/%1.png").arg(name)));
    }

    // The veil under the open dialog: a frame (no compositor) that leaves the main window's pixels as they
    // were outside the dialog, or a see-through sheet.
    void expectVeilOverTheWindow(const QImage& before, QWidget* dialog, const QString& picture) {
        ZQMaskWindow* veil = openVeil();
        ASSERT_TRUE(veil);
        EXPECT_EQ(veil->isFrameOnly(), !composites);
        EXPECT_EQ(veil->testAttribute(Qt::WA_TranslucentBackground), composites);
        if (composites)
            return;  // Xvfb cannot show blending: what the sheet draws is checked in the frameworks
        xPointerAway();
        const QImage shown = onScreen(window);
        save(shown, picture);
        // Before the dialog the screen showed the main window as it draws itself (not a black sheet).
        const QImage own = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int sampled = 0, drawn = 0;
        for (int y = 16; y < own.height() - 16; y += 23)
            for (int x = 16; x < own.width() - 16; x += 23) {
                ++sampled;
                drawn += near(before.pixelColor(x, y), own.pixelColor(x, y));
            }
        EXPECT_GE(drawn, sampled * 95 / 100)
            << "of the main window's pixels, " << drawn << " of " << sampled << " were on the screen";
        const QRect dialogArea(dialog->frameGeometry().topLeft() - window->frameGeometry().topLeft(),
                               dialog->frameGeometry().size());
        int compared = 0;
        for (int y = 8; y < shown.height() - 8; y += 23)
            for (int x = 8; x < shown.width() - 8; x += 23) {
                if (dialogArea.adjusted(-4, -4, 4, 4).contains(x, y)) continue;
                ++compared;
                EXPECT_TRUE(near(shown.pixelColor(x, y), before.pixelColor(x, y)))
                    << x << "," << y << " was " << before.pixelColor(x, y).name().toStdString() << ", is "
                    << shown.pixelColor(x, y).name().toStdString();
            }
        EXPECT_GT(compared, 500);
        // The frame along the edge is the veil's white.
        EXPECT_TRUE(near(shown.pixelColor(shown.width() / 2, shown.height() - 2), Qt::white));
    }

    bool composites = false;
    QPointer<ZQMainWindow> window;
};

TEST_P(DesktopCompositingTest, TheImportButtonsMenuShowsWholeOnScreen) {
    auto* importButton = window->findChild<ZQHoverButton*>(QStringLiteral("importButton"));
    ASSERT_TRUE(importButton && importButton->isVisible());
    xClick(importButton);
    auto* menu = qobject_cast<ZQMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << "the Import button pops its menu up";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(menu->drawsOpaque(), !composites);
    if (!composites) {
        const QImage shown = onScreen(menu);
        save(shown, name("import_menu"));
        int white = 0;
        for (int y = 2; y < shown.height() - 2; ++y)
            for (int x = 2; x < shown.width() - 2; ++x) white += near(shown.pixelColor(x, y), Qt::white);
        EXPECT_GT(white, (shown.width() - 4) * (shown.height() - 4) * 3 / 4)
            << "the menu's white is on screen";
        EXPECT_TRUE(near(shown.pixelColor(1, 1), Qt::white)) << "no unblended corner";
    }
    menu->close();
}

TEST_P(DesktopCompositingTest, TheSavePromptsVeilLeavesTheWindowVisibleButUnclickable) {
    xPointerAway();
    const QImage before = onScreen(window);
    manager().setProjectChange(true);
    xClick(window->closeButton());
    ZQWorkChangeSaveWindow* prompt = savePrompt();
    ASSERT_TRUE(prompt) << "closing a changed project asks to save";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt));
    expectVeilOverTheWindow(before, prompt, name("save_prompt"));
    // The More button under the veil does nothing.
    xClick(window->moreButton());
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_TRUE(prompt->isVisible());
    xClick(prompt->cancelBtn());
    drain();
}

TEST_P(DesktopCompositingTest, TheExportDialogsVeilLeavesTheWindowVisible) {
    xPointerAway();
    const QImage before = onScreen(window);
    window->mainMenu()->exportVideoItem()->trigger();
    ZQAVExportWindow* dialog = openDialog<ZQAVExportWindow>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    expectVeilOverTheWindow(before, dialog, name("export_dialog"));
    xClick(window->moreButton());
    EXPECT_FALSE(QApplication::activePopupWidget()) << "the window under the veil takes no click";
    xClick(dialog->cancelBtn());
    drain();
    EXPECT_FALSE(openVeil());
}

// The dialogs draw round corners on a see-through window. Without a compositor the corner pixels they leave
// see-through are cut out of the window's shape, so the screen shows the main window there (no dark
// specks), while the dialog's own pixels stay; with one the window keeps its whole shape and blends.
TEST_P(DesktopCompositingTest, DialogCornersShowTheWindowBehindThem) {
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
        std::function<void(QWidget*)> close;
    };
    const Case cases[] = {
        {"save_prompt_corners",
         [this]() -> QWidget* {
             manager().setProjectChange(true);
             xClick(window->closeButton());
             return savePrompt();
         },
         [](QWidget* dialog) { xClick(static_cast<ZQWorkChangeSaveWindow*>(dialog)->cancelBtn()); }},
        {"export_dialog_corners",
         [this]() -> QWidget* {
             window->mainMenu()->exportVideoItem()->trigger();
             return openDialog<ZQAVExportWindow>();
         },
         [](QWidget* dialog) { xClick(static_cast<ZQAVExportWindow*>(dialog)->cancelBtn()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xPointerAway();
        const QImage before = onScreen(window);
        QWidget* dialog = c.open();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        drain();
        if (composites) {
            EXPECT_TRUE(dialog->mask().isEmpty()) << "a compositor blends the corners itself";
        } else {
            // What the dialog's views leave see-through, read from its own drawing.
            QImage drawn(dialog->size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            dialog->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            drawn = drawn.convertToFormat(QImage::Format_ARGB32);
            xPointerAway();
            const QImage shown = onScreen(window);
            save(shown, name(c.name));
            const QPoint offset = dialog->frameGeometry().topLeft() - window->frameGeometry().topLeft();
            const int w = dialog->width(), h = dialog->height();
            int seeThrough = 0;
            for (const QPoint corner :
                 {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
                const QPoint at = corner + offset;
                if (qAlpha(drawn.pixel(corner)) == 0) {
                    ++seeThrough;
                    EXPECT_TRUE(near(shown.pixelColor(at), before.pixelColor(at)))
                        << "corner " << corner.x() << "," << corner.y() << " shows "
                        << shown.pixelColor(at).name().toStdString() << ", behind it is "
                        << before.pixelColor(at).name().toStdString();
                } else {
                    EXPECT_TRUE(near(shown.pixelColor(at), drawn.pixelColor(corner)))
                        << "an opaque corner stays the dialog's";
                }
            }
            EXPECT_GT(seeThrough, 0) << "the dialog draws round corners";
            // The body along the bottom edge, between the corners, is the dialog's own white.
            const QPoint bottom(w / 2, h - 2);
            EXPECT_TRUE(near(shown.pixelColor(bottom + offset), drawn.pixelColor(bottom)));
            EXPECT_TRUE(near(drawn.pixelColor(bottom), Qt::white));
        }
        c.close(dialog);
        drain();
        EXPECT_FALSE(openVeil());
    }
}

INSTANTIATE_TEST_SUITE_P(BothScreens, DesktopCompositingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Compositing" : "NotCompositing");
                         });

}  // namespace
