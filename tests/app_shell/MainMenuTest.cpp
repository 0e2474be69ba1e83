// The menu bar: its items, keys and titles in every language; new project with and without changes; Open…
// and the recent list asking first when there are unsaved changes; "clear"; save and save as; quit always
// asks; the edit commands handed to the timeline; the imports and exports.
#include "tests/app_shell/ShellTestSupport.h"

#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/dialogs/ZQAVExportWindow.h"
#include "app/dialogs/ZQSetWindow.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/project/ZQTrackType.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/ShellProject.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/ZQMainWindow.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <sys/stat.h>

namespace {

using shelltest::ShellFixture;

// Each test starts from a launched application with its window shown to exist and `menu` pointing
// at that window's menu bar. Tests drive the menu through its actions and read the outcome back
// from the track manager, the window title and the recorded chooser requests.
class MainMenuTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // Set before the launch, so that the launch itself already runs with ratio type 0 as the
        // default.
        AppSettings::setDefaultFrameRatio(0);
        makeDelegate().applicationDidFinishLaunching();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use `menu` and the window without checking them again.
        ASSERT_TRUE(delegate->window());
        menu = delegate->window()->mainMenu();
        ASSERT_TRUE(menu);
    }
    // Flattens the recent submenu into strings, so that one list comparison checks order,
    // separators and enabled state together. A separator becomes "-" and a disabled entry gets "
    // (off)" after its title.
    QStringList recentTitles() const {
        QStringList titles;
        for (QAction* action : menu->recentlySubItem()->actions())
            titles << (action->isSeparator() ? QStringLiteral("-")
                                             : action->text() + (action->isEnabled() ? "" : " (off)"));
        return titles;
    }
    // The fixture does not own the menu; the QPointer turns null if the menu is destroyed.
    QPointer<ZQMainMenu> menu;
};

TEST_F(MainMenuTest, EveryItemHasItsTitleAndTheAgreedKeys) {
    // A null title means that only a non-empty text is asked of the item. The first strings are
    // lookup keys for actionNamed(), so their spelling must match the names there exactly.
    const QList<std::pair<const char*, const char*>> titles{{"openFileItem", "Open project..."},
                                                            {"saveFileItem", "Save"},
                                                            {"saveOhterFileItem", "Save as..."},
                                                            {"importFileSubItem", nullptr},
                                                            {"exportVideoItem", nullptr},
                                                            {"subCopyItem", "Copy"},
                                                            {"pasteItem", "Paste"},
                                                            {"deleteItem", "Delete"},
                                                            {"quitItem", "Quit"}};
    for (const auto& [name, title] : titles) {
        QAction* action = menu->actionNamed(QString::fromLatin1(name));
        // Fatal, because the lines below dereference the action.
        ASSERT_TRUE(action) << name;
        EXPECT_FALSE(action->text().isEmpty()) << name;
        if (title) {
            EXPECT_EQ(action->text(), QString::fromLatin1(title)) << name;
        }
    }
    EXPECT_EQ(menu->windowItem()->title(), "Window") << "the window menu is titled by lookup";
    // Qt maps Qt::CTRL to the Command key on macOS, so the same table holds on every platform.
    const QList<std::pair<const char*, QKeySequence>> keys{
        {"actionForNewWork169Ratio", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"openFileItem", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"saveFileItem", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"saveOhterFileItem", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"subCopyItem", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"pasteItem", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"deleteItem", QKeySequence(Qt::Key_Delete)},
        {"quitItem", QKeySequence(Qt::CTRL | Qt::Key_Q)}};
    for (const auto& [name, key] : keys)
        EXPECT_EQ(menu->actionNamed(QString::fromLatin1(name))->shortcut(), key) << name;
}

TEST_F(MainMenuTest, ALanguageChangeRetitlesEveryItem) {
    const QString english = menu->fileItem()->title();
    ASSERT_TRUE(AppSettings::SetAppLanguage(QStringLiteral("fr")));
    // The test posts the notification itself after storing the language. The titles are read
    // straight afterwards with no drain(), so the menu has to retitle within the post.
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationLangrageChange);
    EXPECT_NE(menu->fileItem()->title(), english);
    EXPECT_EQ(menu->fileItem()->title(), AppSettings::GetAppLang("file"));
    // Literal French texts: a comparison with GetAppLang alone would also pass if the lookup and
    // the menu both stayed with another language.
    EXPECT_EQ(menu->windowItem()->title(), "Fenêtre");
    EXPECT_EQ(menu->quitItem()->text(), "Quitter");
    EXPECT_EQ(menu->exportAudioItem()->text(), AppSettings::GetAppLang("export_as_audio"));
}

TEST_F(MainMenuTest, NewProjectAsksWithUnsavedChangesAndOtherwiseResavesATitledProject) {
    manager().setProjectChange(true);
    // The prompt carries what is to happen after the choice: the new project flag, the ratio type,
    // and an empty path because no file is to be opened.
    menu->createNewWorkWithRatio(3);
    ZQWorkChangeSaveWindow* prompt = savePrompt();
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->openNewProject());
    EXPECT_EQ(prompt->preViewRatio(), 3);
    EXPECT_TRUE(prompt->openNewUrl().isEmpty());
    // Cancelling and draining removes this prompt, so the savePrompt() check further down can only
    // find a new one.
    prompt->actionForCancel();
    drain();

    // Untitled and unchanged: nothing is written.
    manager().setProjectChange(false);
    menu->actionNamed("actionForNewWork11Ratio")->trigger();
    EXPECT_FALSE(savePrompt());
    // The action must bring its own ratio type, 4. Neither the default 0 nor the 3 of the
    // cancelled prompt may show here.
    EXPECT_EQ(ZQAVDefaultSettings::GetEditFrameRatio(), 4);
    EXPECT_FALSE(QFile::exists(ZQTrackManager::autoSaveFilePath()));

    // Titled and unchanged: re-saved, then the new project.
    const QString file = writeProject(QStringLiteral("Mine.ve"));
    // openFile() returns a null value when the project opened.
    ASSERT_TRUE(manager().openFile(file).isNull());
    const auto inode = QFileInfo(file).fileTime(QFileDevice::FileModificationTime);
    // With the file deleted, its mere existence after the next call proves that it was written
    // again, with no need to compare times or contents.
    QFile::remove(file);
    menu->createNewWorkWithRatio(1);
    EXPECT_TRUE(QFile::exists(file)) << "the titled project was written again";
    // The project is written under its old name first and only then loses it; the new project is
    // untitled.
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    EXPECT_EQ(ZQAVDefaultSettings::GetEditFrameRatio(), 1);
    EXPECT_EQ(delegate->window()->title(), "Untitled");
    (void)inode;
}

TEST_F(MainMenuTest, OpenWithUnsavedChangesAsksWithThePathAndOpensNothingBeforeTheChoice) {
    const QString file = writeProject(QStringLiteral("Other.ve"));
    manager().setProjectChange(true);
    chooser().scriptAnswer({file});
    menu->openFileItem()->trigger();
    // The request is checked before drain(), the prompt after it: the chooser is asked at once,
    // while its answer is followed up later.
    ASSERT_EQ(chooser().requests.size(), 1);
    EXPECT_EQ(chooser().requests[0].allowedTypes, QStringList{"ve"});
    EXPECT_EQ(chooser().requests[0].parent.data(), static_cast<QWidget*>(delegate->window()));
    EXPECT_TRUE(ZQAVEditTools::instance().openWorkType());
    drain();
    ZQWorkChangeSaveWindow* prompt = savePrompt();
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->openNewProject());
    // The prompt holds the chosen path while the manager still has no file name and keeps its
    // change flag, which shows that the open waits for the user's choice.
    EXPECT_EQ(prompt->openNewUrl(), file);
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    EXPECT_TRUE(manager().projectChange());

    // Not saving opens it.
    prompt->actionForNotSave();
    drain();
    EXPECT_EQ(manager().currentFileName(), file);
    EXPECT_EQ(delegate->window()->title(), kit::ShownName::isolated("Other"));
}

TEST_F(MainMenuTest, SavingATitledProjectBeforeOpeningAnotherTitlesTheWindowWithTheOpenedFile) {
    const QString mine = writeProject(QStringLiteral("Mine.ve"));
    const QString other = writeProject(QStringLiteral("Other.ve"));
    // Opened through the menu while nothing is changed, so no prompt comes up and Mine becomes the
    // titled project that will be saved below.
    chooser().scriptAnswer({mine});
    menu->openFileItem()->trigger();
    drain();
    ASSERT_EQ(manager().currentFileName(), mine);
    ASSERT_EQ(delegate->window()->title(), kit::ShownName::isolated("Mine"));
    // Without this flag the second Open would go ahead unasked and the save step would not be
    // exercised.
    manager().setProjectChange(true);

    chooser().scriptAnswer({other});
    menu->openFileItem()->trigger();
    drain();
    ZQWorkChangeSaveWindow* prompt = savePrompt();
    ASSERT_TRUE(prompt);
    // Saving concerns Mine and opening concerns Other, and both can set the title. The open has to
    // have the last word, so name, change flag and title are all checked against Other.
    click(prompt->saveBtn());
    advance(0.31);
    EXPECT_FALSE(savePrompt());
    EXPECT_EQ(manager().currentFileName(), other);
    EXPECT_FALSE(manager().projectChange());
    EXPECT_EQ(delegate->window()->title(), kit::ShownName::isolated("Other"))
        << "the title names the file that is open";
}

// A new file gets 0666 with the umask bits removed: umask 027 gives 0640 and 077 gives 0600. An
// existing file keeps its own mode. The 0664 case under umask 077 tells the two apart, since a
// freshly created file would end as 0600 there.
TEST_F(MainMenuTest, SavedProjectsFollowTheUmaskAndASavedOverFileKeepsItsMode) {
    struct Case {
        const char* what;
        mode_t umask;
        int existingMode;  // -1: a new file
        int expected;
    };
    const Case cases[] = {
        {"new file, umask 022", 022, -1, 0644},
        {"new file, umask 027", 027, -1, 0640},
        {"new file, umask 077", 077, -1, 0600},
        {"saved over a 0664 file under umask 077", 077, 0664, 0664},
        {"saved over a 0600 file under umask 022", 022, 0600, 0600},
    };
    // umask() returns the mask it replaces. The mask belongs to the whole process, so it is put
    // back at the end to keep later tests unaffected.
    const mode_t previous = ::umask(022);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("Saved%1.ve").arg(index++));
        if (c.existingMode >= 0) {
            writeProject(QFileInfo(file).fileName());
            // chmod is not subject to the umask, so the existing file gets exactly the mode of the
            // case. The umask of the case is set only after this, for the save alone.
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(c.existingMode)), 0);
        }
        ::umask(c.umask);
        // Clears the name left by the previous round, so the name check at the end of the loop can
        // only be met by this round's save.
        manager().setCurrentFileName(QString());
        chooser().scriptAnswer({file});
        menu->saveOhterFileItem()->trigger();
        drain();
        ::umask(022);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        // The mask 07777 drops the file type bits from st_mode and keeps the permission, setuid,
        // setgid and sticky bits. std::oct makes a failure print the mode in octal.
        EXPECT_EQ(int(info.st_mode & 07777), c.expected) << std::oct << (info.st_mode & 07777);
        EXPECT_EQ(manager().currentFileName(), file);
    }
    ::umask(previous);
}

TEST_F(MainMenuTest, OpenWithoutChangesOpensAndACancelledChooserChangesNothing) {
    const QString file = writeProject(QStringLiteral("Other.ve"));
    // The cancelled round comes first, while no file is open, so an empty file name afterwards
    // shows that nothing was opened.
    chooser().scriptCancel();
    menu->actionOpenFile();
    drain();
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    chooser().scriptAnswer({file});
    menu->actionOpenFile();
    drain();
    EXPECT_FALSE(savePrompt());
    EXPECT_EQ(manager().currentFileName(), file);
    EXPECT_EQ(delegate->window()->title(), kit::ShownName::isolated("Other"));
}

// The visible notice that names the media files an opened project misses; null when none shows.
QMessageBox* missingMediaNotice() {
    // The object name is compared as well as the type, because other message boxes can be showing
    // too.
    for (QWidget* window : QApplication::allWidgets())
        if (auto* notice = qobject_cast<QMessageBox*>(window);
            notice && notice->objectName() == ShellProject::kMissingMediaAlertName && notice->isVisible())
            return notice;
    return nullptr;
}

// A project whose media files were moved away opens through Open... with every clip as it was saved, and a
// notice, which leaves the window usable, names the files that are missing (and only those). Saved again,
// the clips keep their files; once the files are back the project opens without a word.
TEST_F(MainMenuTest, OpeningAProjectWhoseMediaWereMovedNamesTheMissingFiles) {
    QDir().mkpath(path("media"));
    const QString clip = path("media/clip.mp4"), still = path("media/still.png"), song = path("media/song.wav");
    // Copies are used because the test moves the files about, and the shared fixtures must stay in
    // place.
    ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), clip));
    ASSERT_TRUE(QFile::copy(testsupport::fixture("picture.png"), still));
    ASSERT_TRUE(QFile::copy(testsupport::fixture("audio.wav"), song));
    // The clip is added twice, giving four clips from three files. This is what gives the "each
    // missing file once" check its point: two clips miss the same file, yet the notice may name it
    // only once.
    const std::pair<ZQTrackType, QString> adds[] = {
        {ZQTrackTypeVideo, clip}, {ZQTrackTypeVideo, still}, {ZQTrackTypeAudio, song}, {ZQTrackTypeVideo, clip}};
    for (const auto& [type, file] : adds) {
        // Clips are added by posting the add notification, with time allowed after each one; the
        // count of four below confirms that all of them arrived.
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                       ZQTrackResourceInfo::withPath(type, file));
        advance(1.0);
    }
    const QString project = path("Moved.ve");
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(project).isNull());
    // Lists the media paths track by track in clip order, repeats included, so comparing two such
    // lists also catches a lost, doubled or reordered clip.
    auto files = [](const ZQTrackManager::TrackList& tracks) {
        QStringList list;
        for (const auto& track : tracks)
            for (const auto& item : track->trackItems()) list.append(item->assetUrl().toLocalFile());
        return list;
    };
    const QStringList saved = files(manager().tracklists());
    // Fatal, so the later comparisons can never pass by matching two empty lists.
    ASSERT_EQ(saved.size(), 4);
    // Empties the timeline, so the clips found after opening must come from the project file and
    // not from what was still in memory.
    manager().openNewProjectWithRatioType(0);
    drain();
    EXPECT_FALSE(missingMediaNotice()) << "a new project misses nothing";

    // The video and the picture moved away; the song stays.
    const QString aside = path("aside");
    QDir().mkpath(aside);
    ASSERT_TRUE(QFile::rename(clip, aside + "/clip.mp4"));
    ASSERT_TRUE(QFile::rename(still, aside + "/still.png"));
    chooser().scriptAnswer({project});
    menu->actionOpenFile();
    drain();
    EXPECT_EQ(manager().currentFileName(), project);
    // The paths are compared although two of the files no longer exist there: a clip must keep its
    // path even when its media cannot be found.
    EXPECT_EQ(files(manager().tracklists()), saved) << "every clip opens as it was saved";
    QMessageBox* notice = missingMediaNotice();
    ASSERT_TRUE(notice) << "the user is told why clips show nothing";
    EXPECT_TRUE(notice->text().startsWith(AppSettings::GetAppLang("project_media_missing")));
    EXPECT_EQ(notice->text().count(clip), 1) << "each missing file once";
    EXPECT_EQ(notice->text().count(still), 1);
    EXPECT_FALSE(notice->text().contains(song)) << "a file that is there is not named";
    // No active modal widget means the notice was shown without blocking the rest of the
    // application.
    EXPECT_FALSE(QApplication::activeModalWidget()) << "the notice leaves the window usable";
    EXPECT_FALSE(errorAlert()) << "the project did open";
    EXPECT_FALSE(manager().projectChange());
    // Closed here so that the last check of the test cannot find this old notice.
    notice->close();
    drain();

    // Saved again as it is, the clips keep their files.
    const QString again = path("Again.ve");
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(again).isNull());
    // Reads the saved file directly and not through the manager, so the check concerns what was
    // written and not the tracks in memory.
    const ZQProjectFile::Contents reread = ZQProjectFile::read(again);
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(files(reread.tracks), saved);

    // The files back in place: opened again, nothing to tell.
    ASSERT_TRUE(QFile::rename(aside + "/clip.mp4", clip));
    ASSERT_TRUE(QFile::rename(aside + "/still.png", still));
    chooser().scriptAnswer({project});
    menu->actionOpenFile();
    drain();
    EXPECT_EQ(manager().currentFileName(), project);
    EXPECT_FALSE(missingMediaNotice());
}

TEST_F(MainMenuTest, RecentListItsEntriesItsClearAndAGoneFile) {
    EXPECT_EQ(recentTitles(), QStringList{"Clear recent projects (off)"}) << "empty: only the disabled clear";

    const QString first = path("First.ve");
    const QString gone = path("Gone.ve");
    // A successful save is enough to put a project in the recent list; neither file is opened
    // first.
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(first).isNull());
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(gone).isNull());
    QFile::remove(gone);
    // After this neither saved file is the current one, so an empty file name after the failed
    // open really means that the project was left alone.
    manager().openNewProjectWithRatioType(0);
    menu->reloadRecentlyMenu();
    // Entries appear in the order they were saved, and a deleted file stays listed: the menu does
    // not drop it on a reload, so the error comes only when it is chosen.
    EXPECT_EQ(recentTitles(), (QStringList{"First", "Gone", "-", "Clear recent projects"}));

    // A file that is gone: the project stays as it was and the error shows.
    const int tracks = int(manager().tracklists().size());
    // The indexes follow the list checked above: 0 is First, 1 is Gone, and the last action is the
    // clear entry after the separator.
    menu->recentlySubItem()->actions()[1]->trigger();
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    EXPECT_EQ(manager().tracklists().size(), tracks);
    ASSERT_TRUE(errorAlert());
    EXPECT_EQ(errorAlert()->text(), AppSettings::GetAppLang("project_open_failed"));
    errorAlert()->close();

    menu->recentlySubItem()->actions()[0]->trigger();
    // Read without a drain(), so opening from the recent list must be finished when trigger()
    // returns.
    EXPECT_EQ(manager().currentFileName(), first);
    EXPECT_EQ(delegate->window()->title(), kit::ShownName::isolated("First"));

    menu->recentlySubItem()->actions().last()->trigger();
    // Clearing must empty the manager's stored paths as well as the menu, or the next reload would
    // bring the entries back.
    EXPECT_TRUE(manager().filePathList().isEmpty());
    EXPECT_EQ(recentTitles(), QStringList{"Clear recent projects (off)"});
}

TEST_F(MainMenuTest, SaveWritesATitledProjectAndAsksForANameOtherwise) {
    manager().setProjectChange(true);
    const QString chosen = path("Chosen.ve");
    chooser().scriptAnswer({chosen});
    menu->saveFileItem()->trigger();
    ASSERT_EQ(chooser().requests.size(), 1);
    EXPECT_EQ(chooser().requests[0].mode, FileChooserMode::Save);
    // An untitled project is offered the desktop folder and a numbered name. Save as, further
    // down, passes an empty folder instead.
    EXPECT_EQ(chooser().requests[0].folder, AppSettings::desktopDir());
    EXPECT_EQ(chooser().requests[0].proposedName, AppSettings::sorceFileNameCount(1));
    drain();
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_EQ(manager().currentFileName(), chosen);
    EXPECT_FALSE(manager().projectChange());
    EXPECT_EQ(delegate->window()->title(), kit::ShownName::isolated("Chosen"));

    // Deleted so that its return proves a real write, even though the project has no changes at
    // this point.
    QFile::remove(chosen);
    menu->saveFileItem()->trigger();
    EXPECT_EQ(chooser().requests.size(), 1) << "titled: saved without asking";
    EXPECT_TRUE(QFile::exists(chosen));

    const QString copy = path("Copy.ve");
    chooser().scriptAnswer({copy});
    menu->saveOhterFileItem()->trigger();
    ASSERT_EQ(chooser().requests.size(), 2);
    EXPECT_TRUE(chooser().requests[1].folder.isEmpty());
    drain();
    // After Save as, the copy is the current project, so a later plain Save goes to the copy.
    EXPECT_EQ(manager().currentFileName(), copy);
    EXPECT_EQ(delegate->window()->title(), kit::ShownName::isolated("Copy"));
}

TEST_F(MainMenuTest, QuitAlwaysAsks) {
    for (const bool changed : {false, true}) {
        manager().setProjectChange(changed);
        menu->quitItem()->trigger();
        ZQWorkChangeSaveWindow* prompt = savePrompt();
        ASSERT_TRUE(prompt) << changed;
        // This flag separates the quit prompt from the one for a new or opened project, which sets
        // it to true.
        EXPECT_FALSE(prompt->openNewProject());
        // No exit may have been recorded while the prompt is still waiting.
        EXPECT_TRUE(exits.isEmpty());
        prompt->actionForCancel();
        // Clears away the cancelled prompt, so the second round finds its own.
        drain();
    }
}

TEST_F(MainMenuTest, EditCommandsGoToTheTimeline) {
    apptest::NotificationRecorder posts({AppNotification::NotificationTrackCopy,
                                         AppNotification::NotificationTrackPaste,
                                         AppNotification::NtificationDeleteItemSelected});
    menu->subCopyItem()->trigger();
    menu->pasteItem()->trigger();
    menu->deleteItem()->trigger();
    // The names are compared as one ordered list, so a missing, repeated or swapped post fails.
    // Each command must also post without an object.
    EXPECT_EQ(posts.names(),
              (QStringList{AppNotification::NotificationTrackCopy, AppNotification::NotificationTrackPaste,
                           AppNotification::NtificationDeleteItemSelected}));
    for (const auto& notification : posts.notifications()) EXPECT_FALSE(notification.object.isValid());
}

TEST_F(MainMenuTest, ImportsGoThroughTheImporterAndTellTheLibrary) {
    QStringList imported;
    // Replaces the importer with one that notes the files and calls done() at once. The library
    // reload is expected once per import, so the counts below go 1, still 1 after a cancel, then
    // 2.
    ShellPanels::current().importFiles = [&imported](QWidget*, const QStringList& files,
                                                     std::function<void()> done) {
        imported = files;
        done();
    };
    apptest::NotificationRecorder posts({AppNotification::NotificationReloadResource});
    const QString folder = path("media");
    // The empty inner folder must not turn up among the imported files.
    ASSERT_TRUE(QDir().mkpath(folder + "/inner"));
    for (const char* name : {"a.mp4", "b.png"}) {
        QFile file(folder + "/" + name);
        // Empty files are enough, since the replaced importer only notes their paths.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    chooser().scriptAnswer({folder});
    menu->importDocumentSubItem()->trigger();
    drain();
    EXPECT_EQ(chooser().requests.last().mode, FileChooserMode::OpenFolder);
    // Sorted because the order in which the folder's files are listed is not part of the check.
    imported.sort();
    EXPECT_EQ(imported, (QStringList{folder + "/a.mp4", folder + "/b.png"}));
    EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 1);

    chooser().scriptCancel();
    menu->importFileSubItem()->trigger();
    drain();
    EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 1) << "cancelled: nothing";
    chooser().scriptAnswer({folder + "/a.mp4"});
    menu->importFileSubItem()->trigger();
    drain();
    EXPECT_EQ(imported, QStringList{folder + "/a.mp4"});
    EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 2);
}

// What of the dialog's texts does not show whole: a one-line text wider or taller than its label or
// button, a wrapped text taller than its label, or a text under another control of the same parent. Empty
// when every text shows.
QStringList hiddenTexts(QWidget* dialog) {
    QStringList hidden;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        // Asks whether the widget would show along with the dialog, so controls hidden on purpose
        // are skipped.
        if (!widget->isVisibleTo(dialog)) continue;
        QString text;
        bool wraps = false;
        Qt::Alignment alignment = Qt::AlignLeft;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
            wraps = label->wordWrap();
            alignment = label->alignment();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
            alignment = Qt::AlignHCenter;
        }
        // Also skips every widget that is neither a label nor a button, since `text` stays empty
        // for those.
        if (text.isEmpty()) continue;
        const QFontMetrics metrics(widget->font());
        const QRect inside = widget->contentsRect();
        const QString name = QStringLiteral("%1 \"%2\"").arg(widget->objectName(), text);
        int width = metrics.horizontalAdvance(text);
        if (wraps) {
            // Lays the text out at the label's real width in a rectangle 10000 high, so only the
            // width limits it, and compares the height this takes with the room there is. Two
            // pixels of excess are tolerated.
            if (metrics.boundingRect(QRect(0, 0, inside.width(), 10000), Qt::TextWordWrap, text).height() >
                inside.height() + 2)
                hidden << name + " is cut at its foot";
            // A wrapped text is taken to fill the whole width of its label.
            width = inside.width();
        } else if (width > inside.width() + 1 || metrics.height() > inside.height() + 2) {
            hidden << name + " is cut";
        }
        // Narrows the widget's rectangle to the part the text covers, so a control over the blank
        // part of a wide label does not count. For a label at x 10, 200 wide, with a text 50 wide,
        // the text covers 10 to 59 when left aligned, 160 to 209 when right aligned and 84 to 133
        // when centred.
        QRect drawn = widget->geometry();
        const int shown = std::min(width, drawn.width());
        if (alignment & Qt::AlignRight)
            drawn.setLeft(drawn.right() - shown + 1);
        else if (alignment & Qt::AlignHCenter)
            drawn = QRect(drawn.center().x() - shown / 2, drawn.y(), shown, drawn.height());
        else
            drawn.setWidth(shown);
        // Only siblings are compared, because their geometries share the parent's coordinates.
        // Stacking order is not considered: an overlap counts whichever control is on top.
        for (QWidget* other : widget->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != widget && other->isVisibleTo(dialog) && other->geometry().intersects(drawn))
                hidden << name + " lies under " + other->objectName();
    }
    return hidden;
}

// Returns a visible top-level window of type T, or null when there is none, so it serves both to
// fetch a dialog and to confirm that it has closed.
template <class T>
T* shownDialog() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(window); found && found->isVisible()) return found;
    return nullptr;
}

// The settings and export dialogs, opened from the menu in every language: every caption, sentence and
// button title shows whole, with no control over it ("save every [n] minutes" keeps its box after the
// sentence however long the sentence is).
TEST_F(MainMenuTest, TheSettingsAndExportDialogsShowEveryTextWholeInEveryLanguage) {
    for (const QString language : {"cs", "da", "de", "el", "en", "es", "fi", "fr", "hu", "it", "ja", "nl", "no",
                                    "pl", "pt", "sv", "tr", "tw", "zh"}) {
        SCOPED_TRACE(language.toStdString());
        AppSettings::SetAppLanguage(language);
        // Posted before the dialogs are opened, so whatever listens for a language change is up to
        // date when their texts are measured.
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationLangrageChange);
        drain();

        menu->settingItem()->trigger();
        drain();
        ZQSetWindow* settings = shownDialog<ZQSetWindow>();
        ASSERT_TRUE(settings);
        // Confirms that the dialog really uses the current language; otherwise the measurements
        // would say nothing about it.
        EXPECT_EQ(settings->minuteLabel()->text(), AppSettings::GetAppLang("automatically_save_every"));
        // Comparing with an empty list makes a failure print each hidden text, which a plain
        // emptiness check would not.
        EXPECT_EQ(hiddenTexts(settings), QStringList{}) << "settings";
        EXPECT_LE(settings->minuteLabel()->geometry().right(), settings->minuteBOx()->geometry().left())
            << "the interval's box follows its sentence";
        settings->dismissWindow();
        drain();

        menu->exportVideoItem()->trigger();
        drain();
        ZQAVExportWindow* exporting = shownDialog<ZQAVExportWindow>();
        ASSERT_TRUE(exporting);
        EXPECT_EQ(hiddenTexts(exporting), QStringList{}) << "export";
        exporting->cancelBtn()->click();
        drain();
        // Fatal, because a dialog left open could be found in the next round and measured with the
        // previous language's texts.
        ASSERT_FALSE(shownDialog<ZQAVExportWindow>());
    }
}

TEST_F(MainMenuTest, ExportOpensTheExportDialogOfThatType) {
    // The dialog is looked for without a drain(), so it must already be visible when trigger()
    // returns.
    menu->exportAudioItem()->trigger();
    ZQAVExportWindow* dialog = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<ZQAVExportWindow*>(window); found && found->isVisible())
            dialog = found;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->size(), QSize(580, 440));
    EXPECT_FALSE(dialog->zoomButton()->isVisible());
}

}  // namespace
