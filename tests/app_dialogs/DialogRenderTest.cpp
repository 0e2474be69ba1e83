// Pictures of every dialog on the offscreen platform, the dialog and its veil grabbed apart and then laid
// over a dark main window, saved as PNG for review, with a few pixels checked: the blue export and OK
// buttons, the progress bar half filled at 0.5, the white veil at 0.6 lightening the window beneath.
#include "tests/app_dialogs/DialogTestSupport.h"
#include "tests/frameworks/RenderArtifacts.h"

#include <QTest>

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
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"

#include <QPointer>

namespace {

// An opaque, known colour, so that what shows through the veil can be worked out in advance.
const QColor kWindowColour(40, 40, 40);

class DialogRenderTest : public dialogtest::DialogFixture {
  protected:
    // The base SetUp creates mainWindow, so it has to run before the colour is set.
    void SetUp() override {
        DialogFixture::SetUp();
        mainWindow->contextView()->setBgColor(kWindowColour);
    }
    // Saves the dialog, its veil, and both over the main window; answers the dialog's picture.
    QImage render(ZQBaseWindow* dialog, const QString& name) {
        // EXPECT and not ASSERT, because googletest's ASSERT macros return no value and do not
        // compile in a function that answers a picture. A missing veil is recorded as a failure
        // here, and the early return below keeps the null pointer from being used.
        EXPECT_TRUE(dialog->maskWindow());
        settle();
        const QImage picture = renders::grab(dialog);
        renders::save(picture, name);
        ZQMaskWindow* mask = dialog->maskWindow();
        if (!mask) return picture;
        const QImage veil = renders::grabOwn(mask);
        renders::save(veil, name + "_veil");
        // 0.6 × 255 = 153: grabbed by itself, the veil still has its own alpha, not yet mixed with
        // the window beneath.
        EXPECT_TRUE(renders::near(veil.pixelColor(veil.width() / 2, veil.height() / 2),
                                  QColor(255, 255, 255, 153), 3));
        const QRect frame = mainWindow->geometry();
        // Stacked from the bottom up: window, veil, dialog. The window's top left corner is the
        // origin that turns screen positions into points of the scene.
        const QImage scene =
            renders::compose(frame.size(), frame.topLeft(), {mainWindow.get(), mask, dialog});
        renders::save(scene, name + "_over_window");
        // The window beneath shows through the veil, lightened: 40 + (255 - 40) * 0.6.
        const QPoint beside(frame.width() - 10, frame.height() - 10);
        EXPECT_TRUE(renders::near(scene.pixelColor(beside), QColor(169, 169, 169), 4));
        // The dialog's bottom corners are round over the veil, with nothing dark behind them.
        const QPoint corner = dialog->geometry().bottomLeft() - frame.topLeft();
        // QRect::bottomLeft is the last pixel inside the frame, so this point belongs to the
        // dialog; finding the veiled window's 169 there means the corner is transparent.
        EXPECT_TRUE(renders::near(scene.pixelColor(corner), QColor(169, 169, 169), 4));
        return picture;
    }
};

TEST_F(DialogRenderTest, ExportDialog) {
    QPointer<ZQAVExportWindow> dialog = ZQAVExportWindow::present(mainWindow->contextView());
    ASSERT_TRUE(dialog);
    const QImage picture = render(dialog, "dialog_export");
    // A point near the button's corner, reused for the second picture so that both samples come
    // from the same spot.
    const QPoint corner = dialog->exportBtn()->mapTo(dialog.data(), QPoint(12, 6));
    EXPECT_TRUE(renders::near(picture.pixelColor(corner), QColor(22, 108, 221), 4));
    // ".." stands for the parent folder and cannot name a file, so the export button has to turn
    // pale.
    dialog->nameEditField()->setText("..");
    const QImage refused = render(dialog, "dialog_export_refused_name");
    EXPECT_TRUE(renders::near(refused.pixelColor(corner), QColor(164, 196, 238), 4));  // OK shown disabled
}

TEST_F(DialogRenderTest, ExportProgressDialogStages) {
    // The factory must be in place before present, which starts the export; from then on script
    // holds the callbacks called below.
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
    // At 0.5 the fill ends in the middle of the bar; a quarter and three quarters of the width lie
    // well clear of that edge, one on each side.
    const int y = bar->height() / 2;
    const QColor filled = picture.pixelColor(bar->mapTo(dialog.data(), QPoint(bar->width() / 4, y)));
    const QColor empty = picture.pixelColor(bar->mapTo(dialog.data(), QPoint(bar->width() * 3 / 4, y)));
    EXPECT_TRUE(renders::near(filled, QColor(22, 108, 221), 4));
    EXPECT_TRUE(renders::near(empty, QColor(230, 230, 230), 4));

    QTest::mouseClick(dialog->cancelBtn(), Qt::LeftButton);
    render(dialog, "dialog_progress_cancel_question");
    QTest::mouseClick(dialog->cancelNoBtn(), Qt::LeftButton);
    // With ShutDown chosen, a completion without an error leads to the countdown. The second
    // dialog below sets no type, and the same completion shows its success page.
    dialog->setExportType(ZQAVExportProgressWindow::ShutDown);
    script->completion(core::Error());
    render(dialog, "dialog_progress_countdown");
    dialog->actionForCancelShutDown();
    settle();

    QPointer<ZQAVExportProgressWindow> second = ZQAVExportProgressWindow::present(mainWindow->contextView());
    ASSERT_TRUE(second);
    // Each started export overwrites the callbacks in the shared script, so this completion goes
    // to the dialog presented last.
    script->completion(core::Error());
    picture = render(second, "dialog_progress_success");
    const QPoint okCorner = second->successOKBtn()->mapTo(second.data(), QPoint(12, 6));
    EXPECT_TRUE(renders::near(picture.pixelColor(okCorner), QColor(22, 108, 221), 4));
    second->onSuccessOKAction();
    settle();

    QPointer<ZQAVExportProgressWindow> failed = ZQAVExportProgressWindow::present(mainWindow->contextView());
    ASSERT_TRUE(failed);
    // An error with content leads to the failed page, which is closed through the same OK handler
    // as the success page.
    script->completion(core::Error(QStringLiteral("veltrane.export"), 6, QStringLiteral("disk full")));
    render(failed, "dialog_progress_failed");
    failed->onSuccessOKAction();
    settle();

    // Here the export succeeds and the save before shutting down fails. The result has to be set
    // before actionForSureShutDown runs; the dialog then stays up and shows the error.
    shell().saveResult = core::Error(QStringLiteral("ZQProjectFile"), 2, QStringLiteral("no room left"));
    QPointer<ZQAVExportProgressWindow> unsaved = ZQAVExportProgressWindow::present(mainWindow->contextView());
    ASSERT_TRUE(unsaved);
    unsaved->setExportType(ZQAVExportProgressWindow::ShutDown);
    script->completion(core::Error());
    unsaved->actionForSureShutDown();
    ASSERT_TRUE(unsaved->shutDownErrorLabel()->isVisible());
    render(unsaved, "dialog_progress_shutdown_save_failed");
}

// Each dialog is dismissed and settled before the next is presented, so every picture has a single
// dialog over the window. The last one is left for TearDown.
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
    // The path is given once the dialog is up and before the grab, so the picture includes it.
    missing->setPathString("/media/clips/holiday 01.mov");
    render(missing, "dialog_missing_file");
}

}  // namespace
