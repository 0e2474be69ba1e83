// The recovery offer meeting a document handed over by a second launch, step by step: the program's own
// start-up in this process (the single-instance channel, the delegate, the real windows), an earlier run's
// auto-saved untitled work on offer after the aspect choice, and the real Morvella binary launched as a
// child with a document, with or without XDG_RUNTIME_DIR. One offer stays on the screen; the document
// opens once the offer is answered; "Do not save" on the way out ends the program and writes nothing.
#include "tests/app_shell/ShellTestSupport.h"

#include "app/dialogs/ZQFileRecoveryWindow.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackModel.h"
#include "app/project/ZQTrackType.h"
#include "app/shell/ShellProgram.h"
#include "app/shell/ZQFrameOptionButton.h"
#include "app/shell/ZQMainSelectWindow.h"
#include "app/shell/ZQMainWindow.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "platform/core/Folders.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

using shelltest::Program;
using shelltest::ShellFixture;

class RecoveryHandOverTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        other = writeProject(QStringLiteral("other.ve"));
        // The earlier run: an untitled project with edits (eight rows), auto-saved, then killed. Nothing of
        // it runs any more; its files and settings stay.
        auto& project = manager();
        project.reloadData();
        project.reloadData();
        project.setProjectChange(true);
        ASSERT_TRUE(project.autoSaveFile().isNull());
        autoSaved = marker();
        ASSERT_EQ(autoSaved, ZQTrackManager::autoSaveFilePath());
        apptest::resetAppSingletons();
        AppSettings::saveTime(QStringLiteral("1"));  // an auto-save every minute
        AppSettings::setDefaultFrameRatio(-1);       // the aspect choice first
    }
    static QByteArray read(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    static int offers() {
        int shown = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            shown += qobject_cast<ZQFileRecoveryWindow*>(window) && window->isVisible();
        return shown;
    }
    // A second launch of the real program with `document`, on this user's files; it hands the document
    // over and ends.
    void launchSecond(const QString& document, bool withRuntime) {
        Program second(path("second"));
        second.dataHome = core::Folders::applicationSupport();
        second.runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        second.withRuntime = withRuntime;
        second.platform = QStringLiteral("offscreen");
        QProcess launch;
        ASSERT_NO_FATAL_FAILURE(second.start(launch, {document}));
        ASSERT_TRUE(launch.waitForFinished(20000));
        const QString said = QString::fromUtf8(launch.readAllStandardError());
        EXPECT_EQ(launch.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains("the document was handed over")) << said.toStdString();
    }

    void runSequence(bool recover, bool secondWithRuntime) {
        ShellProgram program({QStringLiteral("Morvella")});
        ASSERT_FALSE(program.handOver()) << "the first instance";
        program.start(ShellProgram::Services::Keep);
        drain();
        AppDelegate& app = program.delegate();

        // The aspect choice, then the offer.
        QPointer<ZQMainSelectWindow> start = app.mainSelectWindow();
        ASSERT_TRUE(start);
        click(start->ratio169Button());
        QPointer<ZQMainWindow> window = app.window();
        ASSERT_TRUE(window);
        advance(ZQMainWindow::kRecoveryOfferDelay + 0.05);
        auto* offer = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
        ASSERT_TRUE(offer);
        const QByteArray offered = read(autoSaved);

        // While it is open, a second launch hands other.ve over.
        ASSERT_NO_FATAL_FAILURE(launchSecond(other, secondWithRuntime));
        ASSERT_TRUE(testsupport::waitUntil([&] {
            drain();
            return app.recoveryFile();
        })) << "the document arrived and waits for the answer";
        advance(3);
        EXPECT_EQ(offers(), 1) << "no second offer stacks on the first";
        EXPECT_TRUE(manager().currentFileName().isEmpty());

        if (recover) {
            click(offer->saveBtn());
            advance(ZQMainWindow::kRecoveryOpenDelay + 0.1);
            EXPECT_EQ(manager().tracklists().size(), 8) << "the offered work was recovered";
            advance(AppDelegate::kDocumentPromptDelay + 0.1);
            ZQWorkChangeSaveWindow* ask = savePrompt();
            ASSERT_TRUE(ask) << "other.ve replaces the recovered work only once asked";
            EXPECT_EQ(ask->openNewUrl(), other);
            click(ask->notSaveBtn());
            advance(1);
        } else {
            click(offer->cancelBtn());
            advance(AppDelegate::kRecoveryChoiceDelay + 0.1);
        }
        EXPECT_EQ(offers(), 0);
        ASSERT_EQ(manager().currentFileName(), other) << "the document the user asked for is open";
        EXPECT_EQ(window->title(), "other");
        EXPECT_EQ(read(autoSaved), offered) << "nothing was written over the offered file";

        // An edit, then Ctrl+Q and "Do not save".
        manager().tracklists().append(ZQTrackModel::create(ZQTrackTypeText, 4));
        manager().setProjectChange(true);
        const QByteArray otherBefore = read(other);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        drain();
        ZQWorkChangeSaveWindow* prompt = savePrompt();
        ASSERT_TRUE(prompt) << "Ctrl+Q asks";
        click(prompt->notSaveBtn());
        drain();
        EXPECT_EQ(exits, QList<int>{0}) << "the quit went ahead";
        EXPECT_EQ(read(other), otherBefore) << "the edit was not written into the project";
        EXPECT_EQ(read(autoSaved), offered) << "nor into the auto-save file";
        EXPECT_TRUE(marker().isEmpty()) << "the next launch offers nothing";
        closeAllWindows();
    }

    QString other, autoSaved;
};

TEST_F(RecoveryHandOverTest, RecoveringThenAskedBeforeTheHandedOverDocumentReplacesTheRecoveredWork) {
    runSequence(true, true);
}

TEST_F(RecoveryHandOverTest, DecliningOpensTheDocumentHandedOverByALaunchWithoutARuntimeFolder) {
    runSequence(false, false);
}

}  // namespace
