// The application delegate: the launch table, the quit decision (with a failing auto-save, the start
// window's close and signals; an end nobody can be asked about keeps a project it cannot write for the
// next launch's recovery; no end writes over an earlier run's work not yet offered, nor over a file
// beside it, and an earlier run's file that is gone holds nothing back), documents handed over
// (recovery first, the document after the answer, no quit refused by an answered offer, the prompt for
// unsaved changes, the timed open) and the recent list through the delegate.
#include "tests/app_shell/ShellTestSupport.h"

#include "app/dialogs/ZQFileRecoveryWindow.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackManager.h"
#include "app/shell/ZQMainSelectWindow.h"
#include "app/shell/ZQMainWindow.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "ZQToolsKit/Tools/ShownName.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

using shelltest::ShellFixture;

// ---- Launch ----

TEST_F(ShellFixture, LaunchTableChoosesTheFirstWindowTheRatioTheEngineStartAndTheUpdateCheck) {
    struct Case {
        bool document;
        int storedRatio;
        bool startWindow;
        int64_t ratio;  // the edit frame ratio after launch (0 is the reset value)
        int updateChecks;
    };
    const QList<Case> cases{
        {false, -1, true, 0, 1}, {false, 2, false, 2, 1}, {true, -1, false, 0, 0}, {true, 3, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("document %1, KFrameRatio %2").arg(c.document).arg(c.storedRatio).toStdString());
        apptest::resetAppSingletons();
        updateChecks = openGLStarts = 0;
        AppSettings::setDefaultFrameRatio(c.storedRatio);
        AppDelegate& app = makeDelegate();
        const QString file = writeProject(QStringLiteral("Doc.ve"));
        if (c.document) app.applicationOpenUrls({file});
        app.applicationDidFinishLaunching();
        EXPECT_EQ(bool(app.mainSelectWindow()), c.startWindow);
        EXPECT_EQ(bool(app.window()), !c.startWindow);
        EXPECT_EQ(app.frontWindow()->isVisible(), true);
        EXPECT_EQ(ZQAVDefaultSettings::GetEditFrameRatio(), c.ratio);
        EXPECT_EQ(openGLStarts, 0);
        advance(0.2);
        EXPECT_EQ(openGLStarts, c.startWindow ? 0 : 1);
        EXPECT_EQ(updateChecks, c.updateChecks);
        EXPECT_EQ(AppSettings::defaultFrameRatio(), c.storedRatio) << "launch never stores a ratio";
        if (c.document) {
            advance(0.8);
            EXPECT_EQ(manager().currentFileName(), file);
            EXPECT_EQ(app.window()->title(), kit::ShownName::isolated("Doc"));
            // The opened document settles within the case: its delayed step would otherwise wait on into
            // the next case run in this process and clear that case's unsaved-changes flag.
            advance(AppDelegate::kDocumentSettleDelay);
            EXPECT_FALSE(manager().projectChange());
        }
        closeAllWindows();
        delegate.reset();
    }
}

// ---- Quit decision ----

QByteArray bytesOf(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// What an earlier run left in the auto-save file, as the cases write it.
const QByteArray kEarlierWork("an earlier run's work");

// The project files in the auto-save file's folder other than the auto-save file.
QStringList projectsBesideAutoSaveFile() {
    const QFileInfo autoSaved(ZQTrackManager::autoSaveFilePath());
    QStringList found;
    for (const QFileInfo& file : autoSaved.dir().entryInfoList({QStringLiteral("*.ve")}, QDir::Files))
        if (file.fileName() != autoSaved.fileName()) found << file.absoluteFilePath();
    return found;
}

// The one file beside the auto-save file holds the work as it stood (`tracks` rows), and the log names it.
void expectWorkKeptBesideAutoSaveFile(const appkit::LogCatcher& log, qsizetype tracks) {
    const QStringList beside = projectsBesideAutoSaveFile();
    ASSERT_EQ(beside.size(), 1) << beside.join(" ").toStdString();
    const ZQProjectFile::Contents kept = ZQProjectFile::read(beside.first());
    ASSERT_TRUE(kept.ok()) << kept.error.message.toStdString();
    EXPECT_EQ(kept.tracks.size(), tracks) << "the work as it stood";
    EXPECT_EQ(log.count(beside.first()), 1) << "the log says where it is";
}

struct QuitCase {
    bool canQuit;
    bool changed;
    bool notSave;
    bool saveFails;
    // Expected.
    bool terminates;
    bool prompt;
    bool written;
    bool markerCleared;  // the earlier run's marker is gone
};

class QuitDecisionTest : public ShellFixture, public ::testing::WithParamInterface<QuitCase> {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        AppSettings::setDefaultFrameRatio(0);
        makeDelegate().applicationDidFinishLaunching();
        ASSERT_TRUE(delegate->window());
        // An earlier run's auto-saved project, still offered for recovery.
        earlier = path("earlier.ve");
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
        file.close();
        AppSettings::setDefoultSavework(earlier);
    }
    QString earlier;
};

TEST_P(QuitDecisionTest, DecidesSavesAndKeepsOrClearsTheMarker) {
    const QuitCase c = GetParam();
    auto& project = manager();
    project.setCanQuit(c.canQuit);
    project.setProjectChange(c.changed);
    project.setNotSave(c.notSave);
    if (c.saveFails) failSaves();
    const bool terminates = delegate->applicationShouldTerminate(TerminationSource::Window);
    restoreSaves();
    EXPECT_EQ(terminates, c.terminates);
    ZQWorkChangeSaveWindow* prompt = savePrompt();
    EXPECT_EQ(bool(prompt), c.prompt);
    if (prompt) {
        EXPECT_FALSE(prompt->openNewProject());
        EXPECT_EQ(prompt->errorLabel()->isVisible(), c.saveFails) << "a failed auto-save is shown";
    }
    EXPECT_EQ(QFile::exists(ZQTrackManager::autoSaveFilePath()), c.written);
    // Opening the prompt decides nothing: the marker is the decision's alone.
    EXPECT_EQ(marker().isEmpty(), c.markerCleared);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuitDecisionTest,
    ::testing::Values(
        // canQuit, changed, NotSave, fails -> terminates, prompt, written, marker cleared
        QuitCase{true, false, false, false, true, false, true, true},  // this run wrote it: marker goes
        QuitCase{true, true, false, false, true, false, true, false},  // unsaved: written, offered next time
        QuitCase{false, true, false, false, true, false, true, false},
        QuitCase{false, false, false, false, false, true, false, false},  // nothing to save: the prompt asks
        QuitCase{true, false, true, false, true, false, false,
                 false},  // NotSave: nothing written, marker kept
        QuitCase{true, true, true, false, true, false, false, false},
        QuitCase{true, false, false, true, false, true, false, false},  // the save failed: stay, say why
        QuitCase{false, true, false, true, false, true, false, false}),
    [](const ::testing::TestParamInfo<QuitCase>& info) {
        const QuitCase& c = info.param;
        return std::string(c.canQuit ? "CanQuit" : "MayNotQuit") + (c.changed ? "Changed" : "Unchanged") +
               (c.notSave ? "NotSave" : "") + (c.saveFails ? "SaveFails" : "");
    });

TEST_F(ShellFixture, ASignalNeverWaitsLogsAFailedSaveAndEndsWithTheOldFileIntact) {
    AppSettings::setDefaultFrameRatio(0);
    AppDelegate& app = makeDelegate();
    app.applicationDidFinishLaunching();
    const QString file = writeProject(QStringLiteral("Mine.ve"));
    ASSERT_TRUE(manager().openFile(file).isNull());
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray old = read.readAll();
    read.close();
    manager().setProjectChange(true);

    failSaves();
    appkit::LogCatcher log;
    app.requestTermination(TerminationSource::Signal);
    restoreSaves();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_FALSE(savePrompt()) << "no prompt for a signal";
    EXPECT_EQ(log.count(QStringLiteral("could not be saved")), 1) << log.lines().join("\n").toStdString();
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), old);
    EXPECT_EQ(openGLStops, 1);
}

// A signal, or a session that ends without interaction, cannot ask: when the titled project's own file
// cannot be written, the work goes to the auto-save file, which the next launch offers for recovery. It
// never goes over an earlier run's work, on offer or not offered yet: it goes to a file beside it, and the
// marker keeps naming the earlier work. It needs a file to go to.
TEST_F(ShellFixture, AnEndNobodyCanBeAskedAboutKeepsTheWorkForRecoveryWhenItsFileCannotBeWritten) {
    enum class Earlier { None, OnOffer, NotYetOffered };
    enum class Kept { InTheAutoSaveFile, BesideIt, Nowhere };
    struct Case {
        const char* what;
        TerminationSource source;
        bool autoSaveFails;  // the auto-save file's folder cannot be written either
        Earlier earlier;     // an earlier run's work in the auto-save file
        Kept kept;
    } cases[] = {
        {"a signal", TerminationSource::Signal, false, Earlier::None, Kept::InTheAutoSaveFile},
        {"a session that ends", TerminationSource::SessionEnd, false, Earlier::None, Kept::InTheAutoSaveFile},
        {"nowhere to keep it", TerminationSource::Signal, true, Earlier::None, Kept::Nowhere},
        {"an earlier run's work on offer", TerminationSource::Signal, false, Earlier::OnOffer,
         Kept::BesideIt},
        {"an earlier run's work not offered yet", TerminationSource::SessionEnd, false,
         Earlier::NotYetOffered, Kept::BesideIt},
        {"nowhere beside an earlier run's work", TerminationSource::Signal, true, Earlier::NotYetOffered,
         Kept::Nowhere},
    };
    // One case; a fatal failure ends that case alone.
    const auto endIn = [&](const Case& c) {
        closeAllWindows();
        delegate.reset();
        apptest::resetAppSingletons();
        exits.clear();
        AppSettings::setDefaultFrameRatio(0);
        AppDelegate& app = makeDelegate();
        app.applicationDidFinishLaunching();
        const QString autoSaved = ZQTrackManager::autoSaveFilePath();
        QFile::remove(autoSaved);
        for (const QString& left : projectsBesideAutoSaveFile()) QFile::remove(left);
        AppSettings::clearDefoultSave();
        // In a folder of its own, which the failing writer moves aside.
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Work"))));
        const QString file = writeProject(QStringLiteral("Work/Mine.ve"));
        ASSERT_TRUE(manager().openFile(file).isNull());
        manager().tracklists().removeLast();  // the work: three tracks, the file holds four
        manager().setProjectChange(true);
        if (c.earlier != Earlier::None) {
            writeFile(autoSaved, kEarlierWork);
            AppSettings::setDefoultSavework(autoSaved);
            if (c.earlier == Earlier::OnOffer) manager().holdForRecoveryOffer(autoSaved);
        }
        const QString markerBefore = marker();

        shelltest::FailingWriter* writer = failSaves();
        if (!c.autoSaveFails) writer->onlyIn = QFileInfo(file).absolutePath();
        appkit::LogCatcher log;
        app.requestTermination(c.source);
        restoreSaves();
        EXPECT_EQ(exits, QList<int>{0}) << "it ends all the same";
        EXPECT_FALSE(savePrompt());
        EXPECT_EQ(log.count(QStringLiteral("could not be saved")), 1) << log.lines().join("\n").toStdString();
        EXPECT_EQ(ZQProjectFile::read(file).tracks.size(), 4) << "the own file is as it was";
        if (c.earlier != Earlier::None) {
            EXPECT_EQ(bytesOf(autoSaved).toStdString(), kEarlierWork.toStdString())
                << "the earlier run's work is whole";
        }
        const QStringList beside = projectsBesideAutoSaveFile();
        switch (c.kept) {
            case Kept::InTheAutoSaveFile: {
                EXPECT_EQ(marker(), autoSaved);
                const ZQProjectFile::Contents kept = ZQProjectFile::read(autoSaved);
                ASSERT_TRUE(kept.ok()) << kept.error.message.toStdString();
                EXPECT_EQ(kept.tracks.size(), 3) << "the work as it stood";
                EXPECT_EQ(beside.join(" ").toStdString(), "");
                break;
            }
            case Kept::BesideIt: {
                EXPECT_EQ(marker().toStdString(), markerBefore.toStdString())
                    << "the next launch offers the earlier work";
                expectWorkKeptBesideAutoSaveFile(log, 3);
                break;
            }
            case Kept::Nowhere:
                EXPECT_EQ(marker(), markerBefore) << "the marker names nothing new";
                EXPECT_EQ(log.count(QStringLiteral("could not be kept for recovery")), 1);
                EXPECT_EQ(beside.join(" ").toStdString(), "");
                break;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        endIn(c);
    }
}

// An earlier run's work that this run has not recovered or declined is no auto-save of this run's. An end
// in the quarter second before the main window offers it, after a document handed over found no window to
// offer it over, or after OK before the offered work opens, writes nothing over it and keeps its marker,
// so that the next launch offers it. This run's unsaved work cannot go there: an end nobody can be asked
// about keeps it in a file beside it, a quit that can ask stays and says why; an unchanged project goes
// nowhere.
TEST_F(ShellFixture, AnEndBeforeAnEarlierRunsWorkIsSettledLeavesItWholeAndOnOffer) {
    enum class Moment { BeforeTheOffer, NoWindowForTheOffer, AfterOkBeforeTheOpen };
    enum class Work { Unchanged, KeptBeside, Asked };
    struct Case {
        const char* what;
        Moment moment;
        TerminationSource source;
        Work work;  // this run's work, and where it goes
    } cases[] = {
        {"a signal before the offer", Moment::BeforeTheOffer, TerminationSource::Signal, Work::Unchanged},
        {"a session end before the offer, with work", Moment::BeforeTheOffer, TerminationSource::SessionEnd,
         Work::KeptBeside},
        {"the tray's quit before the offer, with work", Moment::BeforeTheOffer, TerminationSource::Menu,
         Work::Asked},
        {"a session end with no window for the offer", Moment::NoWindowForTheOffer,
         TerminationSource::SessionEnd, Work::Unchanged},
        {"a signal with no window for the offer, with work", Moment::NoWindowForTheOffer,
         TerminationSource::Signal, Work::KeptBeside},
        {"a signal after OK, before the offered work opens", Moment::AfterOkBeforeTheOpen,
         TerminationSource::Signal, Work::Unchanged},
    };
    // One case; a fatal failure ends that case alone.
    const auto endIn = [&](const Case& c) {
        closeAllWindows();
        delegate.reset();
        apptest::resetAppSingletons();
        exits.clear();
        const QString document = writeProject(QStringLiteral("Doc.ve"));
        const QString autoSaved = ZQTrackManager::autoSaveFilePath();
        for (const QString& left : projectsBesideAutoSaveFile()) QFile::remove(left);
        writeFile(autoSaved, kEarlierWork);
        AppSettings::setDefoultSavework(autoSaved);
        AppSettings::setDefaultFrameRatio(0);
        AppDelegate& app = makeDelegate();
        app.applicationDidFinishLaunching();
        ASSERT_TRUE(app.window());
        appkit::LogCatcher log;
        if (c.moment == Moment::NoWindowForTheOffer) {
            closeAllWindows();  // the main window is gone before its offer
            ASSERT_FALSE(app.frontWindow());
        }
        if (c.work != Work::Unchanged) {
            manager().tracklists().removeLast();  // the work: three tracks
            manager().setProjectChange(true);
        }
        if (c.moment == Moment::NoWindowForTheOffer) {
            app.applicationOpenUrls({document});
            EXPECT_EQ(log.count(QStringLiteral("no window for the recovery offer")), 1);
            advance(AppDelegate::kDocumentOpenDelay - 0.1);
            ASSERT_TRUE(manager().currentFileName().isEmpty()) << "the document is not open yet";
            ASSERT_FALSE(recoveryPrompt()) << "nothing has offered the earlier work";
        } else if (c.moment == Moment::BeforeTheOffer) {
            advance(ZQMainWindow::kRecoveryOfferDelay - 0.05);
            ASSERT_FALSE(recoveryPrompt()) << "nothing has offered the earlier work yet";
        } else {
            advance(ZQMainWindow::kRecoveryOfferDelay + 0.05);
            auto* offer = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
            ASSERT_TRUE(offer);
            click(offer->saveBtn());
            advance(ZQMainWindow::kRecoveryOpenDelay - 0.1);
            ASSERT_EQ(manager().tracklists().size(), 4) << "the offered work is not open yet";
        }

        app.requestTermination(c.source);
        EXPECT_EQ(bytesOf(autoSaved).toStdString(), kEarlierWork.toStdString())
            << "the earlier run's work is whole";
        EXPECT_EQ(marker().toStdString(), autoSaved.toStdString()) << "the next launch offers it";
        const QStringList beside = projectsBesideAutoSaveFile();
        switch (c.work) {
            case Work::Unchanged:
                EXPECT_EQ(exits, QList<int>{0});
                EXPECT_EQ(beside.join(" ").toStdString(), "") << "an unchanged project is written nowhere";
                break;
            case Work::KeptBeside:
                EXPECT_EQ(exits, QList<int>{0});
                expectWorkKeptBesideAutoSaveFile(log, 3);
                break;
            case Work::Asked: {
                EXPECT_TRUE(exits.isEmpty()) << "staying is the only way not to lose the work";
                ZQWorkChangeSaveWindow* prompt = savePrompt();
                ASSERT_TRUE(prompt);
                EXPECT_FALSE(prompt->openNewProject());
                EXPECT_TRUE(prompt->errorLabel()->isVisible()) << "the prompt says why";
                EXPECT_EQ(beside.join(" ").toStdString(), "") << "the user says where it goes";
                break;
            }
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        endIn(c);
        // The steps the ended run left (the document's open) run out here, not in the next case.
        advance(AppDelegate::kDocumentOpenDelay + AppDelegate::kDocumentSettleDelay);
    }
}

// An earlier run's auto-save file that is gone holds no work to keep this run's from: an end in the quarter
// second before the main window's offer, after the file went, writes this run's unsaved work into the
// auto-save file and points the marker at it, so that the next launch offers it (a file beside it would be
// offered by nobody: the marker of a file that is gone reads as none).
TEST_F(ShellFixture, AnEarlierRunsAutoSaveFileThatIsGoneKeepsNoEndFromTheAutoSaveFile) {
    const QString autoSaved = ZQTrackManager::autoSaveFilePath();
    writeFile(autoSaved, kEarlierWork);
    AppSettings::setDefoultSavework(autoSaved);
    AppSettings::setDefaultFrameRatio(0);
    AppDelegate& app = makeDelegate();
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(app.window());
    advance(ZQMainWindow::kRecoveryOfferDelay - 0.05);
    ASSERT_FALSE(recoveryPrompt()) << "nothing has offered the earlier work yet";
    ASSERT_TRUE(QFile::remove(autoSaved)) << "the earlier run's file goes";
    manager().tracklists().removeLast();  // the work: three tracks
    manager().setProjectChange(true);
    appkit::LogCatcher log;
    app.requestTermination(TerminationSource::Signal);
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(log.count(QStringLiteral("could not be saved")), 0) << log.lines().join("\n").toStdString();
    const ZQProjectFile::Contents kept = ZQProjectFile::read(autoSaved);
    ASSERT_TRUE(kept.ok()) << kept.error.message.toStdString();
    EXPECT_EQ(kept.tracks.size(), 3) << "this run's work is in the auto-save file";
    EXPECT_EQ(AppSettings::defoultSaveWork(), autoSaved) << "and the next launch offers it";
    EXPECT_EQ(projectsBesideAutoSaveFile().join(" ").toStdString(), "");
}

// Work kept beside an earlier run's work goes to a file of its own: a file already there (the work an end
// of another run kept beside it) or a link, even one to nothing, is left as it is.
TEST_F(ShellFixture, WorkKeptBesideAnEarlierRunsWorkReplacesNoFileThatIsThere) {
    const QString autoSaved = ZQTrackManager::autoSaveFilePath();
    const QFileInfo autoSavedInfo(autoSaved);
    const auto beside = [&](int n) {
        return autoSavedInfo.dir().filePath(QStringLiteral("%1-%2.%3")
                                                .arg(autoSavedInfo.completeBaseName())
                                                .arg(n)
                                                .arg(autoSavedInfo.suffix()));
    };
    writeFile(autoSaved, kEarlierWork);
    const QByteArray keptBefore("work another run's end kept beside it");
    writeFile(beside(2), keptBefore);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere.ve")), beside(3))) << "a link to nothing";
    const QString linked = writeFile(path(QStringLiteral("linked.ve")), "a file a link names");
    ASSERT_TRUE(QFile::link(linked, beside(4)));
    AppSettings::setDefoultSavework(autoSaved);
    AppSettings::setDefaultFrameRatio(0);
    AppDelegate& app = makeDelegate();
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(app.window());
    // The untitled work, with unsaved changes, before the main window's offer: it may not go into the
    // auto-save file.
    manager().tracklists().removeLast();
    manager().setProjectChange(true);
    appkit::LogCatcher log;
    app.requestTermination(TerminationSource::SessionEnd);
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(bytesOf(autoSaved).toStdString(), kEarlierWork.toStdString());
    EXPECT_EQ(bytesOf(beside(2)).toStdString(), keptBefore.toStdString()) << "the file there is whole";
    EXPECT_TRUE(QFileInfo(beside(3)).isSymLink()) << "the link to nothing is left";
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere.ve")))) << "and made nothing";
    EXPECT_TRUE(QFileInfo(beside(4)).isSymLink());
    EXPECT_EQ(bytesOf(linked).toStdString(), "a file a link names");
    const ZQProjectFile::Contents kept = ZQProjectFile::read(beside(5));
    ASSERT_TRUE(kept.ok()) << kept.error.message.toStdString();
    EXPECT_EQ(kept.tracks.size(), 3) << "the work went to the first free name";
    EXPECT_EQ(log.count(beside(5)), 1) << "the log says where it is";
    EXPECT_EQ(marker(), autoSaved) << "the next launch offers the earlier work";
}

TEST_F(ShellFixture, ASignalWithUnsavedChangesWritesTheProjectWithoutAPrompt) {
    AppSettings::setDefaultFrameRatio(0);
    AppDelegate& app = makeDelegate();
    app.applicationDidFinishLaunching();
    const QString file = writeProject(QStringLiteral("Mine.ve"));
    ASSERT_TRUE(manager().openFile(file).isNull());
    const auto before = QFileInfo(file).lastModified();
    manager().tracklists().removeLast();
    manager().setProjectChange(true);
    manager().setCanQuit(false);
    app.requestTermination(TerminationSource::Signal);
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_FALSE(savePrompt());
    EXPECT_FALSE(manager().projectChange()) << "written into its own file";
    auto reread = ZQProjectFile::read(file);
    ASSERT_TRUE(reread.error.isNull());
    EXPECT_EQ(reread.tracks.size(), 3);
    (void)before;
}

TEST_F(ShellFixture, QuitWhileTheStartWindowShowsAsksOverIt) {
    AppSettings::setDefaultFrameRatio(-1);
    AppDelegate& app = makeDelegate();
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(app.mainSelectWindow());
    app.requestTermination(TerminationSource::Window);
    EXPECT_TRUE(exits.isEmpty());
    ZQWorkChangeSaveWindow* prompt = savePrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->parentWidget()->window(), static_cast<QWidget*>(app.mainSelectWindow()));
}

TEST_F(ShellFixture, ClosingTheStartWindowEndsWithoutWritingAndKeepsAnEarlierRecovery) {
    const QString earlier = path("earlier.ve");
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier");
    file.close();
    AppSettings::setDefoultSavework(earlier);
    AppSettings::setDefaultFrameRatio(-1);
    AppDelegate& app = makeDelegate();
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(app.mainSelectWindow());
    app.mainSelectWindow()->winButtonActionForClose();
    drain();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_FALSE(QFile::exists(ZQTrackManager::autoSaveFilePath()));
    EXPECT_EQ(marker(), earlier) << "this run wrote nothing: the earlier offer stays";
}

TEST_F(ShellFixture, TheWindowManagersCloseOfTheStartWindowEndsAsItsCloseButtonDoes) {
    const QString earlier = path("earlier.ve");
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier");
    file.close();
    enum class Way { CloseButton, WindowManager };
    for (Way way : {Way::CloseButton, Way::WindowManager}) {
        SCOPED_TRACE(way == Way::CloseButton ? "the close button" : "the window manager");
        closeAllWindows();
        delegate.reset();
        apptest::resetAppSingletons();
        exits.clear();
        AppSettings::setDefoultSavework(earlier);
        AppSettings::setDefaultFrameRatio(-1);
        AppDelegate& app = makeDelegate();
        app.applicationDidFinishLaunching();
        QPointer<ZQMainSelectWindow> start = app.mainSelectWindow();
        ASSERT_TRUE(start && start->isVisible());
        if (way == Way::CloseButton) {
            click(start->closeButton());
        } else {
            // The platform's close request, as Alt+F4 or the taskbar send it.
            ASSERT_TRUE(start->windowHandle());
            start->windowHandle()->close();
        }
        drain();
        EXPECT_FALSE(savePrompt()) << "no question over a closed window";
        EXPECT_EQ(exits, QList<int>{0});
        EXPECT_FALSE(QFile::exists(ZQTrackManager::autoSaveFilePath()));
        EXPECT_EQ(marker(), earlier) << "this run wrote nothing: the earlier offer stays";
    }
}

TEST_F(ShellFixture, ServicesSaveStepIsTheQuitDecisionsWithoutAPrompt) {
    AppSettings::setDefaultFrameRatio(0);
    makeDelegate().applicationDidFinishLaunching();
    manager().setProjectChange(true);
    failSaves();
    const core::Error error = ShellServices::instance().saveForTermination();
    restoreSaves();
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(savePrompt());
    EXPECT_TRUE(ShellServices::instance().saveForTermination().isNull());
    EXPECT_TRUE(QFile::exists(ZQTrackManager::autoSaveFilePath()));
    EXPECT_TRUE(exits.isEmpty());
}

// ---- Documents ----

class DocumentsTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        AppSettings::setDefaultFrameRatio(0);
        makeDelegate().applicationDidFinishLaunching();
        ASSERT_TRUE(delegate->window());
        advance(0.3);  // past the launch's own steps
        first = writeProject(QStringLiteral("First.ve"));
        second = writeProject(QStringLiteral("Second.ve"));
    }
    // What an earlier run's auto-save left behind: the project as it stands now in the auto-save file, and
    // the marker naming it. This run wrote neither.
    void markEarlierRun() {
        const auto archive =
            ZQProjectFile::encode(ZQAVBuilder::sharedInstance().preViewRatio(), manager().tracklists());
        ASSERT_TRUE(archive.ok());
        autoSaved = ZQTrackManager::autoSaveFilePath();
        ASSERT_TRUE(ZQProjectFile::Writer().write(autoSaved, archive.data).isNull());
        AppSettings::setDefoultSavework(autoSaved);
        ASSERT_EQ(marker(), autoSaved);
    }
    // With unsaved changes `choose` brings the save prompt for `path` (cancelled here); without, it opens
    // `path` and the window takes `title`.
    void expectAskedWithUnsavedChangesElseOpened(const std::function<void()>& choose, const QString& path,
                                                 const QString& title) {
        manager().setProjectChange(true);
        choose();
        ZQWorkChangeSaveWindow* prompt = savePrompt();
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->openNewUrl(), path);
        prompt->actionForCancel();
        drain();
        manager().setProjectChange(false);
        choose();
        EXPECT_EQ(manager().currentFileName(), path);
        EXPECT_EQ(delegate->window()->title(), kit::ShownName::isolated(title));
    }
    QString first, second, autoSaved;
};

TEST_F(DocumentsTest, TheFirstOfTwoPathsOpensOneSecondLaterAndSettlesTwoSecondsAfter) {
    delegate->applicationOpenUrls({first, second});
    EXPECT_TRUE(ZQAVEditTools::instance().openWorkType());
    advance(0.9);
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    advance(0.11);
    EXPECT_EQ(manager().currentFileName(), first);
    EXPECT_EQ(delegate->window()->title(), kit::ShownName::isolated("First"));
    manager().setProjectChange(true);
    advance(1.9);
    EXPECT_TRUE(manager().projectChange());
    advance(0.11);
    EXPECT_FALSE(manager().projectChange());
}

TEST_F(DocumentsTest, UnsavedChangesBringThePromptWithThePathAndOpenNothing) {
    manager().setProjectChange(true);
    delegate->applicationOpenUrls({first});
    advance(0.25);
    EXPECT_FALSE(savePrompt());
    advance(0.05);
    ZQWorkChangeSaveWindow* prompt = savePrompt();
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->openNewProject());
    EXPECT_EQ(prompt->openNewUrl(), first);
    advance(3);
    EXPECT_TRUE(manager().currentFileName().isEmpty()) << "nothing opened before the user's choice";
}

TEST_F(DocumentsTest, ADamagedDocumentLeavesTheProjectAndShowsTheError) {
    const QString damaged = path("Damaged.ve");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bplist00 this is no project");
    file.close();
    const int tracks = int(manager().tracklists().size());
    delegate->applicationOpenUrls({damaged});
    advance(1.0);
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    EXPECT_EQ(manager().tracklists().size(), tracks);
    QMessageBox* alert = errorAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), AppSettings::GetAppLang("project_open_failed"));
}

TEST_F(DocumentsTest, TheDocumentsRecoveryOfferKeepsTheAutoSaveOffTheOfferedFileUntilAnswered) {
    manager().reloadData();  // the earlier run's work: eight rows
    markEarlierRun();
    QFile offered(autoSaved);
    ASSERT_TRUE(offered.open(QIODevice::ReadOnly));
    const QByteArray before = offered.readAll();
    offered.close();
    for (int i = 0; i < 4; ++i) manager().tracklists().removeLast();
    manager().setProjectChange(true);
    AppSettings::saveTime(QStringLiteral("1"));
    delegate->applicationOpenUrls({first});
    auto* prompt = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
    ASSERT_TRUE(prompt);
    advance(3 * ZQTrackManager::kAutoSaveTickSeconds + 1);
    ASSERT_TRUE(offered.open(QIODevice::ReadOnly));
    EXPECT_EQ(offered.readAll(), before) << "three ticks passed the offered file by";
    offered.close();
    click(prompt->saveBtn());
    advance(AppDelegate::kRecoveryChoiceDelay + 0.1);
    EXPECT_EQ(manager().tracklists().size(), 8) << "the offered project opened whole";
    // The document's question comes within the case, not in a case run after it.
    advance(AppDelegate::kDocumentPromptDelay);
    ZQWorkChangeSaveWindow* save = savePrompt();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->openNewUrl(), first);
}

TEST_F(DocumentsTest, AfterTheOfferDoNotSaveEndsTheProgramAndWritesNothing) {
    auto inode = [](const QString& file) {
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    markEarlierRun();
    AppSettings::saveTime(QStringLiteral("1"));
    delegate->applicationOpenUrls({first});
    auto* offer = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
    ASSERT_TRUE(offer);
    click(offer->cancelBtn());
    advance(AppDelegate::kRecoveryChoiceDelay + 0.1);
    ASSERT_EQ(manager().currentFileName(), first);

    // An edit, the close button, "Do not save": the answered offer refuses nothing, and nothing is written.
    manager().setProjectChange(true);
    const ino_t before = inode(first);
    click(delegate->window()->closeButton());
    ZQWorkChangeSaveWindow* prompt = savePrompt();
    ASSERT_TRUE(prompt);
    click(prompt->notSaveBtn());
    drain();
    EXPECT_EQ(exits, QList<int>{0}) << "the quit went ahead";
    EXPECT_EQ(inode(first), before) << "the edit was not written";
    EXPECT_TRUE(marker().isEmpty());
}

TEST_F(DocumentsTest, RecoveryComesFirstAndTheDocumentWaitsForTheSavePromptOfTheRecoveredProject) {
    markEarlierRun();
    delegate->applicationOpenUrls({first});
    auto* prompt = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(delegate->recoveryFile()) << "the document waits for the answer";
    click(prompt->saveBtn());
    advance(0.6);
    EXPECT_TRUE(manager().canQuit());
    advance(0.11);  // (a little over: the clock adds in floating point)
    EXPECT_FALSE(errorAlert());
    EXPECT_FALSE(manager().canQuit()) << "the auto-saved project was recovered";
    EXPECT_FALSE(delegate->recoveryFile());
    advance(AppDelegate::kDocumentPromptDelay + 0.1);
    // The recovered work exists only in the auto-save file: the document replaces it only once asked.
    ZQWorkChangeSaveWindow* save = savePrompt();
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->openNewProject());
    EXPECT_EQ(save->openNewUrl(), first);
    EXPECT_TRUE(manager().currentFileName().isEmpty()) << "nothing opened before the answer";
    click(save->notSaveBtn());
    advance(1);
    EXPECT_EQ(manager().currentFileName(), first);
    EXPECT_EQ(delegate->window()->title(), kit::ShownName::isolated("First"));
    EXPECT_TRUE(marker().isEmpty()) << "the recovered work was dropped by the user";
}

TEST_F(DocumentsTest, DecliningRecoveryOpensTheDocumentAndTheQuitIsNotRefused) {
    markEarlierRun();
    delegate->applicationOpenUrls({first});
    auto* prompt = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
    ASSERT_TRUE(prompt);
    click(prompt->cancelBtn());
    drain();
    EXPECT_TRUE(marker().isEmpty());
    advance(0.6);
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    advance(0.11);
    EXPECT_EQ(manager().currentFileName(), first);

    EXPECT_FALSE(delegate->recoveryFile());
    delegate->requestTermination(TerminationSource::Window);
    EXPECT_EQ(exits, QList<int>{0}) << "an answered offer leaves nothing that refuses the quit";
}

TEST_F(DocumentsTest, ASignalIsNeverRefused) {
    markEarlierRun();
    delegate->applicationOpenUrls({first});
    ASSERT_TRUE(delegate->recoveryFile());
    delegate->requestTermination(TerminationSource::Signal);
    EXPECT_EQ(exits, QList<int>{0});
}

TEST_F(DocumentsTest, RecentProjectThroughTheDelegateAsksOnlyWithUnsavedChanges) {
    manager().saveCurrentVallueWithFilePath(second);
    manager().openNewProjectWithRatioType(0);
    ASSERT_EQ(manager().filePathList(), QStringList{second});
    expectAskedWithUnsavedChangesElseOpened([&] { delegate->openSubFile(0); }, second, "Second");
    delegate->openSubFile(7);  // no such entry: nothing
    EXPECT_EQ(manager().currentFileName(), second);
}

QStringList menuTitles(const QMenu& menu) {
    QStringList titles;
    for (const QAction* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

TEST_F(DocumentsTest, TheDockMenuListsTheRecentProjectsOldestFirstAndOpensTheChosenOne) {
    std::unique_ptr<QMenu> none(delegate->applicationDockMenu());
    EXPECT_TRUE(none->actions().isEmpty());

    manager().saveCurrentVallueWithFilePath(first);
    manager().saveCurrentVallueWithFilePath(second);
    manager().openNewProjectWithRatioType(0);
    ASSERT_EQ(manager().filePathList(), (QStringList{first, second}));
    std::unique_ptr<QMenu> menu(delegate->applicationDockMenu());
    EXPECT_EQ(menuTitles(*menu), (QStringList{"First", "Second"}));
    EXPECT_EQ(menu->actions().at(1)->data().toInt(), 1);
    std::unique_ptr<QMenu> again(delegate->applicationDockMenu());
    EXPECT_NE(again.get(), menu.get()) << "each request builds a new menu";

    // Unsaved changes go through the save prompt, as the other ways to open a project do.
    expectAskedWithUnsavedChangesElseOpened([&] { menu->actions().at(1)->trigger(); }, second, "Second");
}

TEST_F(DocumentsTest, TheTrayMenuOffersTheRecentProjectsAsTheListStandsWhenItOpens) {
    trayAvailable = true;
    manager().saveCurrentVallueWithFilePath(first);
    manager().openNewProjectWithRatioType(0);
    manager().setProjectChange(false);
    ShellServices::instance().hideApplication();
    ASSERT_TRUE(delegate->trayIcon());
    QMenu* menu = delegate->trayIcon()->contextMenu();
    const QStringList tail = menuTitles(*menu).mid(menuTitles(*menu).size() - 2);
    EXPECT_EQ(tail, (QStringList{"Show window", menu->actions().last()->text()}));
    EXPECT_EQ(menuTitles(*menu), (QStringList{"First", "-"} + tail));

    // The list changed while the window was hidden: the next opening of the menu shows it as it is.
    manager().filePathList().append(second);
    const auto openMenu = [&] {
        menu->popup(QPoint(40, 40));
        drain();
        menu->hide();
    };
    openMenu();
    EXPECT_EQ(menuTitles(*menu), (QStringList{"First", "Second", "-"} + tail));
    openMenu();
    EXPECT_EQ(menuTitles(*menu), (QStringList{"First", "Second", "-"} + tail))
        << "entries are replaced, not added";

    // Choosing one brings the window back with that project.
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(delegate->window()->isVisible());
    EXPECT_EQ(manager().currentFileName(), second);

    manager().filePathList().clear();
    openMenu();
    EXPECT_EQ(menuTitles(*menu), tail) << "no recent projects: no entries and no separator";
}

// ---- Hiding ----

TEST_F(ShellFixture, HidingGoesToTheTrayWhoseQuitRunsTheQuitDecision) {
    trayAvailable = true;
    AppSettings::setDefaultFrameRatio(0);
    AppDelegate& app = makeDelegate();
    app.applicationDidFinishLaunching();
    ShellServices::instance().hideApplication();
    ASSERT_TRUE(app.trayIcon());
    EXPECT_TRUE(app.trayIcon()->isVisible());
    EXPECT_FALSE(app.window()->isVisible());
    QAction* quit = app.trayIcon()->contextMenu()->findChild<QAction*>(QStringLiteral("trayQuitItem"));
    QAction* show = app.trayIcon()->contextMenu()->findChild<QAction*>(QStringLiteral("trayShowItem"));
    ASSERT_TRUE(quit && show);
    EXPECT_EQ(show->text(), "Show window");
    show->trigger();
    EXPECT_TRUE(app.window()->isVisible());
    EXPECT_FALSE(app.trayIcon()->isVisible());

    // The quit decision, not a bare exit: while nothing may quit it asks.
    ShellServices::instance().hideApplication();
    manager().setCanQuit(false);
    quit->trigger();
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_TRUE(savePrompt());
    manager().setCanQuit(true);
    quit->trigger();
    EXPECT_EQ(exits, QList<int>{0});
}

}  // namespace
