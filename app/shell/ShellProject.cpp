/*
 * Opens projects and reports what went wrong, over whichever window the shell services name as the
 * main one. openAsking() is the guarded way in: it goes to the save prompt when work would be lost
 * and to openNow() otherwise. openNow() replaces the project without asking and passes a failure
 * to showError(). The message boxes are shown without blocking and delete themselves on closing,
 * so callers should not keep the returned pointers.
 */
#include "app/shell/ShellProject.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackManager.h"
#include "app/services/ShellServices.h"

#include "ZQToolsKit/Tools/StringExtension.h"
#include "frameworks/ZQCustomUI/ZQWindow.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "platform/core/SystemLog.h"

#include <QMessageBox>

#include <algorithm>

namespace ShellProject {

QWidget* dialogParentView() {
    QWidget* window = ShellServices::instance().mainWindow();
    // A ZQWindow hosts its content in an inner view, so dialogs go over that. The cast of a null
    // window is null too, and null is returned below.
    if (auto* zqWindow = qobject_cast<ZQWindow*>(window)) return zqWindow->contextView();
    return window;
}

ZQWorkChangeSaveWindow* presentSavePrompt() {
    QWidget* view = dialogParentView();
    if (!view) {
        core::SystemLog::warning(QStringLiteral("save prompt: no window to show it over"));
        return nullptr;
    }
    return ZQWorkChangeSaveWindow::present(view);
}

void askBeforeOpening(const QString& path) {
    // Nothing is opened here: the prompt is given the path and acts on it after the answer. With
    // no window there is no prompt, and the path is not opened.
    if (ZQWorkChangeSaveWindow* prompt = presentSavePrompt()) {
        prompt->setOpenNewProject(true);
        prompt->setOpenNewUrl(path);
    }
}

void openAsking(const QString& path) {
    if (ZQTrackManager::trackManager().hasWorkToLose()) {
        askBeforeOpening(path);
        return;
    }
    openNow(path);
}

bool openNow(const QString& path) {
    // The title changes only after a successful open, so on failure it still names the project
    // that stays open.
    if (core::Error error = ZQTrackManager::trackManager().openFile(path); !error.isNull()) {
        core::SystemLog::warning(QStringLiteral("open project %1: %2").arg(path, error.message));
        showError(error);
        return false;
    }
    ShellServices::instance().setMainWindowTitle(kit::ShownName::ofProject(path));
    core::SystemLog::info(QStringLiteral("project opened: %1").arg(path));
    return true;
}

QMessageBox* showError(const core::Error& error) {
    QWidget* parent = ShellServices::instance().mainWindow();
    // The main text is the wording meant for users; the raw error message goes into the expandable
    // details.
    auto* alert = new QMessageBox(QMessageBox::Warning, AppSettings::GetAppLang(QStringLiteral("file")),
                                  ZQProjectFile::userMessage(error), QMessageBox::Ok, parent);
    alert->setObjectName(kErrorAlertName);
    alert->setTextFormat(Qt::PlainText);  // the message quotes the file's path as written
    alert->setDetailedText(error.message);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // open() returns at once, so openNow() answers false while the alert is still on screen.
    alert->open();
    return alert;
}

QString missingMediaText(const QStringList& paths, int shown) {
    QStringList lines{AppSettings::GetAppLang(QStringLiteral("project_media_missing")), QString()};
    // A `shown` below 1 counts as 1, so a non-empty list names at least one file. With 11 paths
    // and the default 8, eight are listed and the last line reads (+3).
    const int listed = int(std::min<qsizetype>(paths.size(), std::max(shown, 1)));
    // One line each, whatever a path holds, and none of them turns the lines after it.
    for (int i = 0; i < listed; ++i) lines.append(kit::ShownName::isolated(paths[i]));
    if (paths.size() > listed) lines.append(QStringLiteral("(+%1)").arg(paths.size() - listed));
    return lines.join(QLatin1Char('\n'));
}

QMessageBox* showMissingMedia(const QStringList& paths) {
    // Callers can pass their list unchecked; an empty one shows and logs nothing.
    if (paths.isEmpty()) return nullptr;
    // The log gets every path, while the notice cuts the list short.
    core::SystemLog::warning(QStringLiteral("project opened without %1 media file(s): %2")
                                 .arg(paths.size())
                                 .arg(paths.join(QStringLiteral(", "))));
    QWidget* parent = ShellServices::instance().mainWindow();
    auto* notice = new QMessageBox(QMessageBox::Warning, AppSettings::GetAppLang(QStringLiteral("file")),
                                   missingMediaText(paths), QMessageBox::Ok, parent);
    notice->setObjectName(kMissingMediaAlertName);
    notice->setTextFormat(Qt::PlainText);  // the missing files' paths, as written
    notice->setAttribute(Qt::WA_DeleteOnClose);
    // A notice, not a question: the project is open and every clip is kept as it was saved.
    notice->setWindowModality(Qt::NonModal);
    // In front with the keyboard, so that Enter or Escape answers it: a window shown without a window
    // manager gets neither by itself.
    notice->show();
    notice->raise();
    notice->activateWindow();
    return notice;
}

}  // namespace ShellProject
