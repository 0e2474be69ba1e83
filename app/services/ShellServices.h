// ShellServices — what the application shell does for the other parts of the program: it titles and closes
// the main window, asks the application to end (through the quit decision, which may refuse), runs the quit
// decision's save step on its own, and hides the application. The project manager, the dialogs and the
// menus call it instead of reaching the application delegate. The shell installs its implementation at
// start-up; until then (and in tests) the installed service records every request and does nothing else.
// Main thread only.
//
//   ShellServices::instance().setMainWindowTitle(AppSettings::GetAppLang("untitled"));
#pragma once

#include "platform/core/Error.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class ShellServices {
  public:
    virtual ~ShellServices() = default;

    // The application's main window (parent of the save prompt and of choosers shown as sheets); null while
    // there is none.
    virtual QWidget* mainWindow() = 0;
    // The text in the main window's title bar.
    virtual void setMainWindowTitle(const QString& title) = 0;
    // Closes the main window; closing the last window asks the application to end.
    virtual void closeMainWindow() = 0;
    // Asks the application to end. The quit decision runs and may cancel (it may open the save prompt).
    virtual void requestTermination() = 0;
    // The quit decision's save step alone: the auto-save and the recovery marker, no prompt. The auto-save's
    // error, if it failed.
    virtual core::Error saveForTermination() = 0;
    // Hides the application (closing the main window while "KExitProgram" is off).
    virtual void hideApplication() = 0;

    // The service in use; never null.
    static ShellServices& instance();
    // Replaces the service; null restores a recording one.
    static void install(std::unique_ptr<ShellServices> service);
};

// Does nothing but keep what was asked, for tests and for the time before the shell is up.
class RecordingShellServices : public ShellServices {
  public:
    QWidget* mainWindow() override { return window; }
    void setMainWindowTitle(const QString& title) override;
    void closeMainWindow() override;
    void requestTermination() override;
    core::Error saveForTermination() override;
    void hideApplication() override;

    // Answered by mainWindow(); set by a test that shows windows.
    QPointer<QWidget> window;
    // What saveForTermination answers.
    core::Error saveResult;

    QStringList titles;
    int closeRequests = 0;
    int terminationRequests = 0;
    int saveRequests = 0;
    int hideRequests = 0;
    // Every request in order: "title:<text>", "close", "terminate", "save", "hide".
    QStringList requests;
};
