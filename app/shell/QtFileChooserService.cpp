#include "app/shell/QtFileChooserService.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace {

QString nameFilter(const QStringList& types) {
    QStringList patterns;
    for (const QString& type : types) patterns.append(QStringLiteral("*.") + type);
    return patterns.join(QLatin1Char(' '));
}

// The platform's file chooser, closing the list of completions under its name field before it goes.
class ChooserDialog : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

  protected:
    void done(int result) override {
        // Return in that list chooses the typed file while the list is still up. While a pop-up is up, Qt
        // takes no window's activation: the window that the keyboard is handed to as the chooser goes (by a
        // window manager, or by the main window's focus helper) would have it from the window system while
        // Qt counted no window active, and its shortcuts (Ctrl+O) would go nowhere until a click.
        QWidget* popup = QApplication::activePopupWidget();
        if (popup && isAncestorOf(popup->focusProxy())) popup->hide();
        QFileDialog::done(result);
    }
};

}  // namespace

void QtFileChooserService::choose(const FileChooserRequest& request, FileChooserAnswer answer) {
    // A folder that is not there (a desktop folder never made) would show its parent with the missing
    // folder's name typed in as the file name: start in the nearest folder that exists instead.
    QString folder = request.folder;
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder || parent == QFileInfo(folder).absoluteFilePath()) break;
        folder = parent;
    }
    auto* dialog = new ChooserDialog(request.parent, QString(), folder);
    dialog->setObjectName(kDialogObjectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(request.parent ? Qt::WindowModal : Qt::ApplicationModal);
    switch (request.mode) {
        case FileChooserMode::OpenFiles:
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(request.multipleSelection ? QFileDialog::ExistingFiles
                                                          : QFileDialog::ExistingFile);
            break;
        case FileChooserMode::OpenFolder:
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
            break;
        case FileChooserMode::Save:
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            if (!request.allowedTypes.isEmpty()) dialog->setDefaultSuffix(request.allowedTypes.first());
            if (!request.proposedName.isEmpty()) dialog->selectFile(request.proposedName);
            break;
    }
    if (!request.allowedTypes.isEmpty() && request.mode != FileChooserMode::OpenFolder)
        dialog->setNameFilter(nameFilter(request.allowedTypes));

    // One answer, whichever way the dialog ends (accepted, rejected, closed).
    auto pending = std::make_shared<FileChooserAnswer>(std::move(answer));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, pending](int result) {
        if (!*pending) return;
        const QStringList paths = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
        const FileChooserAnswer reply = std::exchange(*pending, nullptr);
        reply(paths);
    });
    dialog->open();
}
