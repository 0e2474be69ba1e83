#include "app/shell/AppDelegate.h"

#include "app/controls/PlainToolTip.h"
#include "app/dialogs/ZQFileRecoveryWindow.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackManager.h"
#include "app/shell/MainWindowFocus.h"
#include "app/shell/RecoveryOffer.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/ShellProject.h"
#include "app/shell/ZQMainSelectWindow.h"
#include "app/shell/ZQMainWindow.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "frameworks/ZQCommonUtils/CommLog.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SystemLog.h"
#include "platform/media/ExportSession.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSessionManager>
#include <QSystemTrayIcon>

namespace {

AppDelegate* sharedDelegate = nullptr;

ZQTrackManager& project() {
    return ZQTrackManager::trackManager();
}

void centre(QWidget* window) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

}  // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
    sharedDelegate = this;
}

AppDelegate::~AppDelegate() {
    if (sharedDelegate == this) sharedDelegate = nullptr;
    // The services must not outlive the delegate they call.
    if (dynamic_cast<AppShellServices*>(&ShellServices::instance())) ShellServices::install(nullptr);
    delete tray_;
}

AppDelegate* AppDelegate::shared() {
    return sharedDelegate;
}

void AppDelegate::installServices() {
    ShellServices::install(std::make_unique<AppShellServices>(this));
}

QWidget* AppDelegate::frontWindow() const {
    if (window_) return window_;
    return mainSelectWindow_;
}

// ---- Launch ----

void AppDelegate::presentMainWindow() {
    window_ = ZQMainWindow::loadAndPresent();
}

void AppDelegate::applicationDidFinishLaunching() {
    launched_ = true;
    AppSettings::AppLanguage();  // the language tables, before the first window's texts
    const bool document = ZQAVEditTools::instance().openWorkType();
    bool mainFirst = document;
    if (!document) {
        const int ratio = AppSettings::defaultFrameRatio();
        if (ratio < 0) {
            mainSelectWindow_ = ZQWindow::loadForNib<ZQMainSelectWindow>();
            connect(mainSelectWindow_, &ZQMainSelectWindow::mainWindowLoaded, this,
                    [this](ZQMainWindow* window) { window_ = window; });
        } else {
            ZQAVDefaultSettings::SetEditFrameRatio(ratio);
            mainFirst = true;
        }
    }
    if (mainFirst) presentMainWindow();

    const QString appType = AppSettings::AppType();
    CommLog::I(appType);
    core::SystemLog::info(QStringLiteral("App Type:%1").arg(appType));

    if (mainSelectWindow_) {
        centre(mainSelectWindow_);
        mainSelectWindow_->makeKeyAndOrderFront();
    }
    core::MainQueue::after(kLaunchFollowUpDelay, [self = QPointer<AppDelegate>(this), mainFirst] {
        if (!self) return;
        // A window that came meanwhile (the notice of the opened document, the file chooser the start
        // window opened) stays above with the keyboard.
        if (mainFirst && self->window_) {
            MainWindowFocus::orderFront(self->window_);
            self->window_->initOpenGL();
        } else if (self->mainSelectWindow_ && !self->window_) {
            // Not a plain raise: the start window would take the keyboard from its chooser for a moment
            // (it passes it back, but keys typed then would reach no window).
            MainWindowFocus::orderFront(self->mainSelectWindow_);
        }
        if (!ZQAVEditTools::instance().openWorkType()) ShellHooks::current().checkSilent();
    });
    if (!pendingDocument_.isEmpty()) handleDocument(std::exchange(pendingDocument_, QString()));
}

// ---- Documents ----

void AppDelegate::applicationOpenUrls(const QStringList& paths) {
    if (paths.isEmpty()) return;
    ZQAVEditTools::instance().setOpenWorkType(true);
    if (!launched_) {
        pendingDocument_ = paths.first();
        return;
    }
    // A document arriving while the start window asks for a ratio is opened in the main window.
    if (!window_ && mainSelectWindow_) mainSelectWindow_->changeToEditWindow();
    handleDocument(paths.first());
}

bool AppDelegate::offerBeforeOpening(const QString& path) {
    // One recovery offer at a time: a project asked for while one is up (or while its answer is being
    // carried out) waits for it.
    if (RecoveryOffer::isPending()) {
        openAfterRecoveryOffer(path);
        return true;
    }
    // Only an earlier run's work is offered: a marker of this run's own auto-save names the project on the
    // screen, which the save prompt protects.
    if (RecoveryOffer::hasEarlierRunsWork()) {
        if (RecoveryOffer::present(ShellProject::dialogParentView(), kRecoveryChoiceDelay,
                                   [](ZQFileRecoveryWindow* prompt) { centre(prompt); })) {
            openAfterRecoveryOffer(path);
            return true;
        }
        core::SystemLog::warning(
            QStringLiteral("no window for the recovery offer: %1 opens without it").arg(path));
    }
    return false;
}

void AppDelegate::openChosenProject(const QString& path) {
    if (offerBeforeOpening(path)) return;
    ShellProject::openAsking(path);
}

void AppDelegate::handleDocument(const QString& path) {
    if (offerBeforeOpening(path)) return;
    // Unsaved changes, or a recovered project that so far lives only in the auto-save file (quitting
    // would ask about it too): the document replaces it only once asked.
    if (project().hasWorkToLose()) {
        core::MainQueue::after(kDocumentPromptDelay, [path] { ShellProject::askBeforeOpening(path); });
        return;
    }
    core::MainQueue::after(kDocumentOpenDelay, [path] {
        // A document that does not open leaves the project, and its unsaved-changes flag, as they were.
        if (!ShellProject::openNow(path)) return;
        core::MainQueue::after(kDocumentSettleDelay, [] { project().setProjectChange(false); });
    });
}

void AppDelegate::openAfterRecoveryOffer(const QString& path) {
    // The latest document handed over is the one opened; one step waits for the answer.
    const bool waiting = !documentAfterOffer_.isEmpty();
    documentAfterOffer_ = path;
    if (waiting) return;
    RecoveryOffer::whenSettled([self = QPointer<AppDelegate>(this)](RecoveryOffer::Outcome outcome) {
        if (!self) return;
        const QString document = std::exchange(self->documentAfterOffer_, QString());
        if (document.isEmpty()) return;
        if (outcome == RecoveryOffer::Outcome::Recovered) {
            // The recovered project exists only in the auto-save file: before the document replaces it, the
            // save prompt asks whether to keep it (save), drop it (do not save) or stay with it (cancel:
            // the document is not opened).
            core::MainQueue::after(kDocumentPromptDelay,
                                   [document] { ShellProject::askBeforeOpening(document); });
            return;
        }
        // Declined (or the offered file would not open): the document opens, after the save prompt when
        // there are unsaved changes.
        core::MainQueue::after(kRecoveryChoiceDelay, [document] { ShellProject::openAsking(document); });
    });
}

void AppDelegate::openSubFile(int tag) {
    const QStringList& list = project().filePathList();
    if (tag < 0 || tag >= list.size()) return;
    ShellProject::openAsking(list.at(tag));
}

QMenu* AppDelegate::applicationDockMenu() {
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("dockMenu"));
    menu->addActions(recentProjectActions(menu, {}));
    return menu;
}

QList<QAction*> AppDelegate::recentProjectActions(QObject* owner, const std::function<void()>& before) {
    QList<QAction*> items;
    const QStringList list = project().filePathList();
    for (int tag = 0; tag < list.size(); ++tag) {
        auto* item = new QAction(kit::StringExtension::fileName(list.at(tag)), owner);
        item->setObjectName(QStringLiteral("dockRecentProject%1").arg(tag));
        item->setData(tag);
        // The tag is read when chosen: the path is looked up in the list as it is then.
        connect(item, &QAction::triggered, this, [this, tag, before] {
            if (before) before();
            openSubFile(tag);
        });
        items.append(item);
    }
    return items;
}

// ---- Quit ----

bool AppDelegate::applicationShouldTerminate(TerminationSource source) {
    // "Do not save" holds for the one decision it was given for: a refused quit leaves later edits to the
    // auto-save, and a later quit decides afresh.
    struct ClearNotSave {
        ~ClearNotSave() { project().setNotSave(false); }
    } clearNotSave;
    const bool canAsk = source != TerminationSource::Signal && source != TerminationSource::SessionEnd;
    // An earlier run's work not yet recovered or declined (on offer, or not offered yet) refuses nothing:
    // the quit writes nothing over it and the marker stays, so the next launch asks again. Unsaved changes
    // that therefore have nowhere to go make the auto-save fail, as any failed write does.
    auto& manager = project();
    if (manager.canQuit() || manager.projectChange()) {
        const core::Error error = saveForTermination();
        if (error.isNull()) return true;
        if (canAsk) {
            // The work could not be written: staying is the only way not to lose it.
            promptBeforeQuit(error);
            return false;
        }
        core::SystemLog::error(
            QStringLiteral("the project could not be saved before the end: %1").arg(error.message));
        keepForRecovery();
        return true;
    }
    if (!canAsk) return true;  // nothing is unsaved
    promptBeforeQuit({});
    return false;
}

core::Error AppDelegate::saveForTermination() {
    auto& manager = project();
    if (!manager.canQuit() && !manager.projectChange()) return {};
    const bool writes = !manager.autoSaveTarget().isEmpty();
    if (core::Error error = manager.autoSaveFile(); !error.isNull()) return error;
    // The marker goes only when this run wrote the project with nothing left unsaved; a run that wrote
    // nothing (the start window closed, or a recovery offer still unanswered) keeps the offer for the next,
    // and so does one that wrote a project of its own while an earlier run's work waits for its offer.
    if (writes && !manager.projectChange()) manager.clearOwnRecoveryMarker();
    return {};
}

void AppDelegate::keepForRecovery() {
    const ZQTrackManager::RecoveryCopy copy = project().keepForRecovery();
    if (!copy.error.isNull()) {
        core::SystemLog::error(
            QStringLiteral("the project could not be kept for recovery either: %1").arg(copy.error.message));
        return;
    }
    if (copy.offered) {
        core::SystemLog::warning(
            QStringLiteral("the project is kept for recovery at the next start in %1").arg(copy.file));
        return;
    }
    core::SystemLog::warning(QStringLiteral("the project is kept in %1: the auto-save file holds an earlier "
                                            "run's work, which the next start offers")
                                 .arg(copy.file));
}

void AppDelegate::promptBeforeQuit(const core::Error& error) {
    // A question over a hidden window (the tray's quit) could be neither seen nor answered.
    showApplication();
    ZQWorkChangeSaveWindow* prompt = ShellProject::presentSavePrompt();
    if (!prompt) return;
    prompt->setOpenNewProject(false);
    if (!error.isNull()) {
        prompt->errorLabel()->setText(ZQProjectFile::userMessage(error));
        prompt->errorLabel()->setToolTip(PlainToolTip::of(error.message));
        prompt->errorLabel()->show();
    }
}

void AppDelegate::requestTermination(TerminationSource source) {
    if (terminated_) return;
    if (applicationShouldTerminate(source)) terminate();
}

void AppDelegate::terminate() {
    terminated_ = true;
    // A program that lingers after its window went says in its log whether the end had begun.
    core::SystemLog::info(QStringLiteral("the quit is decided: the application ends"));
    applicationWillTerminate();
    ShellHooks::current().exit(0);
}

void AppDelegate::applicationWillTerminate() {
    // An export still under way cannot finish: each one is cancelled and given kExportEndLimit to stop,
    // before the effects engine its pictures may need goes, and its unfinished file is removed whether it
    // stopped or not. A worker that has not stopped by then (a read stuck on a slow mount) goes on using
    // its source, the effects engine and the engine's singletons, which the teardown would destroy under
    // it: the process then ends here, at once, with the code of an ordinary end. Nothing waits for the
    // teardown: the quit decision has dealt with the project before this, and settings are written as they
    // change.
    if (!media::ExportSession::endAll(kExportEndLimit)) {
        core::SystemLog::warning(
            QStringLiteral("an export did not stop within %1 ms of its cancel: its file is removed, and the "
                           "program ends at once, without the teardown that export still relies on")
                .arg(kExportEndLimit.count()));
        ShellHooks::current().exitAtOnce(0);
        return;  // a test's hook returns; the program never comes back
    }
    ShellHooks::current().stopOpenGL();
}

void AppDelegate::commitData(QSessionManager& manager) {
    if (!manager.allowsInteraction()) {
        requestTermination(TerminationSource::SessionEnd);
        return;
    }
    if (applicationShouldTerminate(TerminationSource::SessionManager)) {
        manager.release();
        terminate();
    } else {
        manager.cancel();
    }
}

// ---- Hide ----

void AppDelegate::ensureTray() {
    if (tray_) return;
    tray_ = new QSystemTrayIcon(ZQImageLibrary::imageNamed(QStringLiteral("AppIcon")));
    tray_->setObjectName(QStringLiteral("trayIcon"));
    tray_->setToolTip(AppSettings::AppIdentifyName());
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("trayMenu"));
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { refreshTrayRecentProjects(menu); });
    QAction* show = menu->addAction(AppSettings::GetAppLang(QStringLiteral("show")));
    show->setObjectName(QStringLiteral("trayShowItem"));
    QAction* quit = menu->addAction(AppSettings::GetAppLang(QStringLiteral("quit")));
    quit->setObjectName(QStringLiteral("trayQuitItem"));
    connect(show, &QAction::triggered, this, [this] { showApplication(); });
    connect(quit, &QAction::triggered, this, [this] { requestTermination(TerminationSource::Menu); });
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) showApplication();
    });
    connect(tray_, &QObject::destroyed, menu, &QObject::deleteLater);
    tray_->setContextMenu(menu);
    refreshTrayRecentProjects(menu);
}

void AppDelegate::refreshTrayRecentProjects(QMenu* menu) {
    // The recent entries stand above "show" and "quit", after a separator when there are any.
    for (QAction* action : menu->actions()) {
        if (action->property("recentEntry").toBool()) {
            menu->removeAction(action);
            delete action;
        }
    }
    // A project chosen from the tray brings the hidden window back to show it.
    const QList<QAction*> made = recentProjectActions(menu, [this] { showApplication(); });
    QAction* first = menu->actions().value(0);
    for (QAction* action : made) {
        action->setProperty("recentEntry", true);
        menu->insertAction(first, action);
    }
    if (!made.isEmpty()) {
        QAction* separator = new QAction(menu);
        separator->setSeparator(true);
        separator->setProperty("recentEntry", true);
        menu->insertAction(first, separator);
    }
}

void AppDelegate::hideApplication() {
    QWidget* front = frontWindow();
    if (!ShellHooks::current().trayAvailable()) {
        if (front) front->showMinimized();
        return;
    }
    ensureTray();
    tray_->show();
    if (window_) window_->hide();
    if (mainSelectWindow_) mainSelectWindow_->hide();
}

void AppDelegate::showApplication() {
    if (QWidget* front = frontWindow()) {
        front->showNormal();
        // A window it opened that is up (the start window's file chooser, a prompt) stays above it with
        // the keyboard: the user has to answer it first.
        MainWindowFocus::orderFront(front);
    }
    if (tray_) tray_->hide();
}

// ---- The shell services ----

QWidget* AppShellServices::mainWindow() {
    return delegate_ ? delegate_->frontWindow() : nullptr;
}

void AppShellServices::setMainWindowTitle(const QString& title) {
    if (delegate_ && delegate_->window()) delegate_->window()->setTitle(title);
}

void AppShellServices::closeMainWindow() {
    if (delegate_) delegate_->requestTermination(TerminationSource::Window);
}

void AppShellServices::requestTermination() {
    if (delegate_) delegate_->requestTermination(TerminationSource::Window);
}

core::Error AppShellServices::saveForTermination() {
    return delegate_ ? delegate_->saveForTermination() : core::Error();
}

void AppShellServices::hideApplication() {
    if (delegate_) delegate_->hideApplication();
}
