/*
 * Runs dialog tests over a real main window with exports and sounds replaced. Scripted runners
 * note each request in the shared script and leave the dialog's callbacks there, and the test
 * calls them to play the export's part. The runner factory and the sound recorder are
 * process-wide, so TearDown clears them for the next case.
 */
#include "tests/app_dialogs/DialogTestSupport.h"

#include "ZQToolsKit/Tools/SoundPlayer.h"
#include "app/project/ZQAVExportTools.h"

#include <QCoreApplication>
#include <QEvent>

namespace dialogtest {

namespace {

class ScriptedRunner : public ZQAVExportRunner {
  public:
    explicit ScriptedRunner(std::shared_ptr<ExportScript> script) : script_(std::move(script)) {}
    void asyncExportWithOutputPath(const QString& outputPath, const QString& videoSolution,
                                   ProgressBlock progressHandler, CompletionBlock completion) override {
        script_->calls << QStringLiteral("start");
        script_->outputPath = outputPath;
        script_->solution = videoSolution;
        script_->progress = std::move(progressHandler);
        script_->completion = std::move(completion);
    }
    void pauseExport() override { script_->calls << QStringLiteral("pause"); }
    void resumeExport() override { script_->calls << QStringLiteral("resume"); }
    void cancelExport() override { script_->calls << QStringLiteral("cancel"); }

  private:
    std::shared_ptr<ExportScript> script_;
};

}  // namespace

void DialogFixture::SetUp() {
    apptest::AppFixture::SetUp();
    ZQAVExportTools::resetForTesting();
    kit::SoundPlayer::setPlayRecorderForTesting([this](const QString& path) { sounds << path; });
    mainWindow = std::make_unique<ZQWindow>();
    mainWindow->resize(1000, 700);
    mainWindow->show();
    shell().window = mainWindow.get();
}

void DialogFixture::TearDown() {
    // The window goes first and drain runs what its closing queued, while factory and recorder are
    // still installed. The recorder captures this fixture, so it must be removed before the
    // fixture is destroyed.
    mainWindow.reset();
    drain();
    ZQAVExportRunner::setFactory({});
    kit::SoundPlayer::setPlayRecorderForTesting({});
    ZQAVExportTools::resetForTesting();
    apptest::AppFixture::TearDown();
}

void DialogFixture::useScriptedExport() {
    // The factory holds its own shared pointer, so runners and test write to and read from one
    // script.
    ZQAVExportRunner::setFactory([script = script] { return std::make_unique<ScriptedRunner>(script); });
}

void DialogFixture::click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is not shown";
    button->click();
}

void DialogFixture::settle() {
    drain();
    // Processing events outside a running event loop leaves deleteLater objects alive; sending
    // DeferredDelete explicitly destroys them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace dialogtest
