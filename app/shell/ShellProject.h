// ShellProject — the project steps that the menu bar, the application delegate and the start window share:
// the save prompt over the front window, opening a project (through the prompt while there are unsaved
// changes) and showing why an open or a save failed. Main thread only.
//
//   ShellProject::openAsking(path);   // the prompt first when the project has work to lose
#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;
class ZQWorkChangeSaveWindow;

namespace ShellProject {

// The object name of the alert that shows a failed open or save.
inline const QString kErrorAlertName = QStringLiteral("projectErrorAlert");
// The object name of the notice that names the media files an opened project misses.
inline const QString kMissingMediaAlertName = QStringLiteral("projectMissingMediaAlert");

// The content view of the window the shell's dialogs go over (the main window, or the start window while
// it is the only one); null when there is none.
QWidget* dialogParentView();
// The save prompt over that view at 580 x 192; null when there is no window.
ZQWorkChangeSaveWindow* presentSavePrompt();
// The save prompt, which opens the project at `path` after the user's choice (save or do not save; cancel
// keeps the open project).
void askBeforeOpening(const QString& path);
// Opens the project at `path`: through the save prompt (which opens it after the user's choice) while
// replacing the project would drop work, otherwise at once.
void openAsking(const QString& path);
// Opens the project at `path` now and titles the main window with its name. A file that is gone, damaged
// or no project leaves the open project as it was and shows the error; answers whether it opened.
bool openNow(const QString& path);
// Shows the error in a window-modal alert over the front window (or alone when there is none).
QMessageBox* showError(const core::Error& error);
// Tells that the project just opened misses these media files (moved, renamed or deleted), naming the
// first of them: a notice over the front window that leaves the window usable. Null for an empty list.
QMessageBox* showMissingMedia(const QStringList& paths);
// The notice's text: the explanation, then the files, one a line, the first `shown` of them and how many
// more there are.
QString missingMediaText(const QStringList& paths, int shown = 8);

}  // namespace ShellProject
