// The recovery offer meeting a document handed over by a second launch, step by step: the program's own
// start-up in this process (the single-instance channel, the delegate, the real windows), and the real
// Morvella binary launched as a child with a document, with or without XDG_RUNTIME_DIR.
// An earlier run's auto-saved untitled work is on offer after the aspect choice: one offer stays on the
// screen; the document opens once the offer is answered; "Do not save" on the way out ends the program and
// writes nothing. The running program's own auto-save is no earlier run's work: a document handed over after
// a tick meets the save prompt, never an offer, and each answer keeps or drops exactly what it says; a run
// killed after a tick leaves its work on offer to the next launch. Every way into the main window (a
// ratio, "Open project…", a document at launch or from the file manager) meets an earlier run's work with
// the offer, and a project asked for on the way waits for the answer.
#include "tests/app_shell/ShellTestSupport.h"

#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "ZQToolsKit/Tools/ShownName.h"
#include "app/controls/ZQSideBar.h"
#include "app/controls/ZQSideBarButtonCell.h"
#include "app/dialogs/ZQFileRecoveryWindow.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItem.h"
#include "app/library/templates/ZQTextLibraryView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackModel.h"
#include "app/project/ZQTrackType.h"
#include "app/services/ShellServices.h"
#include "app/shell/ShellProgram.h"
#include "app/shell/ZQFrameOptionButton.h"
#include "app/shell/ZQMainSelectWindow.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQTrackView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "platform/core/Folders.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

namespace {

using shelltest::Program;
using shelltest::ShellFixture;

// What every hand-over case needs: the files' bytes, the offers on the screen, and a second launch.
class HandOverFixture : public ShellFixture {
  protected:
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
    // This process as the first instance: the program starts, 16:9 is chosen in its start window, and the
    // time the main window takes to offer a recovery passes.
    void startWithAspectChoice(ShellProgram& program, QPointer<ZQMainWindow>& window) {
        ASSERT_FALSE(program.handOver()) << "the first instance";
        program.start(ShellProgram::Services::Keep);
        drain();
        QPointer<ZQMainSelectWindow> startWindow = program.delegate().mainSelectWindow();
        ASSERT_TRUE(startWindow);
        click(startWindow->ratio169Button());
        window = program.delegate().window();
        ASSERT_TRUE(window);
        advance(ZQMainWindow::kRecoveryOfferDelay + 0.05);
    }
};

class RecoveryHandOverTest : public HandOverFixture {
  protected:
    void SetUp() override {
        HandOverFixture::SetUp();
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
    void runSequence(bool recover, bool secondWithRuntime) {
        ShellProgram program({QStringLiteral("Morvella")});
        // The aspect choice, then the offer.
        QPointer<ZQMainWindow> window;
        ASSERT_NO_FATAL_FAILURE(startWithAspectChoice(program, window));
        AppDelegate& app = program.delegate();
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
        EXPECT_EQ(window->title(), kit::ShownName::isolated("other"));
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

// The recovered project lives only in the auto-save file until it is saved: a project opened from the
// keyboard replaces it only once asked, and once it is saved the tray's quit has nothing to ask about.
TEST_F(RecoveryHandOverTest, ARecoveredProjectIsAskedAboutUntilItIsSaved) {
    trayAvailable = true;
    ShellProgram program({QStringLiteral("Morvella")});
    QPointer<ZQMainWindow> window;
    ASSERT_NO_FATAL_FAILURE(startWithAspectChoice(program, window));
    AppDelegate& app = program.delegate();
    auto* offer = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
    ASSERT_TRUE(offer);
    click(offer->saveBtn());
    advance(ZQMainWindow::kRecoveryOpenDelay + 0.1);
    ASSERT_EQ(manager().tracklists().size(), 8) << "recovered";
    ASSERT_FALSE(manager().projectChange());

    const auto press = [&](Qt::Key key) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, key, Qt::ControlModifier);
        drain();
    };
    chooser().scriptAnswer({other});
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_O));
    ZQWorkChangeSaveWindow* asked = savePrompt();
    ASSERT_TRUE(asked) << "opening another project asks before the recovered work goes";
    EXPECT_EQ(asked->openNewUrl(), other);
    click(asked->cancelBtn());
    drain();
    EXPECT_EQ(manager().tracklists().size(), 8) << "Cancel keeps the recovered project";
    EXPECT_TRUE(manager().currentFileName().isEmpty());

    const QString saved = path(QStringLiteral("Recovered.ve"));
    chooser().scriptAnswer({saved});
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_S));
    ASSERT_EQ(manager().currentFileName(), saved);
    EXPECT_EQ(ZQProjectFile::read(saved).tracks.size(), 8);

    ShellServices::instance().hideApplication();
    ASSERT_TRUE(app.trayIcon());
    QAction* quit = app.trayIcon()->contextMenu()->findChild<QAction*>(QStringLiteral("trayQuitItem"));
    ASSERT_TRUE(quit);
    quit->trigger();
    drain();
    EXPECT_FALSE(savePrompt()) << "the saved project leaves nothing to ask about";
    EXPECT_EQ(exits, QList<int>{0});
    closeAllWindows();
}

// Every way into the main window meets the earlier run's work, which nothing of this run has offered yet:
// the aspect choice (a button of the start window, or the ratio stored), "Open project…" in the start
// window, a document given at launch, and a document opened from the file manager (a second launch hands
// it over while the start window shows); and a project chosen with Ctrl+O before the offer shows. The work
// is offered once the main window shows, before anything settles the marker. A project asked for waits for
// the answer, as a document does. Recovering loads the work as the untitled project (a project asked for
// is asked about after it, and its file never receives the recovered work); declining drops the marker,
// leaves the file and opens the project asked for; a program that ends with the offer unanswered leaves
// both, for the next launch to offer.
enum class Way {
    RatioButton,
    StoredRatio,
    OpenProject,
    DocumentAtLaunch,
    DocumentFromFileManager,
    CtrlOFirst
};
enum class Reply { Recover, Decline, EndUnanswered };

const char* nameOf(Way way) {
    switch (way) {
        case Way::RatioButton:
            return "RatioButton";
        case Way::StoredRatio:
            return "StoredRatio";
        case Way::OpenProject:
            return "OpenProject";
        case Way::DocumentAtLaunch:
            return "DocumentAtLaunch";
        case Way::DocumentFromFileManager:
            return "DocumentFromFileManager";
        case Way::CtrlOFirst:
            break;
    }
    return "CtrlOFirst";
}

const char* nameOf(Reply reply) {
    switch (reply) {
        case Reply::Recover:
            return "Recover";
        case Reply::Decline:
            return "Decline";
        case Reply::EndUnanswered:
            break;
    }
    return "EndUnanswered";
}

void PrintTo(Way way, std::ostream* out) {
    *out << nameOf(way);
}

void PrintTo(Reply reply, std::ostream* out) {
    *out << nameOf(reply);
}

class EveryWayInTest : public RecoveryHandOverTest,
                       public testing::WithParamInterface<std::tuple<Way, Reply>> {};

TEST_P(EveryWayInTest, OffersTheEarlierRunsWorkOnceTheMainWindowShows) {
    const auto [way, reply] = GetParam();
    const QByteArray offered = read(autoSaved);
    const QByteArray otherBytes = read(other);
    if (way == Way::StoredRatio || way == Way::CtrlOFirst) AppSettings::setDefaultFrameRatio(0);
    QStringList arguments{QStringLiteral("Morvella")};
    if (way == Way::DocumentAtLaunch) arguments << other;
    ShellProgram program(arguments);
    ASSERT_FALSE(program.handOver()) << "the first instance";
    program.start(ShellProgram::Services::Keep);
    drain();
    AppDelegate& app = program.delegate();
    const bool startWindow =
        way == Way::RatioButton || way == Way::OpenProject || way == Way::DocumentFromFileManager;
    QPointer<ZQMainSelectWindow> start = app.mainSelectWindow();
    ASSERT_EQ(bool(start), startWindow);
    switch (way) {
        case Way::RatioButton:
            click(start->ratio169Button());
            break;
        case Way::OpenProject:
            chooser().scriptAnswer({other});
            click(start->openButton());
            drain();
            break;
        case Way::CtrlOFirst: {
            QPointer<ZQMainWindow> first = app.window();
            ASSERT_TRUE(first);
            first->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(first));
            chooser().scriptAnswer({other});
            QTest::keyClick(first, Qt::Key_O, Qt::ControlModifier);
            drain();
            // The choice brings the offer before the main window's own time for it.
            ASSERT_TRUE(recoveryPrompt()) << "the project chosen is asked for after the offer";
            ASSERT_TRUE(manager().currentFileName().isEmpty()) << "the project chosen waits";
            break;
        }
        case Way::DocumentFromFileManager:
            ASSERT_NO_FATAL_FAILURE(launchSecond(other, true));
            ASSERT_TRUE(testsupport::waitUntil([&] {
                drain();
                return bool(app.window());
            })) << "the document handed over brings the main window";
            break;
        case Way::StoredRatio:
        case Way::DocumentAtLaunch:
            break;
    }
    QPointer<ZQMainWindow> window = app.window();
    ASSERT_TRUE(window && window->isVisible());
    advance(ZQMainWindow::kRecoveryOfferDelay + 0.05);
    auto* offer = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
    ASSERT_TRUE(offer) << "the earlier run's work is offered";
    EXPECT_EQ(offers(), 1);
    EXPECT_EQ(marker(), autoSaved) << "nothing settled the marker before the answer";
    // A project asked for on the way in waits for the answer.
    const bool asked = way == Way::OpenProject || way == Way::DocumentAtLaunch ||
                       way == Way::DocumentFromFileManager || way == Way::CtrlOFirst;
    EXPECT_EQ(app.recoveryFile(), asked);
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    EXPECT_FALSE(errorAlert());

    switch (reply) {
        case Reply::Recover: {
            click(offer->saveBtn());
            advance(std::max(ZQMainWindow::kRecoveryOpenDelay, AppDelegate::kRecoveryChoiceDelay) + 0.1);
            EXPECT_EQ(manager().tracklists().size(), 8) << "the earlier run's work was recovered";
            EXPECT_TRUE(manager().currentFileName().isEmpty()) << "as the untitled project";
            EXPECT_EQ(window->title(), AppSettings::GetAppLang(QStringLiteral("untitled")));
            EXPECT_EQ(marker(), autoSaved) << "until it is saved, an end without a save offers it again";
            if (asked) {
                advance(AppDelegate::kDocumentPromptDelay + 0.1);
                ZQWorkChangeSaveWindow* ask = savePrompt();
                ASSERT_TRUE(ask) << "the project asked for replaces the recovered work only once asked";
                EXPECT_EQ(ask->openNewUrl(), other);
                click(ask->cancelBtn());
                drain();
            }
            // The recovered work goes on in the auto-save file, never in the project opened before it.
            manager().tracklists().append(ZQTrackModel::create(ZQTrackTypeText, 8));
            manager().setProjectChange(true);
            advance(ZQTrackManager::kAutoSaveTickSeconds);
            EXPECT_EQ(ZQProjectFile::read(autoSaved).tracks.size(), 9);
            EXPECT_EQ(read(other), otherBytes);
            break;
        }
        case Reply::Decline:
            click(offer->cancelBtn());
            advance(AppDelegate::kRecoveryChoiceDelay + 0.1);
            EXPECT_TRUE(marker().isEmpty()) << "declined: the next launch offers nothing";
            EXPECT_EQ(read(autoSaved), offered) << "the file stays where it is";
            EXPECT_EQ(manager().currentFileName(), asked ? other : QString())
                << "the project asked for is open";
            EXPECT_EQ(manager().tracklists().size(), 4);
            break;
        case Reply::EndUnanswered:
            // The main window's close, as the window manager sends it, while the offer waits.
            ASSERT_TRUE(window->windowHandle());
            window->windowHandle()->close();
            drain();
            EXPECT_EQ(exits, QList<int>{0}) << "the program ends";
            EXPECT_EQ(marker(), autoSaved) << "the next launch offers the work";
            EXPECT_EQ(read(autoSaved), offered) << "whole";
            EXPECT_EQ(read(other), otherBytes);
            break;
    }
    EXPECT_FALSE(errorAlert());
    closeAllWindows();
}

INSTANTIATE_TEST_SUITE_P(
    Table, EveryWayInTest,
    testing::Combine(testing::Values(Way::RatioButton, Way::StoredRatio, Way::OpenProject,
                                     Way::DocumentAtLaunch, Way::DocumentFromFileManager, Way::CtrlOFirst),
                     testing::Values(Reply::Recover, Reply::Decline, Reply::EndUnanswered)),
    [](const testing::TestParamInfo<std::tuple<Way, Reply>>& info) {
        return std::string(nameOf(std::get<0>(info.param))) + nameOf(std::get<1>(info.param));
    });

// A project chosen in the start window that turns out damaged is opened only once the offer is answered:
// its error then shows over a window that takes the answer, never under the offer, which it would block.
TEST_F(RecoveryHandOverTest, ADamagedProjectChosenInTheStartWindowShowsItsErrorAfterTheOffer) {
    const QString damaged = path(QStringLiteral("Damaged.ve"));
    writeFile(damaged, "bplist00 this is no project");
    ShellProgram program({QStringLiteral("Morvella")});
    ASSERT_FALSE(program.handOver());
    program.start(ShellProgram::Services::Keep);
    drain();
    QPointer<ZQMainSelectWindow> start = program.delegate().mainSelectWindow();
    ASSERT_TRUE(start);
    chooser().scriptAnswer({damaged});
    click(start->openButton());
    drain();
    advance(ZQMainWindow::kRecoveryOfferDelay + 0.05);
    auto* offer = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
    ASSERT_TRUE(offer);
    EXPECT_FALSE(errorAlert()) << "nothing stands between the user and the offer";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    click(offer->cancelBtn());
    advance(AppDelegate::kRecoveryChoiceDelay + 0.1);
    EXPECT_TRUE(errorAlert()) << "the damaged project's error shows once the offer is answered";
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    EXPECT_TRUE(marker().isEmpty());
    closeAllWindows();
}

// The user's own session: the program started here with nothing of an earlier run, an auto-save tick
// every minute, the aspect choice first; other.ve is the document a second launch hands over.
class OwnAutoSaveTest : public HandOverFixture {
  protected:
    void SetUp() override {
        HandOverFixture::SetUp();
        other = writeProject(QStringLiteral("other.ve"));
        AppSettings::saveTime(QStringLiteral("1"));
        AppSettings::setDefaultFrameRatio(-1);
    }
    static qsizetype itemsOn(const ZQTrackManager::TrackList& tracks, uint32_t type) {
        for (const auto& track : tracks)
            if (track->trackType() == type) return track->trackItems().size();
        return -1;
    }
    qsizetype liveItemsOn(uint32_t type) const { return itemsOn(manager().tracklists(), type); }
    static qsizetype savedItemsOn(const QString& file, uint32_t type) {
        return itemsOn(ZQProjectFile::read(file).tracks, type);
    }

    // Starts the program, chooses 16:9 and opens the Text library by its side-bar button.
    void start(ShellProgram& program, QPointer<ZQMainWindow>& window) {
        ASSERT_NO_FATAL_FAILURE(startWithAspectChoice(program, window));
        click(window->sideBar()->buttonAtRow(1));
        drain();
        auto* texts = window->findChild<ZQTextLibraryView*>();
        ASSERT_TRUE(texts && texts->isVisible()) << "the Text library shows";
    }
    // The "+" of the Text library's tile at `index`: the pointer comes over the tile's picture (where the
    // tile is laid out; a lay-out animation may still be moving its view there) through the window as the
    // window system delivers it, which shows the "+", and clicks it.
    void addText(ZQMainWindow* window, int index) {
        auto* texts = window->findChild<ZQTextLibraryView*>();
        ASSERT_TRUE(texts);
        JXGridView* grid = texts->gridView();
        auto* tile = qobject_cast<JXGridViewItem*>(grid->shownItem(index));
        ASSERT_TRUE(tile);
        ZQHoverButton* plus = tile->centerButton();
        ASSERT_TRUE(plus);
        QWindow* handle = window->windowHandle();
        ASSERT_TRUE(handle);
        const QRectF cell = grid->geometryNow().rectForItemAtIndex(index);
        const QPoint picture =
            grid->mapTo(window, QPointF(cell.center().x(), cell.top() + cell.height() * 3 / 8).toPoint());
        QTest::mouseMove(handle, picture - QPoint(int(cell.width() / 4), 0));
        QTest::mouseMove(handle, picture);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            drain();
            return plus->isVisible();
        })) << "the pointer over the tile shows its +";
        const qsizetype before = liveItemsOn(ZQTrackTypeText);
        QTest::mouseClick(plus, Qt::LeftButton, {}, plus->rect().center());
        advance(1);
        ASSERT_EQ(liveItemsOn(ZQTrackTypeText), before + 1);
    }
    // A picture dragged from the file manager onto the main row.
    void dropPicture(ZQMainWindow* window) {
        auto* timeline = qobject_cast<ZQTrackView*>(window->trackView());
        ASSERT_TRUE(timeline);
        int row = -1;
        for (int i = 0; i < manager().tracklists().size(); ++i)
            if (manager().tracklists()[i]->trackType() == ZQTrackTypeVideo) row = i;
        ZQBasicTrackTableCellView* cell = timeline->rowAt(row);
        ASSERT_TRUE(cell);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(testsupport::fixture(QStringLiteral("picture.png")))});
        const QPoint at(80, cell->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(cell)->event(&drop);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            advance(0.1);
            return liveItemsOn(ZQTrackTypeVideo) == 1;
        })) << "the picture lies on the main row";
    }
    // other.ve handed over by a second launch, up to the step it leads to in this program.
    void handOverOther(AppDelegate& app) {
        ASSERT_NO_FATAL_FAILURE(launchSecond(other, true));
        ASSERT_TRUE(testsupport::waitUntil([&] {
            drain();
            return ZQAVEditTools::instance().openWorkType();
        })) << "the document arrived";
        advance(AppDelegate::kDocumentPromptDelay + 0.1);
        EXPECT_EQ(offers(), 0) << "this run's own auto-save is no work of an earlier run";
        EXPECT_FALSE(app.recoveryFile());
    }

    QString other;
};

enum class Answer { Save, DoNotSave, Cancel };

const char* nameOf(Answer answer) {
    switch (answer) {
        case Answer::Save:
            return "Save";
        case Answer::DoNotSave:
            return "DoNotSave";
        case Answer::Cancel:
            break;
    }
    return "Cancel";
}

void PrintTo(Answer answer, std::ostream* out) {
    *out << nameOf(answer);
}

class OwnAutoSaveAnswerTest : public OwnAutoSaveTest, public testing::WithParamInterface<Answer> {};

// The work of a run, auto-saved by a tick and continued: a document handed over then is the save prompt's
// business, and the answer decides: "Save" writes the live work (through the Save As chooser) and opens
// the document, "No" drops it and opens the document, "Cancel" keeps the live work and the document waits
// for another day.
TEST_P(OwnAutoSaveAnswerTest, ADocumentHandedOverAfterATickAsksAboutTheLiveWork) {
    ShellProgram program({QStringLiteral("Morvella")});
    QPointer<ZQMainWindow> window;
    ASSERT_NO_FATAL_FAILURE(start(program, window));
    ASSERT_NO_FATAL_FAILURE(addText(window, 0));
    advance(ZQTrackManager::kAutoSaveTickSeconds);
    const QString autoSaved = ZQTrackManager::autoSaveFilePath();
    ASSERT_EQ(marker(), autoSaved) << "the tick wrote the untitled project";
    ASSERT_EQ(savedItemsOn(autoSaved, ZQTrackTypeText), 1);
    const QByteArray ticked = read(autoSaved);
    // More work since the tick: a second text and a picture.
    ASSERT_NO_FATAL_FAILURE(addText(window, 1));
    ASSERT_NO_FATAL_FAILURE(dropPicture(window));

    ASSERT_NO_FATAL_FAILURE(handOverOther(program.delegate()));
    ZQWorkChangeSaveWindow* prompt = savePrompt();
    ASSERT_TRUE(prompt) << "the live work is asked about before the document replaces it";
    EXPECT_EQ(prompt->openNewUrl(), other);
    EXPECT_EQ(liveItemsOn(ZQTrackTypeText), 2) << "nothing was loaded over the live work";
    EXPECT_EQ(liveItemsOn(ZQTrackTypeVideo), 1);

    const QString kept = path(QStringLiteral("Kept.ve"));
    switch (GetParam()) {
        case Answer::Save:
            chooser().scriptAnswer({kept});
            click(prompt->saveBtn());
            break;
        case Answer::DoNotSave:
            click(prompt->notSaveBtn());
            break;
        case Answer::Cancel:
            click(prompt->cancelBtn());
            break;
    }
    drain();
    advance(1);
    EXPECT_FALSE(savePrompt());
    EXPECT_EQ(offers(), 0);
    if (GetParam() == Answer::Cancel) {
        EXPECT_TRUE(manager().currentFileName().isEmpty()) << "the document was not opened";
        EXPECT_EQ(liveItemsOn(ZQTrackTypeText), 2) << "the live work stays";
        EXPECT_EQ(liveItemsOn(ZQTrackTypeVideo), 1);
        EXPECT_EQ(marker(), autoSaved);
        advance(ZQTrackManager::kAutoSaveTickSeconds);
        EXPECT_EQ(savedItemsOn(autoSaved, ZQTrackTypeText), 2) << "the next tick writes the live work";
        EXPECT_EQ(savedItemsOn(autoSaved, ZQTrackTypeVideo), 1);
    } else {
        EXPECT_EQ(manager().currentFileName(), other) << "the document the user asked for is open";
        EXPECT_EQ(window->title(), kit::ShownName::isolated("other"));
        EXPECT_EQ(liveItemsOn(ZQTrackTypeText), 0);
        EXPECT_TRUE(marker().isEmpty()) << "the work was saved or dropped: nothing to offer later";
        EXPECT_EQ(read(autoSaved), ticked) << "the auto-save file is as the tick left it";
        if (GetParam() == Answer::Save) {
            EXPECT_EQ(savedItemsOn(kept, ZQTrackTypeText), 2) << "all of the live work was saved";
            EXPECT_EQ(savedItemsOn(kept, ZQTrackTypeVideo), 1);
        } else {
            EXPECT_FALSE(QFile::exists(kept));
        }
    }
    closeAllWindows();
}

INSTANTIATE_TEST_SUITE_P(Answers, OwnAutoSaveAnswerTest,
                         testing::Values(Answer::Save, Answer::DoNotSave, Answer::Cancel),
                         [](const testing::TestParamInfo<Answer>& info) {
                             return std::string(nameOf(info.param));
                         });

// A run killed after a tick (nothing of its quit runs) leaves its work to the next launch, which offers it
// once, whether a document is handed over while the offer is up or after the work was recovered; either
// way the recovered work, which lives only in the auto-save file, is replaced by the document only once
// asked.
TEST_F(OwnAutoSaveTest, ARunKilledAfterATickHasItsWorkOfferedOnceByTheNextLaunch) {
    const QString autoSaved = ZQTrackManager::autoSaveFilePath();
    for (const bool duringOffer : {true, false}) {
        SCOPED_TRACE(duringOffer ? "handed over during the offer" : "handed over after the recovery");
        apptest::resetAppSingletons();
        {
            ShellProgram killed({QStringLiteral("Morvella")});
            QPointer<ZQMainWindow> window;
            ASSERT_NO_FATAL_FAILURE(start(killed, window));
            ASSERT_NO_FATAL_FAILURE(addText(window, 0));
            advance(ZQTrackManager::kAutoSaveTickSeconds);
            ASSERT_EQ(marker(), autoSaved);
            ASSERT_NO_FATAL_FAILURE(addText(window, 1));  // after the tick: the kill loses it
            closeAllWindows();
        }
        apptest::resetAppSingletons();

        ShellProgram next({QStringLiteral("Morvella")});
        QPointer<ZQMainWindow> window;
        ASSERT_NO_FATAL_FAILURE(startWithAspectChoice(next, window));
        AppDelegate& app = next.delegate();
        auto* offer = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
        ASSERT_TRUE(offer) << "the killed run's work is on offer";
        if (duringOffer) {
            ASSERT_NO_FATAL_FAILURE(launchSecond(other, true));
            ASSERT_TRUE(testsupport::waitUntil([&] {
                drain();
                return app.recoveryFile();
            })) << "the document waits for the answer";
            advance(3);
            EXPECT_EQ(offers(), 1) << "one offer";
        }
        click(offer->saveBtn());
        advance(ZQMainWindow::kRecoveryOpenDelay + 0.1);
        EXPECT_EQ(liveItemsOn(ZQTrackTypeText), 1) << "the work up to the tick";
        if (duringOffer)
            advance(AppDelegate::kDocumentPromptDelay + 0.1);
        else
            ASSERT_NO_FATAL_FAILURE(handOverOther(app));
        ZQWorkChangeSaveWindow* prompt = savePrompt();
        ASSERT_TRUE(prompt) << "the recovered work is asked about";
        EXPECT_EQ(prompt->openNewUrl(), other);
        EXPECT_TRUE(manager().currentFileName().isEmpty());
        click(prompt->notSaveBtn());
        advance(1);
        EXPECT_EQ(manager().currentFileName(), other);
        EXPECT_EQ(offers(), 0);
        closeAllWindows();
    }
}

}  // namespace
