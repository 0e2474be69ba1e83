// Pictures of every dialog on the offscreen platform, the dialog and its veil grabbed apart, saved as PNG
// for review, with a few pixels checked: the blue export and OK buttons, the progress bar half filled at
// 0.5, the white veil at 0.6.
#include "tests/app_dialogs/DialogTestSupport.h"
#include "tests/frameworks/RenderArtifacts.h"

#include "app/dialogs/ZQAVExportProgressWindow.h"
#include "app/dialogs/ZQAVExportWindow.h"
#include "app/dialogs/ZQAboutWindow.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/dialogs/ZQFileRecoveryWindow.h"
#include "app/dialogs/ZQSetWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQAVExportTools.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMaskWindow.h"

#include <QPointer>

namespace {

class DialogRenderTest : public dialogtest::DialogFixture {
  protected:
    // Saves the dialog and its veil and answers the dialog's picture.
    QImage render(ZQBaseWindow* dialog, const QString& name) {
        EXPECT_TRUE(dialog->maskWindow());
        settle();
        const QImage picture = renders::grab(dialog);
        renders::save(picture, name);
        if (dialog->maskWindow()) {
            const QImage veil = renders::grabOwn(dialog->maskWindow());
            renders::save(veil, name + "_veil");
            EXPECT_TRUE(renders::near(veil.pixelColor(veil.width() / 2, veil.height() / 2),
                                      QColor(255, 255, 255, 153), 3));
        }
        return picture;
    }
};

TEST_F(DialogRenderTest, ExportDialog) {
    QPointer<ZQAVExportWindow> dialog = ZQAVExportWindow::present(mainWindow->contextView());
    ASSERT_TRUE(dialog);
    const QImage picture = render(dialog, "dialog_export");
    const QPoint corner = dialog->exportBtn()->mapTo(dialog.data(), QPoint(12, 6));
    EXPECT_TRUE(renders::near(picture.pixelColor(corner), QColor(22, 108, 221), 4));
    dialog->nameEditField()->setText("..");
    const QImage refused = render(dialog, "dialog_export_refused_name");
    EXPECT_TRUE(renders::near(refused.pixelColor(corner), QColor(164, 196, 238), 4));  // OK shown disabled
}

TEST_F(DialogRenderTest, ExportProgressDialogStages) {
    useScriptedExport();
    auto request = ZQAVExportTools::tools().parameter();
    request->setFileName("MyVideo_1");
    request->setOutputPath("/home/me/Videos");
    request->setFormat("MP4");
    QPointer<ZQAVExportProgressWindow> dialog = ZQAVExportProgressWindow::present(mainWindow->contextView());
    ASSERT_TRUE(dialog);
    script->progress(0.5);
    QImage picture = render(dialog, "dialog_progress_half");
    QProgressBar* bar = dialog->progressView();
    const int y = bar->height() / 2;
    const QColor filled = picture.pixelColor(bar->mapTo(dialog.data(), QPoint(bar->width() / 4, y)));
    const QColor empty = picture.pixelColor(bar->mapTo(dialog.data(), QPoint(bar->width() * 3 / 4, y)));
    EXPECT_TRUE(renders::near(filled, QColor(22, 108, 221), 4));
    EXPECT_TRUE(renders::near(empty, QColor(230, 230, 230), 4));

    dialog->onCancelAction();
    render(dialog, "dialog_progress_cancel_question");
    dialog->onNoCancelAction();
    dialog->setExportType(ZQAVExportProgressWindow::ShutDown);
    script->completion(core::Error());
    render(dialog, "dialog_progress_countdown");
    dialog->actionForCancelShutDown();
    settle();

    QPointer<ZQAVExportProgressWindow> second = ZQAVExportProgressWindow::present(mainWindow->contextView());
    ASSERT_TRUE(second);
    script->completion(core::Error());
    picture = render(second, "dialog_progress_success");
    const QPoint okCorner = second->successOKBtn()->mapTo(second.data(), QPoint(12, 6));
    EXPECT_TRUE(renders::near(picture.pixelColor(okCorner), QColor(22, 108, 221), 4));
}

TEST_F(DialogRenderTest, SmallDialogs) {
    QPointer<ZQSetWindow> settings = ZQSetWindow::present(mainWindow->contextView());
    ASSERT_TRUE(settings);
    render(settings, "dialog_settings");
    settings->dismissWindow();
    settle();

    QPointer<ZQFileRecoveryWindow> recovery = ZQFileRecoveryWindow::present(mainWindow->contextView());
    ASSERT_TRUE(recovery);
    const QImage picture = render(recovery, "dialog_recovery");
    const QPoint corner = recovery->saveBtn()->mapTo(recovery.data(), QPoint(12, 6));
    EXPECT_TRUE(renders::near(picture.pixelColor(corner), QColor(24, 119, 225), 4));
    recovery->dismissWindow();
    settle();

    QPointer<ZQAboutWindow> about = ZQAboutWindow::present(mainWindow->contextView());
    ASSERT_TRUE(about);
    render(about, "dialog_about");
    about->dismissWindow();
    settle();

    QPointer<ZQDeleteFileWindow> missing = ZQDeleteFileWindow::present(mainWindow->contextView());
    ASSERT_TRUE(missing);
    missing->setPathString("/media/clips/holiday 01.mov");
    render(missing, "dialog_missing_file");
}

}  // namespace
