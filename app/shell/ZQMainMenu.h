// ZQMainMenu — the application's menu bar, a Qt menu bar under the main window's own title bar: new
// project in each aspect ratio, open, recent projects, save, save as, import of a file or a folder, the
// three exports, the edit commands the timeline carries out (copy, paste, delete), settings, quit, the
// window commands, help and about. Items carry their outlet names as objectName and are titled in the
// current language, again on every language change. Dialogs open over the main window
// (ShellServices::mainWindow()); choosers go through FileChooserService. Owned by the main window; main
// thread only.
#pragma once

#include "platform/core/NotificationCenter.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstdint>

class ZQMainMenu : public QMenuBar {
    Q_OBJECT
  public:
    explicit ZQMainMenu(QWidget* parent = nullptr);
    ~ZQMainMenu() override;

    // Outlets.
    QMenu* fileItem() const { return fileItem_; }
    QMenu* fileNewItem() const { return fileNewItem_; }
    QAction* openFileItem() const { return openFileItem_; }
    QMenu* recentlyOpenFileItem() const { return recentlyOpenFileItem_; }
    QMenu* recentlySubItem() const { return recentlyOpenFileItem_; }
    QAction* saveFileItem() const { return saveFileItem_; }
    QAction* saveOhterFileItem() const { return saveOhterFileItem_; }
    QMenu* importFileItem() const { return importFileItem_; }
    QAction* importFileSubItem() const { return importFileSubItem_; }
    QAction* importDocumentSubItem() const { return importDocumentSubItem_; }
    QMenu* exportItem() const { return exportItem_; }
    QAction* exportVideoItem() const { return exportVideoItem_; }
    QAction* exportDeviceItem() const { return exportDeviceItem_; }
    QAction* exportAudioItem() const { return exportAudioItem_; }
    QMenu* editItem() const { return editItem_; }
    QAction* subCopyItem() const { return subCopyItem_; }
    QAction* pasteItem() const { return pasteItem_; }
    QAction* deleteItem() const { return deleteItem_; }
    QMenu* windowItem() const { return windowItem_; }
    QMenu* helpItem() const { return helpItem_; }
    QAction* settingItem() const { return settingItem_; }
    QAction* quitItem() const { return quitItem_; }
    // Every action by its object name (tests, the report of what exists).
    QAction* actionNamed(const QString& name) const;

    // Actions.
    void createNewWorkWithRatio(int64_t ratio);
    void actionOpenFile();
    void openSubFile(int tag);
    void clearSubFile();
    void actionForSaveFile();
    void actionForSaveOterFile();
    void actionForImportFile();
    void actionForImportDocument();
    void exportWithType(int64_t type);
    void actionForCopy();
    void actionForPasete();
    void actionForDeleteItem();
    void actionForAbout();
    void actionForSetting();
    void actionForQuit();
    void actionForHelp();
    void actionForMinimize();
    void actionForZoom();
    void actionForHide();

    void reloadRecentlyMenu();
    void langrageChange();

  private:
    QAction* addItem(QMenu* menu, const QString& name, std::function<void()> action,
                     const QKeySequence& shortcut = {});
    QMenu* addMenu(QMenu* parent, const QString& name);
    // Saves to a file chosen in a save chooser (folder empty: the chooser's choice).
    void saveThroughChooser(const QString& folder);
    void startImport(const QStringList& files);

    QMenu* fileItem_ = nullptr;
    QMenu* fileNewItem_ = nullptr;
    QAction* openFileItem_ = nullptr;
    QMenu* recentlyOpenFileItem_ = nullptr;
    QAction* saveFileItem_ = nullptr;
    QAction* saveOhterFileItem_ = nullptr;
    QMenu* importFileItem_ = nullptr;
    QAction* importFileSubItem_ = nullptr;
    QAction* importDocumentSubItem_ = nullptr;
    QMenu* exportItem_ = nullptr;
    QAction* exportVideoItem_ = nullptr;
    QAction* exportDeviceItem_ = nullptr;
    QAction* exportAudioItem_ = nullptr;
    QAction* settingItem_ = nullptr;
    QAction* quitItem_ = nullptr;
    QMenu* editItem_ = nullptr;
    QAction* subCopyItem_ = nullptr;
    QAction* pasteItem_ = nullptr;
    QAction* deleteItem_ = nullptr;
    QMenu* windowItem_ = nullptr;
    QAction* minimizeItem_ = nullptr;
    QAction* zoomItem_ = nullptr;
    QAction* hideItem_ = nullptr;
    QMenu* helpItem_ = nullptr;
    QAction* supportItem_ = nullptr;
    QAction* aboutItem_ = nullptr;
    core::NotificationCenter::ObserverToken languageToken_ = 0;
};
