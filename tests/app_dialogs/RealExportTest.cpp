// The export progress dialog running the engine's real export of a short fixture timeline: the file is
// written at the asked size and the dialog reaches its success panel; with the shut-down finish action
// the countdown ends in the power service installed for tests, never in the real one; a folder that cannot
// be written to fails the export, and the dialog says why.
#include "tests/app_dialogs/DialogTestSupport.h"
#include "tests/engine_export/ExportTestSupport.h"

#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/dialogs/ZQAVExportProgressWindow.h"
#include "app/project/ZQAVExportTools.h"
#include "app/project/ZQTrackManager.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"

#include "platform/media/Asset.h"

#include <QDir>
#include <QFile>
#include <QPointer>

namespace {

class RealExportTest : public dialogtest::DialogFixture {
  protected:
    void SetUp() override {
        DialogFixture::SetUp();
        auto timeline = std::make_shared<exporttest::FixtureTimeline>(testsupport::fixture("clip_av.mp4"));
        ZQAVExportRunner::setFactory([timeline] { return ZQAVExportRunner::engineRunner(timeline); });
        auto request = ZQAVExportTools::tools().parameter();
        request->setFileName("MyVideo_1");
        request->setOutputPath(root());
        request->setFormat("mp4");
        request->setSolution("640x360");
    }
};

TEST_F(RealExportTest, ExportsAFixtureTimelineToMp4AndShowsSuccess) {
    QPointer<ZQAVExportProgressWindow> dialog = ZQAVExportProgressWindow::present(mainWindow->contextView());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(exporttest::driveUntil(clock, [&] { return !dialog || dialog->successView()->isVisible(); }));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->successField()->text(), "Export successful");
    EXPECT_EQ(dialog->progressView()->value(), 100);
    EXPECT_EQ(sounds.size(), 1);

    const QString path = root() + "/MyVideo_1.mp4";
    ASSERT_TRUE(QFile::exists(path));
    auto asset = media::Asset::load(path);
    const auto video = asset->tracksWithMediaType(media::MediaType::Video);
    ASSERT_FALSE(video.isEmpty());
    EXPECT_EQ(video.first().naturalSize(), QSize(640, 360));
    EXPECT_EQ(desktop().revealedPaths, QStringList{path});
}

TEST_F(RealExportTest, TheShutDownAfterARealExportReachesOnlyTheTestPowerService) {
    ASSERT_EQ(&CommPowerService::instance(), &power());
    QPointer<ZQAVExportProgressWindow> dialog = ZQAVExportProgressWindow::present(mainWindow->contextView());
    ASSERT_TRUE(dialog);
    ZQComboBox* box = dialog->completedBox();
    const QString shutDown = box->textList().at(ZQAVExportProgressWindow::ShutDown);
    box->setTitle(shutDown);
    box->selectedBlock()(shutDown, std::nullopt);
    ASSERT_TRUE(exporttest::driveUntil(clock, [&] { return !dialog || dialog->countdownRunning(); }));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(QFile::exists(root() + "/MyVideo_1.mp4"));
    EXPECT_EQ(power().powerOffRequests, 0);
    advance(60.0);
    EXPECT_EQ(shell().saveRequests, 1);
    EXPECT_EQ(power().powerOffRequests, 1);  // recorded: the machine stays up
    EXPECT_TRUE(ZQTrackManager::trackManager().canQuit());
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(&CommPowerService::instance(), &power());
}

TEST_F(RealExportTest, AFolderThatCannotBeWrittenFailsTheExportAndTheDialogSaysWhy) {
    // A plain file where the folder should be: no file can be made in it, whoever runs the test.
    const QString notAFolder = root() + "/notAFolder";
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ZQAVExportTools::tools().parameter()->setOutputPath(notAFolder);
    QPointer<ZQAVExportProgressWindow> dialog = ZQAVExportProgressWindow::present(mainWindow->contextView());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(exporttest::driveUntil(clock, [&] { return !dialog || dialog->successView()->isVisible(); }));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->successField()->text(), "Export failed");
    EXPECT_TRUE(dialog->failureField()->isVisible()) << "the reason is shown";
    EXPECT_TRUE(dialog->failureField()->text().contains(notAFolder)) << dialog->failureField()->text().toStdString();
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_TRUE(desktop().revealedPaths.isEmpty()) << "nothing to show in the file manager";
    dialog->grab().save(QDir(testsupport::renderDir()).filePath(QStringLiteral("export_failed_reason.png")));
}

}  // namespace
