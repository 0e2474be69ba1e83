// QtFileChooserService — the shell's file chooser: the platform's file dialog (QFileDialog) opened with
// open(), window-modal on the request's parent (application-modal without one), deleted once it has
// answered, which it does exactly once whichever way it ends. Installed by the start-up; main thread only.
#pragma once

#include "app/services/FileChooserService.h"

#include <QString>

class QtFileChooserService : public FileChooserService {
  public:
    void choose(const FileChooserRequest& request, FileChooserAnswer answer) override;
    // The object name of every dialog it shows.
    static inline const QString kDialogObjectName = QStringLiteral("fileChooser");
};
