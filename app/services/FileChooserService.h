// FileChooserService — every choice of files or folders the application asks of the user: open one or more
// files, pick a folder, or name a file to save, starting in a folder, with a proposed name and the allowed
// extensions. The answer comes later through a callback on the main thread (the chosen paths, or none when
// the user cancelled); nothing here blocks or runs a nested event loop. The shell installs the platform's
// file dialog (QtFileChooserService) at start-up; until then every request is answered as cancelled; tests
// install a scripted one. Main thread only.
//
//   FileChooserRequest request{FileChooserMode::Save};
//   request.folder = AppSettings::desktopDir();
//   request.proposedName = AppSettings::sorceFileNameCount(1);
//   request.allowedTypes = {"ve"};
//   FileChooserService::instance().choose(request, [](const QStringList& paths) { ... });
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

enum class FileChooserMode {
    OpenFiles,   // existing files; one unless multipleSelection
    OpenFolder,  // one existing folder
    Save,        // a new or existing file to write
};

struct FileChooserRequest {
    explicit FileChooserRequest(FileChooserMode mode = FileChooserMode::OpenFiles) : mode(mode) {}

    FileChooserMode mode;
    // Where the chooser starts; empty: the platform's choice.
    QString folder;
    // Save only: the proposed file name (without its extension when allowedTypes names one).
    QString proposedName;
    // Extensions without the dot ("ve"); empty: any file. A saved name gets the first one when it has none.
    QStringList allowedTypes;
    bool multipleSelection = false;
    // The window the chooser is modal to (a sheet); null: a window of its own.
    QPointer<QWidget> parent;
};

// The chosen absolute paths; empty when the user cancelled.
using FileChooserAnswer = std::function<void(const QStringList& paths)>;

class FileChooserService {
  public:
    virtual ~FileChooserService() = default;
    // Shows the chooser and returns at once; `answer` runs once, later, on the main thread.
    virtual void choose(const FileChooserRequest& request, FileChooserAnswer answer) = 0;

    // The service in use; never null (one that cancels every request until another is installed).
    static FileChooserService& instance();
    // Replaces the service; null restores the one that cancels.
    static void install(std::unique_ptr<FileChooserService> service);
};
