// On a real X display with no window manager, typed on the X keyboard (XTEST): when a window the main
// window opened goes (the Save As file chooser closed with Escape or its Cancel button, the save prompt
// closed), the main window has the keyboard again, so the next Ctrl+Q reaches it without a click.
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/project/AppSettings.h"
#include "app/shell/QtFileChooserService.h"
#include "app/shell/ZQMainWindow.h"

#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QTest>

// Named: the suite is built as one unit with the other desktop cases, which have helpers of these names.
namespace dialogfocus {

using shelltest::ShellFixture;

void xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(tool.waitForFinished(5000)) << "xdotool did not run";
    ASSERT_EQ(tool.exitCode(), 0);
}

// Keys on the X keyboard: they go to the window that has the X server's keyboard focus.
void xKey(const char* keys) {
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}));
}

// A real click of the X pointer (XTEST) on the widget's centre.
void xClickOn(QWidget* widget) {
    ASSERT_TRUE(widget);
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                     QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
}

// Whether the X server's keyboard focus comes to the window within a few seconds.
bool hasXFocus(QWidget* window) {
    return testsupport::waitUntil([window] {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        if (!tool.waitForFinished(5000)) return false;
        return tool.readAllStandardOutput().trimmed().toULongLong() == quint64(window->winId());
    });
}

QFileDialog* openChooser() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(top);
            dialog && dialog->isVisible() && dialog->objectName() == QtFileChooserService::kDialogObjectName)
            return dialog;
    }
    return nullptr;
}

class DialogFocusTest : public ShellFixture {};

TEST_F(DialogFocusTest, WhenItsDialogGoesTheMainWindowHasTheKeyboardAgain) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    FileChooserService::install(std::make_unique<QtFileChooserService>());
    AppSettings::setDefaultFrameRatio(0);
    makeDelegate().applicationDidFinishLaunching();
    QPointer<ZQMainWindow> window = delegate->window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(hasXFocus(window));

    enum class Close { Escape, CancelButton };
    for (const Close close : {Close::Escape, Close::CancelButton}) {
        SCOPED_TRACE(close == Close::Escape ? "Escape" : "the Cancel button");
        // Save As from the keyboard; the chooser takes the keyboard.
        ASSERT_NO_FATAL_FAILURE(xKey("ctrl+shift+s"));
        ASSERT_TRUE(testsupport::waitUntil([] { return openChooser() != nullptr; }))
            << "Save As shows the chooser";
        QFileDialog* chooser = openChooser();
        ASSERT_TRUE(hasXFocus(chooser)) << "the chooser has the X keyboard";
        if (close == Close::Escape) {
            ASSERT_NO_FATAL_FAILURE(xKey("Escape"));
        } else {
            QAbstractButton* cancel = nullptr;
            for (QAbstractButton* button : chooser->findChildren<QAbstractButton*>()) {
                if (button->isVisible() && button->text().contains(QStringLiteral("Cancel"))) cancel = button;
            }
            ASSERT_NO_FATAL_FAILURE(xClickOn(cancel));
        }
        ASSERT_TRUE(testsupport::waitUntil([] { return openChooser() == nullptr; })) << "the chooser closed";
        ASSERT_TRUE(hasXFocus(window)) << "the main window has the keyboard again";

        // Ctrl+Q on the X keyboard reaches the main window: the quit asks.
        ASSERT_NO_FATAL_FAILURE(xKey("ctrl+q"));
        ASSERT_TRUE(testsupport::waitUntil([] { return savePrompt() != nullptr; }))
            << "Ctrl+Q reached the window";
        ZQWorkChangeSaveWindow* prompt = savePrompt();
        ASSERT_TRUE(hasXFocus(prompt));
        // The prompt's Cancel gives the keyboard back as well.
        ASSERT_NO_FATAL_FAILURE(xClickOn(prompt->cancelBtn()));
        ASSERT_TRUE(testsupport::waitUntil([] { return savePrompt() == nullptr; }));
        ASSERT_TRUE(hasXFocus(window)) << "the main window has the keyboard again after the prompt";
        EXPECT_TRUE(exits.isEmpty());
    }
}

}  // namespace dialogfocus
