// AppDelegate — the application's delegate: it chooses the first window (the start window or the main
// window), takes the ".ve" documents handed over (the command line, the single-instance channel), decides
// every request to quit (the quit decision), hides the application into the tray (whose menu also offers the
// recent projects), and ends the exports still under way and the engine's OpenGL service when the
// application ends. A quit that nobody can be asked about (a signal, a session ending without interaction)
// and that cannot write a titled project into its own file keeps the work in the auto-save file for the
// next launch's recovery offer. It is also the ShellServices the rest of the program calls.
// It holds no project state: the project is ZQTrackManager. One instance for the process (made by main,
// or by a test); main thread only.
//
//   AppDelegate delegate;
//   delegate.installServices();
//   delegate.applicationOpenUrls(documents);   // before launching has finished
//   delegate.applicationDidFinishLaunching();
#pragma once

#include "app/services/ShellServices.h"
#include "app/shell/DamagedLibraryNotice.h"
#include "app/shell/ZQMainSelectWindow.h"
#include "app/shell/ZQMainWindow.h"
#include "platform/core/Error.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <chrono>
#include <functional>

class QAction;
class QMenu;
class QSessionManager;

// Who asks the application to end. Only a person can be asked; a signal or a session that ends without
// interaction cannot wait for an answer.
enum class TerminationSource {
    Window,          // the main window's close, the start window's close, the save prompt
    Menu,            // the tray's quit
    SessionManager,  // the session ends and allows interaction
    SessionEnd,      // the session ends and allows no interaction
    Signal,          // SIGTERM, SIGHUP
};

class AppDelegate : public QObject {
    Q_OBJECT
  public:
    static constexpr double kLaunchFollowUpDelay = 0.2;
    static constexpr double kDocumentPromptDelay = 0.3;
    static constexpr double kRecoveryChoiceDelay = 0.7;
    static constexpr double kDocumentOpenDelay = 1.0;
    static constexpr double kDocumentSettleDelay = 2.0;
    // How long the end waits for running exports to stop. It removes their files either way; when one has
    // not stopped, the process ends at once without its teardown (applicationWillTerminate).
    static constexpr std::chrono::milliseconds kExportEndLimit{5000};

    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The delegate of the process; null when none lives.
    static AppDelegate* shared();

    // Installs this delegate's ShellServices (uninstalled again when the delegate goes).
    void installServices();

    void applicationDidFinishLaunching();
    // The documents handed over; only the first path is used.
    void applicationOpenUrls(const QStringList& paths);
    // The quit decision: true to end now, false to cancel.
    bool applicationShouldTerminate(TerminationSource source);
    void applicationWillTerminate();
    // A project chosen in a file chooser ("Open project…" in the start window once the main window shows,
    // or the main window's Ctrl+O): an earlier run's work not yet offered (or whose offer waited for that
    // chooser to close) is offered first, and the project opens once the offer is answered, as a document
    // handed over does (an error of its open then shows over a window that takes the answer); otherwise
    // it opens at once, through the save prompt when the project on the screen has work to lose.
    void openChosenProject(const QString& path);
    // The recent project at that index of the list.
    void openSubFile(int tag);
    // A new menu of the recent projects, oldest first, each titled by its file name without extension and
    // opening through openSubFile; empty when there are none. The caller owns it.
    QMenu* applicationDockMenu();

    // A termination request: the quit decision, then the end when it allows.
    void requestTermination(TerminationSource source);
    // The quit decision's save step alone: the auto-save and the recovery marker; the auto-save's error.
    core::Error saveForTermination();
    // The session manager's request to save before the session ends.
    void commitData(QSessionManager& manager);

    // Hides the windows into the tray when there is one, else minimises the main window.
    void hideApplication();
    // Shows the main window again, or the start window (the tray's first item, a second launch), with a
    // window it opened that is up (its file chooser, a prompt) above it with the keyboard.
    void showApplication();

    ZQMainWindow* window() const { return window_; }
    ZQMainSelectWindow* mainSelectWindow() const { return mainSelectWindow_; }
    // The main window, else the start window.
    QWidget* frontWindow() const;
    // A document handed over (or a project chosen in the start window) waits for the answer to the
    // recovery offer.
    bool recoveryFile() const { return !documentAfterOffer_.isEmpty(); }
    bool hasTerminated() const { return terminated_; }
    QSystemTrayIcon* trayIcon() const { return tray_; }

  private:
    void presentMainWindow();
    void handleDocument(const QString& path);
    // When an earlier run's work waits for its offer (shown now, or already up), `path` opens once the
    // offer is answered (openAfterRecoveryOffer) and this answers true; otherwise false.
    bool offerBeforeOpening(const QString& path);
    // Opens `path` once the recovery offer on the screen is answered: at once after a refusal (through the
    // save prompt with unsaved changes), through the save prompt after a recovery.
    void openAfterRecoveryOffer(const QString& path);
    // After the project's own file could not be written and nobody can be asked: the work goes to the
    // auto-save file, which the next launch offers for recovery, or beside it when it holds an earlier
    // run's work.
    void keepForRecovery();
    // The prompt for a quit that needs an answer; `error` (when set) says why the auto-save failed.
    void promptBeforeQuit(const core::Error& error);
    void terminate();
    void ensureTray();
    // The tray menu's recent projects, made again each time it opens (the list changes while it is hidden).
    void refreshTrayRecentProjects(QMenu* menu);
    // One entry per recent project, owned by `owner`; `before` runs ahead of the open.
    QList<QAction*> recentProjectActions(QObject* owner, const std::function<void()>& before);

    QPointer<ZQMainWindow> window_;
    QPointer<ZQMainSelectWindow> mainSelectWindow_;
    QString documentAfterOffer_;
    bool launched_ = false;
    bool terminated_ = false;
    QString pendingDocument_;
    QPointer<QSystemTrayIcon> tray_;
    DamagedLibraryNotice damagedLibraryNotice_;  // tells the user of a damaged media library, once
};

// The delegate as the program's ShellServices.
class AppShellServices : public ShellServices {
  public:
    explicit AppShellServices(AppDelegate* delegate) : delegate_(delegate) {}
    QWidget* mainWindow() override;
    void setMainWindowTitle(const QString& title) override;
    void closeMainWindow() override;
    void requestTermination() override;
    core::Error saveForTermination() override;
    void hideApplication() override;

  private:
    QPointer<AppDelegate> delegate_;
};
