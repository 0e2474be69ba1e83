// The save-changes prompt: its pending actions for every branch (titled or untitled project, replace with
// a file or a new project, or leave; "KExitProgram" on or off; the chooser answered or cancelled), checked
// against the recording shell, the scripted chooser and the project manager; failed saves and opens that
// keep it open with its action; and what it looks like.
#include "tests/app_project/ProjectTestSupport.h"

#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQProjectFile.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMaskWindow.h"
#include "tests/frameworks/RenderArtifacts.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "ZQToolsKit/Tools/ShownName.h"

#include <QDir>
#include <QFile>
#include <QPointer>

namespace {

using namespace projecttest;

// Drives the save-changes prompt through its button actions and checks what reaches the recording
// shell, the scripted chooser, the track manager and the disk. A Case names the starting state:
// prepare() brings the manager and the settings into it, then open() presents the prompt and hands
// it the pending action. After drain() or advance() has run the queued work, an Outcome or the
// test's own expectations are held against the result. The manager, the builder and the settings
// are shared by the whole process, so the table tests reset them before each row.
enum class Project { Titled, Untitled };
// open() turns this into prompt properties: Leave clears the open-new flag, the other two set it,
// and only OpenFile adds a URL. A new project is therefore the flag without a URL.
enum class Pending { Leave, OpenFile, NewProject };
// Matters for untitled projects only; prepare() returns before it scripts the chooser for a titled
// one.
enum class Chooser { Answers, Cancels };

// Filled by position in the tables. The chooser stands last with a default, so that rows which
// never reach it, or get an answer from it, can leave it out.
struct Case {
    const char* name;
    Project project;
    Pending pending;
    // With Pending::Leave this decides between quitting and hiding; the replacing cases pass it
    // too, but expect no quit or hide request.
    bool exitProgram;
    Chooser chooser = Chooser::Answers;
};

class SaveWindowTest : public apptest::AppFixture {
  protected:
    // Leaves every test with a shown main window, an untitled project and a valid other.ve on disk
    // to switch to.
    void SetUp() override {
        apptest::AppFixture::SetUp();
        mainWindow = std::make_unique<ZQWindow>();
        mainWindow->resize(1000, 700);
        mainWindow->show();
        // The shell borrows the window; the fixture keeps owning it.
        shell().window = mainWindow.get();
        // Another project to open.
        manager().reloadData();
        // A null result means the save succeeded. Saving also makes the path the manager's current
        // file, which the next two lines have to undo.
        ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(other()).isNull());
        // Without this reset the manager would still stand on other.ve, and a case meant to be
        // untitled would start with a name.
        apptest::resetAppSingletons();
        manager().reloadData();
    }
    void TearDown() override {
        mainWindow.reset();
        apptest::AppFixture::TearDown();
    }

    ZQTrackManager& manager() { return ZQTrackManager::trackManager(); }
    QString path(const QString& name) const { return QDir(root()).filePath(name); }
    QString own() const { return path("own.ve"); }
    QString other() const { return path("other.ve"); }
    QString chosen() const { return path("chosen.ve"); }

    // Builds the state in a fixed order: name the project by saving it, remove the file, mark it
    // changed, then script the chooser. It returns void because the ASSERT macros need that.
    void prepare(const Case& c) {
        if (c.project == Project::Titled) {
            ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(own()).isNull());
        }
        // The manager keeps own.ve as its current name though the file is gone, so a file found
        // there later proves a new write. In an untitled row this clears what an earlier row left.
        QFile::remove(own());
        // Must follow the save above, which clears the change flag.
        manager().setProjectChange(true);
        AppSettings::setCloseWindowExitProgra(c.exitProgram);
        if (c.project == Project::Titled) return;
        if (c.chooser == Chooser::Answers)
            chooser().scriptAnswer({chosen()});
        else
            chooser().scriptCancel();
    }

    // Returns a QPointer because the prompt may be deleted once its action has run; the pointer
    // then turns null and can still be asked. If nothing was presented, the failure is recorded
    // and the caller gets null.
    QPointer<ZQWorkChangeSaveWindow> open(const Case& c) {
        QPointer<ZQWorkChangeSaveWindow> prompt = ZQWorkChangeSaveWindow::present(mainWindow->contextView());
        EXPECT_TRUE(prompt);
        if (!prompt) return prompt;
        prompt->setOpenNewProject(c.pending != Pending::Leave);
        if (c.pending == Pending::OpenFile) prompt->setOpenNewUrl(other());
        // Ratio 2 marks the new project: expectOutcome() looks for the same 2 on the builder,
        // which shows that the prompt passed it on.
        prompt->setPreViewRatio(c.pending == Pending::NewProject ? 2 : 0);
        return prompt;
    }

    // Not a plain query: it first runs the queued work, so a close that is still waiting takes
    // effect before the answer. A deleted prompt counts as closed.
    bool isOpen(const QPointer<ZQWorkChangeSaveWindow>& prompt) {
        drain();
        return prompt && prompt->isVisible();
    }

    std::unique_ptr<ZQWindow> mainWindow;
};

// What the user chose and what must follow.
struct Outcome {
    bool written = false;         // the project reached own() or chosen()
    bool promptOpen = false;      // after the action has run
    QStringList shellRequests;    // besides titles
    // The tables hold a bare name such as "other"; the loop makes it the full path of other.ve in
    // the fixture's folder before comparing.
    QString fileAfter;            // currentFileName afterwards ("" untitled)
    QString title;                // the last title set, "" none
    bool newProject = false;      // a new project of ratio 2 replaced the old one
};

// Compares the whole state after an action. writtenPath is the file the save should have reached,
// and its absence is checked as strictly as its presence.
void expectOutcome(const RecordingShellServices& shell, const Case& c,
                   const QPointer<ZQWorkChangeSaveWindow>& prompt, const Outcome& o, const QString& writtenPath) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QFile::exists(writtenPath), o.written);
    EXPECT_EQ(prompt && prompt->isVisible(), o.promptOpen);
    QStringList requests;
    QString title;
    for (const QString& r : shell.requests) {
        // Titles are split off because they have their own expectation. The prefix is six
        // characters long, so "title:other" gives "other", and a later title replaces an earlier
        // one.
        if (r.startsWith(QStringLiteral("title:")))
            title = r.mid(6);
        else
            requests.append(r);
    }
    // A list comparison, so an extra, repeated or reordered request fails as well as a missing
    // one.
    EXPECT_EQ(requests, o.shellRequests);
    EXPECT_EQ(title, o.title);
    EXPECT_EQ(ZQTrackManager::trackManager().currentFileName(), o.fileAfter);
    // An empty file name alone would also fit an untouched untitled project; the ratio and the
    // four default tracks show that a new one was built.
    if (o.newProject) {
        EXPECT_EQ(ZQAVBuilder::sharedInstance().preViewRatio(), 2);
        EXPECT_EQ(ZQTrackManager::trackManager().tracklists().size(), 4);
    }
}

TEST_F(SaveWindowTest, TheRecoveryMarkerStaysUntilTheUserDecides) {
    // The content is never read here; the test follows only the setting that names this file.
    writeFile(ZQTrackManager::autoSaveFilePath(), "x");
    AppSettings::setDefoultSavework(ZQTrackManager::autoSaveFilePath());
    QPointer prompt = ZQWorkChangeSaveWindow::present(mainWindow->contextView());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(AppSettings::defoultSaveWork(), ZQTrackManager::autoSaveFilePath())
        << "opening decides nothing";
    prompt->actionForCancel();
    EXPECT_FALSE(isOpen(prompt));
    EXPECT_EQ(AppSettings::defoultSaveWork(), ZQTrackManager::autoSaveFilePath()) << "nor does cancelling";

    // Leaving without saving drops the work: the next launch offers none of it.
    AppSettings::setCloseWindowExitProgra(true);
    // A fresh prompt is needed, as cancelling closed the first one. No replacement is set on it,
    // so not saving means leaving.
    prompt = ZQWorkChangeSaveWindow::present(mainWindow->contextView());
    ASSERT_TRUE(prompt);
    prompt->actionForNotSave();
    drain();
    EXPECT_EQ(AppSettings::defoultSaveWork(), QString());
}

// Each row runs the Save button from a reset state. The table states expectations in short form,
// and the loop completes them with paths, the translated title and the kept file name.
TEST_F(SaveWindowTest, SaveCarriesOutThePendingAction) {
    const QString untitled = AppSettings::GetAppLang(QStringLiteral("untitled"));
    const QStringList terminate{QStringLiteral("terminate")}, hide{QStringLiteral("hide")};
    struct Row {
        Case c;
        Outcome o;
    };
    // The outcome values are written, promptOpen, shell requests, file, title and newProject.
    // "titled, open a file" reads: own.ve is written, the prompt is gone, the shell got nothing
    // but titles, and both the current file and the title are those of other.ve.
    const Row rows[] = {
        // Titled: saved in place; leaving keeps the prompt (it is still there when a hidden app returns).
        {{"titled, leave, quits", Project::Titled, Pending::Leave, true}, {true, true, terminate, "", ""}},
        {{"titled, leave, hides", Project::Titled, Pending::Leave, false}, {true, true, hide, "", ""}},
        {{"titled, open a file", Project::Titled, Pending::OpenFile, true},
         {true, false, {}, "other", "other"}},
        {{"titled, new project", Project::Titled, Pending::NewProject, true},
         {true, false, {}, "", "untitled", true}},
        // Untitled: the chooser first; the prompt closes once the project is saved.
        {{"untitled, leave", Project::Untitled, Pending::Leave, true},
         {true, false, terminate, "chosen", ""}},
        {{"untitled, open a file", Project::Untitled, Pending::OpenFile, false},
         {true, false, {}, "other", "other"}},
        {{"untitled, new project", Project::Untitled, Pending::NewProject, true},
         {true, false, {}, "", "untitled", true}},
        {{"untitled, chooser cancelled", Project::Untitled, Pending::OpenFile, true, Chooser::Cancels},
         {false, false, {}, "", ""}},
    };
    for (const Row& row : rows) {
        apptest::resetAppSingletons();
        // The recorder lives for the whole test, so requests of the previous row would otherwise
        // be counted in this one.
        shell().requests.clear();
        // Several rows save to chosen.ve; a leftover would make the cancelled row look as if it
        // had written the file.
        QFile::remove(chosen());
        manager().reloadData();
        prepare(row.c);
        auto prompt = open(row.c);
        ASSERT_TRUE(prompt) << row.c.name;
        prompt->actionForSave();
        if (row.c.project == Project::Untitled) {
            // The chooser is modal to the prompt that asked for it (the prompt may be gone once it answers).
            ASSERT_FALSE(chooser().requests.isEmpty()) << row.c.name;
            // The requests are looked at before the clock moves, while the prompt still exists to
            // be compared with the recorded parent.
            EXPECT_EQ(chooser().requests.last().parent, prompt.data()) << row.c.name;
        }
        // Gives the work that follows the save, such as replacing the project, time to come due on
        // the test clock.
        advance(0.3);
        Outcome expected = row.o;
        // "other" becomes the path of other.ve, while an empty entry stays empty.
        expected.fileAfter = row.o.fileAfter.isEmpty() ? QString() : path(row.o.fileAfter + ".ve");
        // A project's name is isolated in its title; the program's own "untitled" is not.
        if (expected.title == QStringLiteral("untitled"))
            expected.title = untitled;
        else if (!expected.title.isEmpty())
            expected.title = kit::ShownName::isolated(expected.title);
        // The table leaves the file empty for titled rows that stay on their project, so own.ve is
        // filled in here. The new-project row is excluded because it really ends untitled.
        if (row.c.project == Project::Titled && expected.fileAfter.isEmpty() && !expected.newProject)
            expected.fileAfter = own();
        expectOutcome(shell(), row.c, prompt, expected, row.c.project == Project::Titled ? own() : chosen());
        if (row.c.project == Project::Untitled) {
            ASSERT_FALSE(chooser().requests.isEmpty());
            const FileChooserRequest& request = chooser().requests.last();
            EXPECT_EQ(request.mode, FileChooserMode::Save);
            EXPECT_EQ(request.folder, AppSettings::desktopDir());
            EXPECT_EQ(request.proposedName, QStringLiteral("VideoEdit_1"));
            EXPECT_EQ(request.allowedTypes, QStringList{QStringLiteral("ve")});
            EXPECT_TRUE(ZQAVEditTools::instance().openWorkType());
        }
        // Checked only where the program is to end; a hidden program goes on running.
        if (row.c.pending == Pending::Leave && row.o.shellRequests == terminate) {
            EXPECT_TRUE(manager().canQuit());
        }
        // Leaving with a titled project keeps the prompt on screen, so it has to be closed before
        // the next row resets the singletons under it.
        if (prompt) prompt->close();
        drain();
    }
}

// Runs the other button over the same pending actions. Untitled rows script a chooser answer in
// prepare(), but nothing may be written in any row.
TEST_F(SaveWindowTest, DoNotSaveDropsTheChangesAndCarriesOutTheAction) {
    const QString untitled = AppSettings::GetAppLang(QStringLiteral("untitled"));
    struct Row {
        Case c;
        QStringList requests;
        QString file, title;
        // Expected value of the manager's NotSave(), which is set only when the program leaves for
        // good; hiding and replacing keep it false.
        bool notSave;
    };
    // Quitting without saving reaches the shell as "close", whereas quitting after a save is
    // recorded as "terminate".
    const Row rows[] = {
        {{"open a file", Project::Titled, Pending::OpenFile, true}, {}, "other", "other", false},
        {{"new project", Project::Titled, Pending::NewProject, true}, {}, "", "untitled", false},
        {{"leave, quits", Project::Untitled, Pending::Leave, true}, {"close"}, "", "", true},
        {{"leave, hides", Project::Untitled, Pending::Leave, false}, {"hide"}, "", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.c.name);
        apptest::resetAppSingletons();
        shell().requests.clear();
        manager().reloadData();
        prepare(row.c);
        auto prompt = open(row.c);
        ASSERT_TRUE(prompt);
        prompt->actionForNotSave();
        EXPECT_TRUE(prompt->isVisible()) << "carried out on the main queue, not at once";
        drain();
        EXPECT_FALSE(prompt && prompt->isVisible());
        QStringList requests;
        QString title;
        for (const QString& r : shell().requests)
            r.startsWith(QStringLiteral("title:")) ? void(title = r.mid(6)) : requests.append(r);
        EXPECT_EQ(requests, row.requests);
        // Three cases: the program's own untitled text as translated, no title at all, or a
        // project name wrapped the way the title shows it.
        EXPECT_EQ(title, row.title == QStringLiteral("untitled") ? untitled
                         : row.title.isEmpty()                  ? QString()
                                                                : kit::ShownName::isolated(row.title));
        EXPECT_EQ(manager().currentFileName(), row.file.isEmpty() ? QString() : path(row.file + ".ve"));
        EXPECT_EQ(manager().NotSave(), row.notSave);
        // prepare() removed own.ve, so finding it now would mean that the discarded changes were
        // saved after all.
        EXPECT_FALSE(QFile::exists(own()));
        EXPECT_FALSE(QFile::exists(ZQTrackManager::autoSaveFilePath()));
        if (row.c.pending == Pending::NewProject) {
            EXPECT_TRUE(manager().projectChange()) << "kept as it was";
        }
        if (row.notSave) {
            EXPECT_TRUE(manager().canQuit());
        }
    }
}

// Both clicks come before any queued work runs, so the second one meets a prompt that is still
// open with its replacement pending.
TEST_F(SaveWindowTest, ASecondClickWhileTheReplacementWaitsDoesNothing) {
    const Case c{"double click", Project::Titled, Pending::OpenFile, true};
    prepare(c);
    auto prompt = open(c);
    // Installed after prepare() and open(), so that only what the clicks cause is counted.
    apptest::NotificationRecorder reloads({AppNotification::OpenFileRelaodTrackView});
    prompt->actionForSave();
    prompt->actionForSave();
    advance(0.3);
    // A second wait gives a wrongly queued second replacement the chance to show up before the
    // count is read.
    advance(0.3);
    EXPECT_EQ(reloads.count(AppNotification::OpenFileRelaodTrackView), 1);
    EXPECT_EQ(manager().currentFileName(), other());
    EXPECT_FALSE(isOpen(prompt));
}

TEST_F(SaveWindowTest, CancelClosesAndChangesNothing) {
    const Case c{"cancel", Project::Titled, Pending::OpenFile, true};
    prepare(c);
    auto prompt = open(c);
    prompt->actionForCancel();
    EXPECT_FALSE(isOpen(prompt));
    // A full second of test time, so that an action that was merely delayed would be noticed too.
    advance(1);
    EXPECT_TRUE(shell().requests.isEmpty());
    EXPECT_EQ(manager().currentFileName(), own());
    EXPECT_TRUE(manager().projectChange());
}

TEST_F(SaveWindowTest, AFailedSaveKeepsThePromptOpenWithItsActionAndTheOldFile) {
    // A titled project in its own folder; its commit will fail.
    const QString folder = path("projects");
    const QString file = folder + QStringLiteral("/mine.ve");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(file).isNull());
    // Kept to show later that the failed commit left the file byte for byte as it was.
    const QByteArray old = readFile(file);
    // Makes the project differ from the saved file. Otherwise an overwritten file could equal the
    // old one, and the comparisons below would prove nothing.
    manager().tracklists().removeLast();
    manager().setProjectChange(true);
    auto writer = std::make_unique<FolderSwappingWriter>(folder);
    // The manager takes ownership of the writer, so a plain pointer is kept to restore the folder
    // and read the commit count; it is not used once the writer is replaced.
    FolderSwappingWriter* swapping = writer.get();
    manager().setFileWriterForTesting(std::move(writer));

    auto prompt = open({"titled save fails", Project::Titled, Pending::Leave, true});
    prompt->actionForSave();
    advance(1);
    // Has to come before the file is read, because until then a plain file stands where the folder
    // was.
    swapping->restore();
    // Shows that the save got as far as its commit and failed there, and that it was not tried
    // again.
    EXPECT_EQ(swapping->commits, 1);
    EXPECT_EQ(readFile(file), old);
    ASSERT_TRUE(isOpen(prompt));
    EXPECT_TRUE(prompt->errorLabel()->isVisible());
    EXPECT_EQ(prompt->errorLabel()->text(), AppSettings::GetAppLang(QStringLiteral("project_save_failed")));
    EXPECT_TRUE(shell().requests.isEmpty()) << "the pending action must wait for a save";
    EXPECT_TRUE(manager().projectChange());

    // Once saving works again, the same prompt carries its action out.
    manager().setFileWriterForTesting(nullptr);
    // The pending action is not set again; the prompt must have kept it through the failure.
    prompt->actionForSave();
    drain();
    EXPECT_NE(readFile(file), old);
    EXPECT_FALSE(manager().projectChange());
    // Exactly one request over both attempts, so the failed one left nothing behind.
    EXPECT_EQ(shell().requests, QStringList{QStringLiteral("terminate")});
}

TEST_F(SaveWindowTest, AnUntitledSaveThatFailsKeepsThePromptAndTheProject) {
    manager().setProjectChange(true);
    writeFile(path("plain.txt"), "x");
    // The path runs through plain.txt, which is a file and not a folder, so nothing can be created
    // there and the save fails after the chooser has answered.
    chooser().scriptAnswer({path("plain.txt/chosen.ve")});
    auto prompt = open({"untitled save fails", Project::Untitled, Pending::OpenFile, true});
    prompt->actionForSave();
    drain();
    ASSERT_TRUE(isOpen(prompt));
    EXPECT_TRUE(prompt->errorLabel()->isVisible());
    // The chosen path becomes the project's name only when the save succeeds.
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    EXPECT_TRUE(manager().projectChange());
    EXPECT_TRUE(shell().requests.isEmpty());
}

TEST_F(SaveWindowTest, AProjectThatCannotBeOpenedLeavesTheOldOneAndShowsWhy) {
    writeFile(path("broken.ve"), "not a project");
    const Case c{"open fails", Project::Titled, Pending::OpenFile, true};
    prepare(c);
    auto prompt = open(c);
    // Replaces the valid URL that open() has just set.
    prompt->setOpenNewUrl(path("broken.ve"));
    // Not saving goes straight to opening the file, so the error shown can only come from the
    // open.
    prompt->actionForNotSave();
    drain();
    ASSERT_TRUE(isOpen(prompt));
    EXPECT_EQ(prompt->errorLabel()->text(), AppSettings::GetAppLang(QStringLiteral("project_open_failed")));
    EXPECT_EQ(manager().currentFileName(), own());
    EXPECT_TRUE(manager().projectChange());
    // The window title must not change before the new project has really been opened.
    EXPECT_TRUE(shell().titles.isEmpty());
}

TEST_F(SaveWindowTest, ItIsNamedLaidOutAndDrawnAsSpecified) {
    AppSettings::SetAppLanguage(QStringLiteral("en"));
    QPointer prompt = ZQWorkChangeSaveWindow::present(mainWindow->contextView());
    ASSERT_TRUE(prompt);
    drain();
    EXPECT_EQ(prompt->size(), QSize(580, 192));
    for (const char* name : {"saveBtn", "notSaveBtn", "cancelBtn", "titleLabel", "backgroundView"})
        EXPECT_NE(prompt->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(prompt->titleLabel()->text(), AppSettings::GetAppLang(QStringLiteral("project_save_remind")));
    EXPECT_EQ(prompt->saveBtn()->title(), AppSettings::GetAppLang(QStringLiteral("save")));
    EXPECT_EQ(prompt->notSaveBtn()->title(), AppSettings::GetAppLang(QStringLiteral("no")));
    EXPECT_EQ(prompt->cancelBtn()->title(), AppSettings::GetAppLang(QStringLiteral("cancel")));

    // The dialog: white body, the blue save button, the light others with their grey border.
    const QImage dialog = renders::grab(prompt);
    renders::save(dialog, QStringLiteral("save_prompt"));
    // Reads a pixel given in a child widget's own coordinates; mapTo() converts them to the
    // prompt's, which are those of the grabbed image.
    const auto at = [&](QWidget* w, int dx, int dy) {
        return dialog.pixelColor(w->mapTo(prompt.data(), QPoint(dx, dy)));
    };
    EXPECT_EQ(dialog.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(at(prompt->saveBtn(), 8, 4), QColor(24, 119, 225));
    EXPECT_EQ(at(prompt->notSaveBtn(), 8, 4), QColor(252, 252, 252));
    // Row 0 at half the width hits the top border itself, while the points at (8, 4) above lie
    // inside the buttons.
    EXPECT_EQ(at(prompt->cancelBtn(), prompt->cancelBtn()->width() / 2, 0), QColor(238, 238, 238));

    // The veil: white at 0.6 over the whole main window.
    ZQMaskWindow* veil = prompt->maskWindow();
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->geometry(), mainWindow->frameGeometry());
    const QImage mask = renders::grabOwn(veil);
    renders::save(mask, QStringLiteral("save_prompt_veil"));
    const QColor middle = mask.pixelColor(mask.width() / 2, mask.height() / 2);
    // 0.6 x 255 = 153.
    EXPECT_EQ(middle.alpha(), 153);
    // The colour is rebuilt without its alpha, since QColor's comparison includes it and the veil
    // is translucent.
    EXPECT_EQ(QColor(middle.red(), middle.green(), middle.blue()), QColor(Qt::white));

    // The whole scene for review: the main window's grey (24, 24, 25) under the veil turns light.
    mainWindow->contextView()->setBgColor(QColor(24, 24, 25));
    // The order of the list is the stacking order: window, then veil, then prompt.
    const QImage scene = renders::compose(mainWindow->frameGeometry().size(), mainWindow->frameGeometry().topLeft(),
                                          {mainWindow.get(), veil, prompt.data()});
    renders::save(scene, QStringLiteral("save_prompt_scene"));
    // 24 + (255 - 24) x 0.6 = 162.6
    EXPECT_TRUE(renders::near(scene.pixelColor(20, scene.height() - 20), QColor(163, 163, 163), 2));
}

}  // namespace
