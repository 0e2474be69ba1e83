// The start window and the main window of a new project at 1280 x 800, drawn under a display with the
// engine's OpenGL service started as the program starts it and the template libraries in their places; a
// few pixels checked (the title bar, the side bar, the black preview) and both pictures saved for review
// in <build>/renders.
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/controls/ZQSideBar.h"
#include "app/project/AppSettings.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/ZQMainSelectWindow.h"
#include "app/shell/ZQMainWindow.h"
#include "app/shell/ZQPanelSlot.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"

#include <QDir>
#include <QImage>

namespace {

using shelltest::ShellFixture;

QImage render(QWidget* window, const QString& name) {
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(testsupport::renderDir());
    EXPECT_TRUE(image.save(testsupport::renderDir() + QStringLiteral("/%1.png").arg(name)));
    return image;
}

QColor at(const QImage& image, QWidget* window, QWidget* view, QPoint inView) {
    return image.pixelColor(view->mapTo(window, inView));
}

TEST_F(ShellFixture, StartWindowAndTheMainWindowOfANewProjectRender) {
    ShellHooks::reset();  // the real OpenGL start
    ShellPanels::reset();  // the real panels of the build, the preview on the engine's player among them
    ShellHooks::current().exit = [this](int code) { exits << code; };
    AppSettings::setDefaultFrameRatio(-1);
    AppDelegate& app = makeDelegate();
    app.applicationDidFinishLaunching();
    ZQMainSelectWindow* start = app.mainSelectWindow();
    ASSERT_TRUE(start);
    advance(0.3);
    const QImage startImage = render(start, QStringLiteral("start_window"));
    EXPECT_EQ(startImage.size(), QSize(ZQMainSelectWindow::kWidth, ZQMainSelectWindow::kHeight));

    start->onSelectedAction(1);
    ZQMainWindow* window = app.window();
    ASSERT_TRUE(window);
    window->resize(1280, 800);
    advance(0.3);  // the engine starts 0.2 s after the window shows
    EXPECT_TRUE(window->openGLStarted());
    drain();
    const QImage image = render(window, QStringLiteral("main_window"));
    ASSERT_EQ(image.size(), QSize(1280, 800));

    const QColor titleBar =
        at(image, window, window->titleBar(), QPoint(40, window->titleBar()->height() / 2));
    EXPECT_EQ(titleBar, QColor(46, 46, 47));
    ZQSideBar* side = window->sideBar();
    const QColor sideBar = at(image, window, side, QPoint(side->width() / 2, side->height() - 4));
    EXPECT_EQ(sideBar, QColor(15, 15, 15));
    QWidget* preview = window->preView();
    const QColor previewCentre = at(image, window, preview, preview->rect().center());
    EXPECT_EQ(previewCentre, QColor(0, 0, 0));
    EXPECT_GE(preview->width(), 400);
    EXPECT_GE(window->trackBackgoundView()->height(), 200);

    // As the program ends: the windows (with the preview's player) go, then the engine stops.
    closeAllWindows();
    app.applicationWillTerminate();
}

}  // namespace
