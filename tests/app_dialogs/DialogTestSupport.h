// Helpers of the dialog tests: the per-case world of the application tests plus a main window to open
// dialogs over, an emptied export request, a recorder of the sounds played, and exports whose reports
// the test drives.
#pragma once

#include "tests/support/AppTestSupport.h"

#include "app/dialogs/ZQAVExportRunner.h"
#include "frameworks/ZQCustomUI/ZQWindow.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"

#include <QAbstractButton>
#include <QStringList>

#include <memory>

namespace dialogtest {

// What the dialog asked of the export, in order ("start", "pause", "resume", "cancel"), and the
// callbacks it gave, for the test to call.
struct ExportScript {
    QStringList calls;
    QString outputPath;
    QString solution;
    ZQAVExportRunner::ProgressBlock progress;
    ZQAVExportRunner::CompletionBlock completion;
};

class DialogFixture : public apptest::AppFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Installs a factory whose runners record into `script` (what they are asked) and do nothing else.
    void useScriptedExport();
    // A click on a button as a user makes it.
    static void click(QAbstractButton* button);
    // Runs the pending steps, then the deletions of closed dialogs.
    void settle();

    std::unique_ptr<ZQWindow> mainWindow;
    std::shared_ptr<ExportScript> script = std::make_shared<ExportScript>();
    // The paths of the sounds played.
    QStringList sounds;
};

}  // namespace dialogtest
