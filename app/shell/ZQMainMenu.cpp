/*
 * Builds the menu bar's menus and items and turns each choice into a call on the track manager, a
 * dialog, a file chooser or a notification. The constructor creates untitled items through two
 * helpers, subscribes to language changes and then has langrageChange fill in the translated
 * titles. Project commands share the track manager's state, its current file name and change flag,
 * to decide between acting at once, asking about unsaved changes and opening a chooser. Choosers
 * and dialogs answer later through callbacks, so those that need the menu bar or a view hold it by
 * QPointer. Edit commands just post a notification for observers to carry out.
 */
#include "app/shell/ZQMainMenu.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/dialogs/ZQAVExportProgressWindow.h"
#include "app/dialogs/ZQAVExportWindow.h"
#include "app/dialogs/ZQAboutWindow.h"
#include "app/dialogs/ZQSetWindow.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/services/FileChooserService.h"
#include "app/services/ShellServices.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ShellAddresses.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/ShellProject.h"

#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "ZQToolsKit/Tools/ToolFile.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "platform/core/SystemLog.h"

#include <QPointer>
#include <QUrl>

namespace {

// Sends the name alone, with no payload, so observers have to find out for themselves what is
// selected or needs reloading.
void post(const QString& name) {
    core::NotificationCenter::defaultCenter().post(name);
}

// Sets a flag on the shared edit tools, not on this menu. Open, save and import pass true before
// their chooser opens; a new project and the recent list pass false.
void setOpenWork(bool open) {
    ZQAVEditTools::instance().setOpenWorkType(open);
}

// The new-project commands: object name, title, ratio code.
struct RatioCommand {
    // Becomes the action's objectName, so it has to be unique for actionNamed to find the right
    // item.
    const char* name;
    const char* title;
    // Code handed to the track manager; the start window uses the same 0, 1 and 2 for 16:9, 9:16
    // and 4:3. Code 0 also picks the item that gets the New shortcut.
    int64_t ratio;
};
// Table order is menu order. The codes do not follow the shape of the ratio, so a new row needs a
// code the track manager knows, not just the next position.
constexpr RatioCommand kRatioCommands[] = {
    {"actionForNewWork169Ratio", "16:9", 0}, {"actionForNewWork916Ratio", "9:16", 1},
    {"actionForNewWork43Ratio", "4:3", 2},   {"actionForNewWork34Ratio", "3:4", 3},
    {"actionForNewWork11Ratio", "1:1", 4},
};

}  // namespace

ZQMainMenu::ZQMainMenu(QWidget* parent) : QMenuBar(parent) {
    setObjectName(QStringLiteral("mainMenu"));
    setNativeMenuBar(false);  // drawn in the window, under its own title bar
    AppSettings::AppLanguage();

    fileItem_ = addMenu(nullptr, QStringLiteral("fileItem"));
    fileNewItem_ = addMenu(fileItem_, QStringLiteral("fileNewItem"));
    for (const RatioCommand& command : kRatioCommands) {
        // Five items share one handler and differ by the captured code. Just the 16:9 item, code
        // 0, carries the platform's New key; giving it to several would make the key ambiguous,
        // and Qt would then trigger none of them.
        QAction* item = addItem(
            fileNewItem_, QString::fromLatin1(command.name),
            [this, ratio = command.ratio] { createNewWorkWithRatio(ratio); },
            command.ratio == 0 ? QKeySequence::New : QKeySequence());
        // Ratio titles read the same in every language, so they are set once here and
        // langrageChange leaves them alone.
        item->setText(QString::fromLatin1(command.title));
    }
    openFileItem_ = addItem(
        fileItem_, QStringLiteral("openFileItem"), [this] { actionOpenFile(); }, QKeySequence::Open);
    recentlyOpenFileItem_ = addMenu(fileItem_, QStringLiteral("recentlyOpenFileItem"));
    fileItem_->addSeparator();
    saveFileItem_ = addItem(
        fileItem_, QStringLiteral("saveFileItem"), [this] { actionForSaveFile(); },
        QKeySequence(Qt::CTRL | Qt::Key_S));
    saveOhterFileItem_ = addItem(
        fileItem_, QStringLiteral("saveOhterFileItem"), [this] { actionForSaveOterFile(); },
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    fileItem_->addSeparator();
    importFileItem_ = addMenu(fileItem_, QStringLiteral("importFileItem"));
    importFileSubItem_ =
        addItem(importFileItem_, QStringLiteral("importFileSubItem"), [this] { actionForImportFile(); });
    importDocumentSubItem_ = addItem(importFileItem_, QStringLiteral("importDocumentSubItem"),
                                     [this] { actionForImportDocument(); });
    exportItem_ = addMenu(fileItem_, QStringLiteral("exportItem"));
    // The three export items differ just in the code given to exportWithType: 0 for video, 1 for
    // device, 2 for audio.
    exportVideoItem_ = addItem(exportItem_, QStringLiteral("exportVideoItem"), [this] { exportWithType(0); });
    exportDeviceItem_ =
        addItem(exportItem_, QStringLiteral("exportDeviceItem"), [this] { exportWithType(1); });
    exportAudioItem_ = addItem(exportItem_, QStringLiteral("exportAudioItem"), [this] { exportWithType(2); });
    fileItem_->addSeparator();
    settingItem_ = addItem(fileItem_, QStringLiteral("settingItem"), [this] { actionForSetting(); });
    quitItem_ = addItem(
        fileItem_, QStringLiteral("quitItem"), [this] { actionForQuit(); },
        QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Without NoRole, Qt may go by an item's text on macOS and move a quit-like entry into the
    // application menu.
    quitItem_->setMenuRole(QAction::NoRole);

    editItem_ = addMenu(nullptr, QStringLiteral("editItem"));
    subCopyItem_ = addItem(
        editItem_, QStringLiteral("subCopyItem"), [this] { actionForCopy(); },
        QKeySequence(Qt::CTRL | Qt::Key_C));
    pasteItem_ = addItem(
        editItem_, QStringLiteral("pasteItem"), [this] { actionForPasete(); },
        QKeySequence(Qt::CTRL | Qt::Key_V));
    deleteItem_ = addItem(
        editItem_, QStringLiteral("deleteItem"), [this] { actionForDeleteItem(); },
        QKeySequence(Qt::Key_Delete));

    windowItem_ = addMenu(nullptr, QStringLiteral("windowItem"));
    minimizeItem_ = addItem(windowItem_, QStringLiteral("minimizeItem"), [this] { actionForMinimize(); });
    zoomItem_ = addItem(windowItem_, QStringLiteral("zoomItem"), [this] { actionForZoom(); });
    hideItem_ = addItem(windowItem_, QStringLiteral("hideItem"), [this] { actionForHide(); });

    helpItem_ = addMenu(nullptr, QStringLiteral("helpItem"));
    supportItem_ = addItem(helpItem_, QStringLiteral("supportItem"), [this] { actionForHelp(); });
    aboutItem_ = addItem(helpItem_, QStringLiteral("aboutItem"), [this] { actionForAbout(); });

    // The token is kept for the destructor to unsubscribe with. The QPointer makes a notification
    // that still arrives after destruction do nothing.
    languageToken_ = core::NotificationCenter::defaultCenter().addObserver(
        AppNotification::NotificationLangrageChange,
        [self = QPointer<ZQMainMenu>(this)](const core::Notification&) {
            if (self) self->langrageChange();
        });
    reloadRecentlyMenu();
    // Items have empty titles up to this point; this first call gives them their text, and later
    // calls come from the observer.
    langrageChange();
}

ZQMainMenu::~ZQMainMenu() {
    core::NotificationCenter::defaultCenter().removeObserver(languageToken_);
}

// A null parent puts the menu on the bar itself, otherwise it becomes a submenu. The QMenuBar::
// qualifier is needed because this method hides the base class overloads. The name goes on the
// menu's action too, so actionNamed finds menus as well as plain items.
QMenu* ZQMainMenu::addMenu(QMenu* parent, const QString& name) {
    QMenu* menu = parent ? parent->addMenu(QString()) : QMenuBar::addMenu(QString());
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

// Creates the item without text, so whoever adds one must also title it, normally in
// langrageChange, or it shows up blank. Using this as the connection's context ends the connection
// when the menu bar is destroyed.
QAction* ZQMainMenu::addItem(QMenu* menu, const QString& name, std::function<void()> action,
                             const QKeySequence& shortcut) {
    QAction* item = menu->addAction(QString());
    item->setObjectName(name);
    if (!shortcut.isEmpty()) {
        item->setShortcut(shortcut);
        // The menu bar lives in the main window: its keys work while that window is active.
        item->setShortcutContext(Qt::WindowShortcut);
    }
    connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    return item;
}

// Searches all descendants and returns the first match, or null. Recent-project actions are
// replaced on each rebuild of that list, so a pointer to one should not be kept.
QAction* ZQMainMenu::actionNamed(const QString& name) const {
    for (QAction* action : findChildren<QAction*>()) {
        if (action->objectName() == name) return action;
    }
    return nullptr;
}

// Safe to run repeatedly, since it just overwrites titles. Each translated item needs its own line
// here.
void ZQMainMenu::langrageChange() {
    fileItem_->setTitle(AppSettings::GetAppLang("file"));
    fileNewItem_->setTitle(AppSettings::GetAppLang("new_project"));
    openFileItem_->setText(AppSettings::GetAppLang("open_project"));
    recentlyOpenFileItem_->setTitle(AppSettings::GetAppLang("recent_open"));
    saveFileItem_->setText(AppSettings::GetAppLang("save"));
    saveOhterFileItem_->setText(AppSettings::GetAppLang("save_as"));
    importFileItem_->setTitle(AppSettings::GetAppLang("import"));
    importFileSubItem_->setText(AppSettings::GetAppLang("import_file"));
    importDocumentSubItem_->setText(AppSettings::GetAppLang("import_folder"));
    exportItem_->setTitle(AppSettings::GetAppLang("output_media"));
    exportVideoItem_->setText(AppSettings::GetAppLang("export_as_video"));
    exportDeviceItem_->setText(AppSettings::GetAppLang("export_as_device"));
    exportAudioItem_->setText(AppSettings::GetAppLang("export_as_audio"));
    settingItem_->setText(AppSettings::GetAppLang("settings"));
    quitItem_->setText(AppSettings::GetAppLang("quit"));
    editItem_->setTitle(AppSettings::GetAppLang("edit"));
    subCopyItem_->setText(AppSettings::GetAppLang("copy"));
    pasteItem_->setText(AppSettings::GetAppLang("paste"));
    deleteItem_->setText(AppSettings::GetAppLang("delete"));
    windowItem_->setTitle(AppSettings::GetAppLang("window"));
    minimizeItem_->setText(AppSettings::GetAppLang("minimize"));
    zoomItem_->setText(AppSettings::GetAppLang("zoom"));
    hideItem_->setText(AppSettings::GetAppLang("hide"));
    helpItem_->setTitle(AppSettings::GetAppLang("help"));
    supportItem_->setText(AppSettings::GetAppLang("tech_support"));
    aboutItem_->setText(AppSettings::GetAppLang("about"));
    // Disabled when the settings yield no usable web address, the same test actionForHelp makes
    // before opening it.
    supportItem_->setEnabled(!ShellAddresses::webAddress(AppSettings::getCommAppInfo().urlSupport).isEmpty());
    // The recent list's "clear" item is titled when the list is rebuilt.
    reloadRecentlyMenu();
}

// ---- New, open, recent ----

void ZQMainMenu::createNewWorkWithRatio(int64_t ratio) {
    setOpenWork(false);
    auto& project = ZQTrackManager::trackManager();
    // With unsaved changes, nothing is created here: the prompt receives the ratio and the
    // new-project flag and carries on after the answer. The return applies even when no prompt
    // could be shown, so the changes stay in place.
    if (project.projectChange()) {
        if (ZQWorkChangeSaveWindow* prompt = ShellProject::presentSavePrompt()) {
            prompt->setPreViewRatio(ratio);
            prompt->setOpenNewProject(true);
        }
        return;
    }
    if (!project.currentFileName().isEmpty()) {
        // Nothing is unsaved here, so a failed re-save loses nothing; it is logged by the manager.
        project.saveCurrentVallueWithFilePath(project.currentFileName());
    }
    project.openNewProjectWithRatioType(ratio);
}

// The callback captures nothing from the menu bar, so it needs no lifetime guard. A cancelled
// chooser delivers an empty list.
void ZQMainMenu::actionOpenFile() {
    FileChooserRequest request{FileChooserMode::OpenFiles};
    request.allowedTypes = {QStringLiteral("ve")};
    request.parent = ShellServices::instance().mainWindow();
    setOpenWork(true);
    FileChooserService::instance().choose(request, [](const QStringList& paths) {
        if (paths.isEmpty()) return;
        // An earlier run's work whose offer waited for the chooser is answered first. Unsaved changes go
        // through the save prompt, as the recent list and the documents do.
        if (AppDelegate* app = AppDelegate::shared())
            app->openChosenProject(paths.first());
        else
            ShellProject::openAsking(paths.first());
    });
}

void ZQMainMenu::openSubFile(int tag) {
    setOpenWork(false);
    const QStringList& list = ZQTrackManager::trackManager().filePathList();
    // The index was fixed when the menu was built, while the list is read now and may have become
    // shorter. With three paths, 0 to 2 open a project; -1 or 3 does nothing.
    if (tag < 0 || tag >= list.size()) return;
    ShellProject::openAsking(list.at(tag));
}

void ZQMainMenu::clearSubFile() {
    ZQTrackManager::trackManager().clearFilePath();
    reloadRecentlyMenu();
}

// Rebuilds the submenu from scratch; clear() also deletes the old actions the menu owns. Two paths
// give recentProject0, recentProject1, a separator and an enabled clear item; no paths give just
// the disabled clear item.
void ZQMainMenu::reloadRecentlyMenu() {
    QMenu* menu = recentlyOpenFileItem_;
    menu->clear();
    const QStringList list = ZQTrackManager::trackManager().filePathList();
    for (int i = 0; i < list.size(); ++i) {
        QAction* item = menu->addAction(kit::StringExtension::fileName(list.at(i)));
        item->setObjectName(QStringLiteral("recentProject%1").arg(i));
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] { openSubFile(i); });
    }
    if (!list.isEmpty()) menu->addSeparator();
    QAction* clear = menu->addAction(AppSettings::GetAppLang("clear_recent_open_file"));
    clear->setObjectName(QStringLiteral("clearRecentItem"));
    if (list.isEmpty()) {
        clear->setEnabled(false);  // no target and no action
    } else {
        connect(clear, &QAction::triggered, this, [this] { clearSubFile(); });
    }
}

// ---- Save ----

void ZQMainMenu::actionForSaveFile() {
    setOpenWork(true);
    auto& project = ZQTrackManager::trackManager();
    // A project that already has a file is written straight back to it, and an error is shown to
    // the user. One without a name goes through the chooser, starting at the desktop folder.
    if (!project.currentFileName().isEmpty()) {
        if (core::Error error = project.saveCurrentVallueWithFilePath(project.currentFileName());
            !error.isNull())
            ShellProject::showError(error);
        return;
    }
    saveThroughChooser(AppSettings::desktopDir());
}

void ZQMainMenu::actionForSaveOterFile() {
    setOpenWork(true);
    saveThroughChooser(QString());
}

// Shared by the first save and by save as. The callback uses just the shared services, so it does
// not depend on this menu bar still existing.
void ZQMainMenu::saveThroughChooser(const QString& folder) {
    FileChooserRequest request{FileChooserMode::Save};
    request.folder = folder;
    request.proposedName = AppSettings::sorceFileNameCount(1);
    request.allowedTypes = {QStringLiteral("ve")};
    request.parent = ShellServices::instance().mainWindow();
    FileChooserService::instance().choose(request, [](const QStringList& paths) {
        if (paths.isEmpty()) return;
        const QString path = paths.first();
        if (core::Error error = ZQTrackManager::trackManager().saveCurrentVallueWithFilePath(path);
            !error.isNull()) {
            ShellProject::showError(error);
            return;
        }
        // Reached only after a successful save, so a failed or cancelled one leaves the old window
        // title.
        ShellServices::instance().setMainWindowTitle(kit::ShownName::ofProject(path));
    });
}

// ---- Import, export ----

void ZQMainMenu::actionForImportFile() {
    FileChooserRequest request{FileChooserMode::OpenFiles};
    request.parent = ShellServices::instance().mainWindow();
    setOpenWork(true);
    FileChooserService::instance().choose(request,
                                          [self = QPointer<ZQMainMenu>(this)](const QStringList& paths) {
                                              // Only the first chosen file is imported, even if
                                              // the chooser returns several.
                                              if (self && !paths.isEmpty())
                                                  self->startImport({paths.first()});
                                          });
}

void ZQMainMenu::actionForImportDocument() {
    FileChooserRequest request{FileChooserMode::OpenFolder};
    request.parent = ShellServices::instance().mainWindow();
    setOpenWork(true);
    FileChooserService::instance().choose(
        request, [self = QPointer<ZQMainMenu>(this)](const QStringList& paths) {
            // The folder is expanded into a list of files, so both import commands end in the same
            // startImport call.
            if (self && !paths.isEmpty())
                self->startImport(AppSettings::getAllFilesAtFolderPath(paths.first()));
        });
}

// The reload notification is posted from the callback handed to the panels, not directly after the
// call, so resource views refresh when the import reports back.
void ZQMainMenu::startImport(const QStringList& files) {
    ShellPanels::current().importFiles(ShellServices::instance().mainWindow(), files,
                                       [] { post(AppNotification::NotificationReloadResource); });
}

// Opens the export dialog over the current dialog parent, and does nothing if there is no such
// view or the dialog could not be presented.
void ZQMainMenu::exportWithType(int64_t type) {
    QWidget* view = ShellProject::dialogParentView();
    if (!view) return;
    QPointer<ZQAVExportWindow> dialog = ZQAVExportWindow::present(view);
    if (!dialog) return;
    dialog->minButton()->hide();
    dialog->zoomButton()->hide();
    dialog->setExportType(type);
    // Runs later, when the dialog is confirmed. The view may be gone by then, so it is held by
    // QPointer; the progress window opens over the same view and the integer argument is ignored.
    dialog->setOkAction([view = QPointer<QWidget>(view)](int) {
        if (!view) return;
        if (ZQAVExportProgressWindow* progress = ZQAVExportProgressWindow::present(view))
            progress->zoomButton()->hide();
    });
}

// ---- Edit ----

void ZQMainMenu::actionForCopy() {
    // The menu touches no clip itself; copy, paste and delete all work by notification, so they
    // have no effect without an observer.
    post(AppNotification::NotificationTrackCopy);
}

void ZQMainMenu::actionForPasete() {
    post(AppNotification::NotificationTrackPaste);
}

void ZQMainMenu::actionForDeleteItem() {
    post(AppNotification::NtificationDeleteItemSelected);
}

// ---- Application and window ----

void ZQMainMenu::actionForAbout() {
    QWidget* view = ShellProject::dialogParentView();
    if (!view) return;
    if (ZQAboutWindow* about = ZQAboutWindow::present(view)) {
        about->minButton()->hide();
        about->zoomButton()->hide();
    }
}

void ZQMainMenu::actionForSetting() {
    QWidget* view = ShellProject::dialogParentView();
    if (!view) return;
    if (ZQSetWindow* settings = ZQSetWindow::present(view, 630)) {
        settings->minButton()->hide();
        settings->zoomButton()->hide();
    }
}

// Uses the same prompt as createNewWorkWithRatio, but passes false so that the answer leads to
// quitting rather than to a new project. If no prompt can be shown, the application keeps running.
void ZQMainMenu::actionForQuit() {
    // Always asks; the prompt saves or not, then requests the termination itself.
    if (ZQWorkChangeSaveWindow* prompt = ShellProject::presentSavePrompt()) prompt->setOpenNewProject(false);
}

void ZQMainMenu::actionForHelp() {
    const QString address = ShellAddresses::webAddress(AppSettings::getCommAppInfo().urlSupport);
    // Checked again although the menu item is disabled for an empty address, because this public
    // method can be called directly.
    if (!address.isEmpty()) ToolFile::openFileAtURL(QUrl(address));
}

void ZQMainMenu::actionForMinimize() {
    if (QWidget* window = ShellServices::instance().mainWindow()) window->showMinimized();
}

// Works as a toggle: a maximized window returns to its normal size, and one in another state is
// maximized.
void ZQMainMenu::actionForZoom() {
    QWidget* window = ShellServices::instance().mainWindow();
    if (!window) return;
    if (window->isMaximized()) {
        window->showNormal();
    } else {
        window->showMaximized();
    }
}

void ZQMainMenu::actionForHide() {
    // Hides the application as a whole through the shell services, unlike minimize and zoom, which
    // act on the main window.
    ShellServices::instance().hideApplication();
}
