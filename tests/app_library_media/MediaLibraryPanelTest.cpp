// The media library panel on a library in a temporary folder: adding to the timeline, the kind and sort
// menus, delete and the missing-file notice (which remove only what the library owns), drops, the import
// menu through the scripted chooser, the selection after an import, the context menu's entries, and files
// cut short, imported and listed on the sheet.
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "ZQToolsKit/Tools/ShownName.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItem.h"
#include "app/library/media/MediaLibraryMenus.h"
#include "app/library/media/MediaLibraryRemoval.h"
#include "app/library/media/ZQMediaEmptyView.h"
#include "app/library/media/ZQMediaInfoWindow.h"
#include "app/library/media/ZQMediaLibraryView.h"
#include "app/library/media/ZQSourceImportController.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "platform/core/WorkerPool.h"
#include "tests/app_library_media/MediaTestSupport.h"
#include "tests/app_library_templates/ShownToolTip.h"
#include "tests/support/Mp4Boxes.h"
#include "tests/support/TestSupport.h"

#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The tests put records into the library with store() before makePanel(), so the new panel lists
// them from the start, and then drive the panel through its action methods, notifications or Qt
// events. Pauses run on the fixture's virtual clock, so nothing that waits for one happens until a
// test moves the clock on.
class MediaLibraryPanelTest : public mediatest::MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        // The flag lives in AppSettings, outside the fixture object. The drop test sets it, and
        // its last case leaves it true, so it is cleared before and after each test to keep one
        // test's drag from changing how the next one's panel answers.
        AppSettings::setSourceIsDraggingOut(false);
    }
    void TearDown() override {
        AppSettings::setSourceIsDraggingOut(false);
        MediaFixture::TearDown();
    }
    // The panel, shown in the host window, listing what the library holds now.
    ZQMediaLibraryView* makePanel() {
        // The host owns the panel as its parent, so tests never delete it. It is made before
        // host->show() because showing a parent also shows the children it already has.
        auto* panel = new ZQMediaLibraryView(host.get());
        panel->setGeometry(0, 0, 600, 500);
        host->show();
        drain();
        return panel;
    }
    // ASSERT_TRUE needs a function that returns void, and it leaves only this helper: after a
    // failed insert the calling test runs on with the failure recorded.
    static void store(const std::shared_ptr<ZQResourceEntity>& record) {
        ASSERT_TRUE(ZQDatabaseUtil::instance().insertResource(record));
    }
    // Answers file names without their folders, in the order of the panel's rows, so an
    // expectation checks the order as well as the content.
    static QStringList listedPaths(const ZQMediaLibraryView* panel) {
        QStringList paths;
        for (const auto& record : panel->dataArray()) paths.append(QFileInfo(record->filePath()).fileName());
        return paths;
    }
    // Chooses the entry at `row` of the menu the panel shows now.
    static void choose(ZQMediaLibraryView* panel, int row) {
        // A menu must be open already, so each call follows onFilterAction() or
        // onCategoryAction(). As in store(), a failed assertion ends this helper and not the test
        // that called it.
        ASSERT_TRUE(panel->shownMenu());
        ASSERT_TRUE(panel->shownMenu()->chooseItemAtIndex(row));
    }
    // Sorted, so that a test can compare with an ascending list whatever order the selection hands
    // its indexes out in. The sort works on a local copy and leaves the grid's selection as it is.
    std::vector<int64_t> selected(ZQMediaLibraryView* panel) {
        auto indexes = panel->gridView()->selection().selectedIndexes();
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }
    QString inRoot(const QString& path) const { return QDir(root()).filePath(path); }
    // Sheets are found as descendants of the host. An empty answer means that they are destroyed,
    // not just hidden: a sheet waiting for its deferred deletion still counts, which is why tests
    // wait for emptiness with advanceUntil().
    QList<ZQSourceImportController*> sheets() const { return host->findChildren<ZQSourceImportController*>(); }
};

TEST_F(MediaLibraryPanelTest, AddingPostsTypeThreeForAudioFilesAndOneForTheRest) {
    const QList<QPair<QString, qint64>> cases = {{"/m/photo.png", 1}, {"/m/song.m4a", 3}, {"/m/clip.mp4", 1}};
    for (const auto& [path, type] : cases) {
        SCOPED_TRACE(path.toStdString());
        apptest::NotificationRecorder posts({AppNotification::NotificationAddToTrack});
        // All three records are made by imageRecord and differ in nothing but their path, so the
        // type 3 for the song has to come from the file name and not from the kind of the record.
        ZQMediaLibraryView::addToTrack(*librarytest::imageRecord(path, "1"));
        ASSERT_EQ(posts.notifications().size(), 1);
        const core::Notification n = posts.notifications().first();
        // The receiver gets everything through userInfo; the notification names no sender object.
        EXPECT_FALSE(n.object.isValid());
        EXPECT_EQ(n.userInfo.value(ZQTrackResourceInfo::kResourceType).toLongLong(), type);
        EXPECT_EQ(n.userInfo.value(ZQTrackResourceInfo::kResourcePath).toString(), path);
    }
}

TEST_F(MediaLibraryPanelTest, AKindAfterASortListsTheStoreOrderWhileTheSortMenuKeepsItsMarks) {
    store(librarytest::audioRecord("/m/a.mp3", "1", "00:00:10"));
    store(librarytest::videoRecord("/m/v.mp4", "2", "00:00:30"));
    store(librarytest::audioRecord("/m/b.mp3", "3", "00:01:00"));
    store(librarytest::audioRecord("/m/c.mp3", "4", "00:00:05"));
    auto* panel = makePanel();
    // Fid order and insertion order agree for these four records, so this list is the store order
    // that the kind menu has to come back to further down.
    EXPECT_EQ(listedPaths(panel), QStringList({"a.mp3", "v.mp4", "b.mp3", "c.mp3"}));

    panel->onFilterAction();
    choose(panel, 1);  // "duration"
    panel->onFilterAction();
    choose(panel, 6);  // "descending"
    // By duration, longest first: b has 60 s, v 30 s, a 10 s and c 5 s.
    EXPECT_EQ(listedPaths(panel), QStringList({"b.mp3", "v.mp4", "a.mp3", "c.mp3"}));
    panel->onCategoryAction();
    choose(panel, 1);  // "audio"
    EXPECT_EQ(panel->categoryButton()->title(), "Audio");
    // The chosen kind reads the store again and drops the sort. Had the descending order been
    // kept, the list would be b, a, c.
    EXPECT_EQ(listedPaths(panel), QStringList({"a.mp3", "b.mp3", "c.mp3"}));

    panel->onFilterAction();
    ASSERT_TRUE(panel->shownMenu());
    QList<bool> marks;
    for (ZQMenuItem* item : panel->shownMenu()->items()) marks.append(item->isSelected());
    // Rows 1 and 6 of the seven, "duration" and "descending", are still marked although the list
    // no longer follows them: the marks show the last choice in this menu, not the present order.
    EXPECT_EQ(marks, QList<bool>({false, true, false, false, false, false, true}));
    panel->shownMenu()->close();
}

TEST_F(MediaLibraryPanelTest, DeletingThreeEntriesRemovesTheirRowsThumbnailFoldersAndCovers) {
    const QString clip = writeFile(inRoot("media/clip.mp4"), "v");
    const QString song = writeFile(inRoot("media/song.mp3"), "a");
    const QString photo = copyFixture("picture.png", "media", "photo.png");
    // The fids must differ, because the loop below names each cover file after its record's fid.
    QList<std::shared_ptr<ZQResourceEntity>> records = {librarytest::videoRecord(clip, "11"),
                                                        librarytest::audioRecord(song, "12"),
                                                        librarytest::imageRecord(photo, "13")};
    QStringList covers, thumbs;
    for (const auto& record : records) {
        // The cover has to lie in the library's own cover folder for delete to remove it; a cover
        // path that leads elsewhere is left alone, as the next test shows.
        const QString cover = QDir(AppSettings::pathForCoverDir()).filePath(record->fid() + ".jpg");
        QDir().mkpath(AppSettings::pathForCoverDir());
        QFile file(cover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // Set before store() further down, so that the row in the library carries the cover path
        // that delete will read.
        record->setCoverPath(cover);
        covers.append(cover);
        // The folder is asked of MediaLibraryRemoval itself, so the test does not repeat how a
        // media path turns into a folder name.
        const QString thumb = MediaLibraryRemoval::thumbFolderForPath(record->filePath());
        QDir().mkpath(thumb);
        // Opening for writing creates the file, and the temporary QFile closes it at once. With a
        // file inside, the folder can go only if delete removes its content too.
        QFile(thumb + "/1-0.jpg").open(QIODevice::WriteOnly);
        thumbs.append(thumb);
        store(record);
    }
    auto* panel = makePanel();
    ASSERT_EQ(panel->dataArray().size(), 3);
    for (int64_t i = 0; i < 3; ++i) panel->gridView()->selection().selectItem(i);
    // The indexes come in the order 2, 0, 1 and selectedSet() answers 0, 1, 2, so the order in
    // which the grid reports them does not matter to the actions that follow.
    panel->gridViewDidActivateContextMenuWithIndexes(panel->gridView(), {2, 0, 1}, 0);
    EXPECT_EQ(panel->selectedSet(), std::vector<int64_t>({0, 1, 2}));

    panel->onDelete();
    EXPECT_TRUE(panel->dataArray().isEmpty());
    EXPECT_TRUE(ZQDatabaseUtil::instance().getResourceWithType(0).isEmpty());
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(QFileInfo::exists(covers[k])) << k;
        EXPECT_FALSE(QFileInfo::exists(thumbs[k])) << k;
    }
    for (const QString& media : {clip, song, photo}) EXPECT_TRUE(QFileInfo::exists(media)) << "the media file stays";
    // Indexes left in the selection would point at rows that no longer exist.
    EXPECT_TRUE(panel->gridView()->selection().empty());
    // The list is empty right after the delete, but the view for an empty library is checked only
    // after the pending main loop steps have run.
    drain();
    EXPECT_TRUE(panel->emptyView()->isVisible());
}

TEST_F(MediaLibraryPanelTest, DeleteLeavesFilesOutsideTheLibrarysFoldersAlone) {
    // A tampered row: its cover names a user's file, and its thumbnail folder is a link to a user's folder.
    const QString userFile = writeFile(inRoot("documents/letter.txt"), "keep me");
    // Writes a file into the folder and keeps the folder's path; the file is what would be lost if
    // delete followed the link.
    const QString userFolder = QFileInfo(writeFile(inRoot("documents/photos/kept.jpg"), "keep me")).path();
    const QString clip = writeFile(inRoot("media/clip.mp4"), "v");
    auto record = librarytest::videoRecord(clip, "21");
    record->setCoverPath(userFile);
    // Making a link does not create the folder it goes into, so the library's thumbnail folder has
    // to exist first.
    QDir().mkpath(AppSettings::pathForThumbDir());
    // The first argument is what the link points to, the second where it stands: the place of this
    // clip's thumbnail folder now leads to the user's photos.
    ASSERT_TRUE(QFile::link(userFolder, MediaLibraryRemoval::thumbFolderForPath(clip)));
    store(record);
    auto* panel = makePanel();
    panel->gridViewDidActivateContextMenuWithIndexes(panel->gridView(), {0}, 0);
    panel->onDelete();
    // The row goes even though its cover is not the library's to remove.
    EXPECT_FALSE(stored(clip));
    EXPECT_TRUE(QFileInfo::exists(userFile));
    EXPECT_TRUE(QFileInfo::exists(userFolder + "/kept.jpg"));
    // isSymLink() looks at the entry itself and not at its target, so this tells that the link was
    // removed while the check above tells that the folder behind it was not emptied.
    EXPECT_FALSE(QFileInfo(MediaLibraryRemoval::thumbFolderForPath(clip)).isSymLink());
}

TEST_F(MediaLibraryPanelTest, TheMissingFileNoticeSearchesOnlyTheListedKind) {
    const QString clip = writeFile(inRoot("media/clip.mp4"), "v");
    const QString photo = copyFixture("picture.png", "media", "photo.png");
    store(librarytest::videoRecord(clip, "31"));
    store(librarytest::imageRecord(photo, "32"));
    auto* panel = makePanel();
    panel->onCategoryAction();
    // From here on the panel's list holds the picture alone, while both records are still in the
    // library.
    choose(panel, 3);  // pictures
    ASSERT_EQ(listedPaths(panel), QStringList{"photo.png"});

    auto& center = core::NotificationCenter::defaultCenter();
    // The checks follow each post with no drain between them, so the panel has to answer the
    // notice within the call. Both media files still exist on disk: what decides is whether the
    // path is in the list, not a look at the file.
    center.post(AppNotification::NotificationDeleteLibary, clip);
    EXPECT_TRUE(stored(clip)) << "a video is not listed, so nothing is deleted";
    // A path that no record has must leave the list as it is.
    center.post(AppNotification::NotificationDeleteLibary, QStringLiteral("/nowhere/else.png"));
    EXPECT_EQ(panel->dataArray().size(), 1);
    center.post(AppNotification::NotificationDeleteLibary, photo);
    EXPECT_FALSE(stored(photo));
    EXPECT_TRUE(panel->dataArray().isEmpty());
}

TEST_F(MediaLibraryPanelTest, DropsTakeMediaFilesAndFoldersButNotTextNorTheGridsOwnDragOut) {
    const QString text = writeFile(inRoot("drop/notes.txt"), "text");
    const QString folder = QFileInfo(writeFile(inRoot("drop/folder/readme.txt"), "text")).path();
    const QString clip = writeFile(inRoot("drop/clip.mp4"), "v");
    // A pipe named like a movie: reading it would wait for a writer that never comes.
    const QString pipe = inRoot("drop/pipe.mp4");
    // mkfifo takes the name in the file system's encoding, hence encodeName. Owner read and write
    // permission is enough, as nothing but this process is meant to touch the pipe.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto* panel = makePanel();
    struct Case {
        const char* what;
        QStringList paths;
        bool draggingOut;
        bool entered;
        bool moved;
    };
    // One media file among others is enough for the drop to be taken, and a folder is taken
    // without regard to its content, here a single text file. The last row is the reason for two
    // columns: the grid's own drag is accepted on entering and refused on moving.
    const QList<Case> cases = {{"text file", {text}, false, false, false},
                               {"folder", {folder}, false, true, true},
                               {"video", {clip}, false, true, true},
                               {"text and video", {text, clip}, false, true, true},
                               {"pipe named like a movie", {pipe}, false, false, false},
                               {"the grid's own drag-out", {clip}, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings::setSourceIsDraggingOut(c.draggingOut);
        // Both events keep a pointer to this object and do not own it, so it has to live until the
        // move has been handled.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : c.paths) urls.append(QUrl::fromLocalFile(path));
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &enter);
        EXPECT_EQ(enter.isAccepted(), c.entered);
        if (c.entered) {
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        }
        // Sent also where the enter event was refused, so the answer to the move is checked by
        // itself in every row.
        QDragMoveEvent move(QPoint(110, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
        EXPECT_EQ(move.isAccepted(), c.moved);
    }
    EXPECT_TRUE(sheets().isEmpty()) << "nothing was dropped";
}

TEST_F(MediaLibraryPanelTest, TwoVideosAndAFolderDroppedTogetherShareOneSheetAndSelectOnlyWhatItStored) {
    const QString old1 = copyFixture("picture.png", "drop/folder", "old.png");
    const QString old2 = copyFixture("picture.jpg", "older", "older.jpg");
    // Older records (fids are milliseconds since 1970, compared as text).
    store(librarytest::imageRecord(old1, "1000000000001"));
    // Both old fids have thirteen digits, like the present time in milliseconds, and a smaller
    // value, so comparing them as text puts these records before those the import makes.
    store(librarytest::imageRecord(old2, "1000000000002"));
    const QString a = copyFixture("clip_noaudio.mp4", "drop", "a.mp4");
    const QString b = copyFixture("clip_noaudio.mp4", "drop", "b.mp4");
    const QString c = copyFixture("picture.png", "drop/folder", "c.png");
    const QString d = copyFixture("picture.jpg", "drop/folder", "d.jpg");
    auto* panel = makePanel();

    QMimeData mime;
    // The folder goes in as one URL and brings c.png, d.jpg and also old.png, which is in the
    // library already. That file must neither get a second entry nor be selected.
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(QFileInfo(c).path())});
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(panel->canTakeDrop(&mime));
    // A drop reaches the widget straight from its window (QApplication::notify passes on no synthesised one).
    static_cast<QObject*>(panel)->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(sheets().size(), 1) << "one sheet for the whole drop";

    // The sheet goes by itself once its list is done. Its pauses run on the virtual clock, so a
    // wait that did not move the clock on would not end.
    ASSERT_TRUE(advanceUntil([&] { return sheets().isEmpty(); }));
    for (const QString& path : {a, b, c, d}) EXPECT_TRUE(stored(path)) << path.toStdString();
    // Six rows and not seven, since old.png is listed once. The new ones follow the order of the
    // drop: the two clips, then the folder's files.
    ASSERT_EQ(listedPaths(panel), QStringList({"old.png", "older.jpg", "a.mp4", "b.mp4", "c.png", "d.jpg"}));
    // The selection does not come with the end of the sheet but after a delay on the virtual
    // clock, so it is still empty here and is checked again one second later.
    EXPECT_TRUE(selected(panel).empty());
    advance(1.0);
    EXPECT_EQ(selected(panel), std::vector<int64_t>({2, 3, 4, 5})) << "the four new entries, not the last three";
}

TEST_F(MediaLibraryPanelTest, CancelJustAfterAFileWasStoredListsAndSelectsThatFile) {
    const QString a = copyFixture("picture.png", "late", "a.png");
    const QString b = copyFixture("clip_noaudio.mp4", "late", "b.mp4");
    auto* panel = makePanel();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(panel)->event(&drop);
    ASSERT_EQ(sheets().size(), 1);
    // The sheet deletes itself after Cancel; the QPointer turns null then, which is what the wait
    // below looks for.
    const QPointer<ZQSourceImportController> sheet = sheets().first();

    // Both files are read and shown; their pauses end together and the picture goes to a worker alone. The
    // main loop does not run, so the sheet has not heard of the write when Cancel is clicked.
    ASSERT_TRUE(ZQSourceImportController::waitForAnalyses());
    // Hands the workers' results to the sheet, so that both files are shown and their pauses have
    // begun before the clock moves.
    drain();
    // The clock is moved directly and not through advance(), so that the pauses end without a run
    // of the main loop that would also deliver the report of the write.
    clock.advance(0.3);
    ASSERT_TRUE(core::WorkerPool::global().waitUntilIdle());
    ASSERT_TRUE(stored(a));
    // The picture is in the library while the sheet still counts none of two: the state in which
    // Cancel has to find out about the write by itself.
    ASSERT_EQ(sheet->countField()->text(), "0/2");
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);

    ASSERT_TRUE(advanceUntil([&] { return sheet.isNull(); }));
    advance(1.0);
    // The clip was waiting for the report of the first write, so Cancel comes before its own write
    // has begun.
    EXPECT_FALSE(stored(b));
    EXPECT_EQ(listedPaths(panel), QStringList{"a.png"});
    // Without the stored path that Cancel passes on, the panel would have no new entry to select,
    // as the sheet had not counted any.
    EXPECT_EQ(selected(panel), std::vector<int64_t>({0})) << "the picture stored before Cancel";
}

TEST_F(MediaLibraryPanelTest, TheImportMenuAsksForFilesOrAFolderAndACancelledChooserStartsNothing) {
    const QString a = copyFixture("picture.png", "pick", "a.png");
    const QString b = copyFixture("audio.m4a", "pick", "b.m4a");
    auto* panel = makePanel();

    // The scripted answer has to be in place before the panel asks. Each request is recorded,
    // which lets the test check the mode the chooser was opened in.
    chooser().scriptCancel();
    // The argument tells the two entries of the import menu apart: 1 asks for a folder, 0 for
    // files.
    panel->onImportFile(1);
    drain();
    ASSERT_EQ(chooser().requests.size(), 1);
    EXPECT_EQ(chooser().requests[0].mode, FileChooserMode::OpenFolder);
    EXPECT_TRUE(ZQAVEditTools::instance().openWorkType());
    EXPECT_TRUE(sheets().isEmpty());

    // The same panel is used again, so this also shows that a cancelled chooser does not keep the
    // next import from starting.
    chooser().scriptAnswer({a, b});
    panel->onImportFile(0);
    drain();
    ASSERT_EQ(chooser().requests.size(), 2);
    EXPECT_EQ(chooser().requests[1].mode, FileChooserMode::OpenFiles);
    EXPECT_TRUE(chooser().requests[1].multipleSelection);
    ASSERT_EQ(sheets().size(), 1);
    ASSERT_TRUE(advanceUntil([&] { return sheets().isEmpty(); }));
    EXPECT_TRUE(stored(a));
    EXPECT_TRUE(stored(b)) << "a list import takes every kind the program knows";
    advance(1.0);
    // Both files are new and the library was empty before, so the selection covers the whole list.
    EXPECT_EQ(selected(panel), std::vector<int64_t>({0, 1}));
}

TEST_F(MediaLibraryPanelTest, TheContextMenuOffersEveryEntryForOneItemAndOnlyDeleteForSeveral) {
    struct Row {
        int tag;
        const char* key;
        const char* icon;
    };
    // A tag of -1 marks a separator, at positions 2 and 5. The texts are keys and not translated
    // words, so the table holds for any language.
    const QList<Row> rows = {{0, "add_to_track", "rightAddToTrack"},   {1, "preview", "rightReview"},
                             {-1, "", ""},                             {2, "rename", "rightRename"},
                             {3, "delete", "rightDelete"},             {-1, "", ""},
                             {4, "open_container_folder", "rightImportFolder"}, {5, "detail", "rightInfomation"}};
    for (int64_t count : {1, 3}) {
        SCOPED_TRACE(count);
        const QList<MediaMenuEntry> entries = MediaLibraryMenus::contextEntries(count);
        // Stops the test on a different length, because the loop below reads both lists with the
        // same index.
        ASSERT_EQ(entries.size(), rows.size());
        for (int k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(entries[k].separator, rows[k].tag < 0) << k;
            // For a separator nothing but its kind is compared; its tag, key and icon are left
            // open.
            if (entries[k].separator) continue;
            EXPECT_EQ(entries[k].tag, rows[k].tag);
            EXPECT_EQ(entries[k].textKey, rows[k].key);
            EXPECT_EQ(entries[k].icon, rows[k].icon);
            // With three items selected the other entries stay in the menu but are disabled, so
            // the positions are the same for one item and for several. Tag 3 is delete.
            EXPECT_EQ(entries[k].enabled, count == 1 || rows[k].tag == 3) << rows[k].key;
        }
    }
}

TEST_F(MediaLibraryPanelTest, ContextMenuActionsActOnTheFirstSelectedEntry) {
    const QString clip = copyFixture("clip_av.mp4", "media", "clip.mp4");
    const QString photo = copyFixture("picture.png", "media", "photo.png");
    store(librarytest::videoRecord(clip, "41", "00:00:02"));
    store(librarytest::imageRecord(photo, "42"));
    auto* panel = makePanel();
    // The index given here is what the action methods below work on, since they take no argument
    // of their own. It names the clip, the first of the two stored records.
    panel->gridViewDidActivateContextMenuWithIndexes(panel->gridView(), {0}, 0);

    panel->onJumpFile();
    // The test's desktop records the path to be revealed, so the request can be checked here by
    // its path.
    EXPECT_EQ(desktop().revealedPaths, QStringList{clip});

    apptest::NotificationRecorder posts({AppNotification::NotificationAddToTrack});
    panel->onAddToTrack();
    ASSERT_EQ(posts.notifications().size(), 1);
    EXPECT_EQ(posts.notifications()[0].userInfo.value(ZQTrackResourceInfo::kResourcePath).toString(), clip);

    panel->onShowInfo();
    auto windows = host->findChildren<ZQMediaInfoWindow*>();
    ASSERT_EQ(windows.size(), 1);
    // The clip is a video, so its details open in the tall form of the dialog.
    EXPECT_EQ(windows[0]->size(), QSize(420, 580));
    windows[0]->close();
    drain();

    panel->onReview();
    // The player belongs to a shared instance and not to the panel, so the preview is seen on the
    // builder.
    EXPECT_TRUE(ZQAVBuilder::sharedInstance().player()->isPreViewMode());

    auto* item = qobject_cast<JXGridViewItem*>(panel->gridView()->shownItem(0));
    ASSERT_TRUE(item);
    // Checked before the rename as well, so that the later true can only be the work of
    // onRename().
    EXPECT_FALSE(item->editable());
    panel->onRename();
    EXPECT_TRUE(item->editable());
    // Ends the editing, so that the item is not still in its rename state when the next actions
    // run.
    item->setEditable(false);

    // An index outside the list does nothing.
    panel->gridViewDidActivateContextMenuWithIndexes(panel->gridView(), {7}, 0);
    // Cleared, because the list still holds the clip from the first reveal and the check for
    // emptiness would fail on that.
    desktop().revealedPaths.clear();
    panel->onJumpFile();
    panel->onDelete();
    EXPECT_TRUE(desktop().revealedPaths.isEmpty());
    // Both records are still there: delete with an index of 7 in a list of two must not fall back
    // on another row.
    EXPECT_EQ(panel->dataArray().size(), 2);
}

TEST_F(MediaLibraryPanelTest, ItemsShowNameTipBadgeAndCoverAndAChangeOfLanguageRetitlesTheKind) {
    const QString song = writeFile(inRoot("media/song.mp3"), "a");
    store(librarytest::audioRecord(song, "51", "00:01:00"));
    auto* panel = makePanel();
    // The grid's items are asked for only after a reload and a drain, so that the item for row 0
    // has been made and filled.
    panel->gridView()->reloadData();
    drain();
    auto* item = qobject_cast<JXGridViewItem*>(panel->gridView()->shownItem(0));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->itemTitle(), "song.mp3");
    // Name, size and duration, one to a line. The size is the record's: the file itself holds a
    // single byte, yet the tip says 2.0 KB.
    EXPECT_EQ(tooltiptest::hoverToolTip(item), "song.mp3\n2.0 KB\n00:01:00");
    EXPECT_EQ(item->rightCornerImageName(), "soundTipIcon");
    EXPECT_FALSE(item->itemImage().isNull()) << "an audio record without a cover shows the music image";
    EXPECT_TRUE(item->needDownLoad());
    EXPECT_FALSE(panel->emptyView()->isVisible());

    panel->onCategoryAction();
    choose(panel, 1);
    // Setting the language is not enough for a button that already has its title; the notification
    // after it is what makes the panel set the title anew.
    AppSettings::SetAppLanguage(QStringLiteral("cs"));
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationLangrageChange);
    EXPECT_EQ(panel->categoryButton()->title(), AppSettings::GetAppLang("audio"));
    // The check above would also hold if the Czech lookup gave the English word, so this one makes
    // sure that the title has really changed.
    EXPECT_NE(panel->categoryButton()->title(), "Audio");
}

TEST_F(MediaLibraryPanelTest, ADropOfFilesWithoutMediaListsThemOnTheSheetAndStoresOnlyTheRest) {
    // One sound clip, given last in the drop, and four files that each fail for a reason of their
    // own: the clip must be stored although all the files before it are refused.
    const QString clip = copyFixture("clip_noaudio.mp4", "drop", "clip.mp4");
    const QString text = writeFile(inRoot("drop/notes.txt"), "text");
    const QString zero = writeFile(inRoot("drop/zero.mp4"), "");
    const QString fake = writeFile(inRoot("drop/fake.mp4"), "This is a text file, not a movie.\n");
    // A stale drag from a file manager: the file went before the drop.
    const QString gone = writeFile(inRoot("drop/gone.png"), "x");
    // The file is written and then removed, which leaves a well-formed path with nothing behind
    // it.
    ASSERT_TRUE(QFile::remove(gone));
    auto* panel = makePanel();

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(gone), QUrl::fromLocalFile(zero),
                  QUrl::fromLocalFile(fake), QUrl::fromLocalFile(clip)});
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(panel)->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(sheets().size(), 1);
    QPointer<ZQSourceImportController> sheet = sheets().first();
    // Waits for the list and not for the sheet to go: with files refused, the sheet stays open
    // until its button is clicked.
    ASSERT_TRUE(advanceUntil([&] { return sheet->isShowingRefusals(); }));
    QStringList lines;
    for (int row = 0; row < sheet->refusalList()->count(); ++row) lines << sheet->refusalList()->item(row)->text();
    auto reason = [](const char* key) { return AppSettings::GetAppLang(QLatin1String(key)); };
    // The lines come in the order of the drop, without the clip. The names go through the same
    // kit::ShownName::isolated as on the sheet, so a plain file name would not match.
    EXPECT_EQ(lines, (QStringList{
                         kit::ShownName::isolated("notes.txt") + ": " + reason("import_refused_unsupported"),
                         kit::ShownName::isolated("gone.png") + ": " + reason("import_refused_missing"),
                         kit::ShownName::isolated("zero.mp4") + ": " + reason("import_refused_empty"),
                         kit::ShownName::isolated("fake.mp4") + ": " + reason("import_refused_not_media")}));
    EXPECT_TRUE(sheet->isVisible());
    const QImage picture = sheet->grab().toImage();
    // The image is measured in device pixels and the sheet in logical ones, so the two agree at a
    // device pixel ratio of 1.
    EXPECT_EQ(picture.size(), sheet->size());
    // The picture is written only when the variable names a folder; an ordinary run leaves no file
    // behind.
    if (qEnvironmentVariableIsSet("VT_SCREENSHOT_DIR"))
        picture.save(QDir(qEnvironmentVariable("VT_SCREENSHOT_DIR")).filePath("import-refusals.png"));
    EXPECT_GT(sheet->height(), 150) << "the sheet grew for its list";
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(advanceUntil([&] { return sheet.isNull(); }));

    // Only the clip became an entry, also after a restart.
    EXPECT_EQ(listedPaths(panel), QStringList{"clip.mp4"});
    for (const QString& path : {text, gone, zero, fake}) EXPECT_FALSE(stored(path)) << path.toStdString();
    // Drops the open library object, so the next panel has to read what was really written and not
    // what the first one kept in memory.
    ZQDatabaseUtil::resetForTesting();
    auto* again = makePanel();
    EXPECT_EQ(listedPaths(again), QStringList{"clip.mp4"});

    // A file that goes after its import keeps its entry; adding it hands its path to the timeline, which
    // answers a missing file.
    ASSERT_TRUE(QFile::remove(clip));
    // The reload makes the panel read its records again with the file gone, so the entry would be
    // lost here if a reload dropped records whose file is missing.
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationReloadResource);
    drain();
    ASSERT_EQ(listedPaths(again), QStringList{"clip.mp4"});
    apptest::NotificationRecorder adds({AppNotification::NotificationAddToTrack});
    again->gridView()->reloadData();
    drain();
    auto* item = qobject_cast<JXGridViewItem*>(again->gridView()->shownItem(0));
    ASSERT_TRUE(item);
    item->centerButton()->click();
    ASSERT_EQ(adds.count(AppNotification::NotificationAddToTrack), 1);
    // Type 1 is what the first test expects for a file that is not sound. The whole userInfo is
    // compared, so an additional or missing value fails too.
    EXPECT_EQ(adds.notifications()[0].userInfo, ZQTrackResourceInfo::withPath(ZQTrackType(1), clip));
}

TEST_F(MediaLibraryPanelTest, ANameThatLooksLikeMarkupShowsAsWrittenInItsTooltip) {
    // A tag is opened and never closed, as a file name cannot hold the slash of a closing tag. The
    // "&amp;" would turn into a lone "&" if the name were read as markup.
    const QString path = copyFixture("picture.png", "media", "<b>bold &amp; <i>x.png");
    store(librarytest::imageRecord(path, "61"));
    auto* panel = makePanel();
    panel->gridView()->reloadData();
    drain();
    auto* item = qobject_cast<JXGridViewItem*>(panel->gridView()->shownItem(0));
    ASSERT_TRUE(item);
    const QString shown = tooltiptest::hoverToolTip(item);
    // The comparison with the name as written fails if the tags are dropped, and equally if the
    // characters show up escaped.
    EXPECT_TRUE(shown.startsWith("<b>bold &amp; <i>x.png\n")) << shown.toStdString();
    // Two breaks make three lines, the same number as in the tip of the audio record above.
    EXPECT_EQ(shown.count('\n'), 2);
}

}  // namespace

namespace {

// Files that hold less than their headers claim, imported with the panel's Import button: they play as far
// as their data goes, so they are stored, and the sheet lists each under a title of its own, in the user's
// language, beside the files it refused; it stays until OK.
class CutShortImportTest : public MediaLibraryPanelTest {
  protected:
    // The first `percent` of the fixture's bytes at <root>/<folder>/<name>.
    QString cutCopy(const QString& fixture, int percent, const QString& folder, const QString& name) {
        // The whole copy has a name of its own and is removed after reading, so the folder ends up
        // with the cut file alone.
        const QString whole = copyFixture(fixture, folder, QStringLiteral("whole-") + name);
        QFile in(whole);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        in.close();
        QFile::remove(whole);
        // The product is taken before the division, so the length is rounded down once: 50 percent
        // of 1001 bytes keeps 500.
        return writeFile(inRoot(folder + QLatin1Char('/') + name), bytes.left(bytes.size() * percent / 100));
    }
    static QByteArray fixtureBytes(const QString& fixture) {
        QFile in(testsupport::fixture(fixture));
        // EXPECT and not ASSERT, as the function returns a value. If the file cannot be opened the
        // answer is an empty array, and the failure is on record.
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }
    // The fixture, a movie in fragments, cut in the middle of the media data of the first fragment of its
    // track of `kind` ("vide", "soun"), at <root>/<folder>/<name>.
    QString fragmentCutCopy(const QString& fixture, const char* kind, const QString& folder,
                            const QString& name) {
        namespace mp4 = testsupport::mp4;
        const QByteArray bytes = fixtureBytes(fixture);
        // The track is looked up by its kind, so a test does not depend on the order or the ids of
        // the tracks in the fixture.
        const QList<mp4::Fragment> fragments = mp4::fragmentsOf(bytes, mp4::trackIdOf(bytes, kind));
        EXPECT_FALSE(fragments.isEmpty()) << fixture.toStdString() << " " << kind;
        // value(0) answers a default Box for an empty list where indexing would be out of range;
        // the expectation above has then already failed the test.
        const mp4::Box data = fragments.value(0).mdat;
        // Keeps everything up to half of the data box: with the box at 1000 and a size of 400 the
        // copy is 1200 bytes long. The fragment's list of samples stays whole and promises more
        // than follows.
        return writeFile(inRoot(folder + QLatin1Char('/') + name), bytes.left(data.at + data.size / 2));
    }
    // The Import button, its "files" entry and the chooser's answer: answers the sheet that opened.
    ZQSourceImportController* importWithTheButton(ZQMediaLibraryView* panel, const QStringList& paths) {
        // The answer is scripted before the click, as the chooser takes it once the menu entry is
        // chosen.
        chooser().scriptAnswer(paths);
        QTest::mouseClick(panel->importButton(), Qt::LeftButton);
        EXPECT_TRUE(panel->shownMenu()) << "the Import button shows its menu";
        // A null answer tells the caller that no menu opened or its entry could not be chosen; the
        // tests assert on the sheet before they use it.
        if (!panel->shownMenu() || !panel->shownMenu()->chooseItemAtIndex(0)) return nullptr;
        drain();
        // Exactly one sheet may be open, so a test that imports more than once has to wait until
        // the earlier sheet is gone.
        EXPECT_EQ(sheets().size(), 1);
        return sheets().isEmpty() ? nullptr : sheets().first();
    }
    static QStringList lines(const QListWidget* list) {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
        return texts;
    }
};

TEST_F(CutShortImportTest, FilesCutShortAreImportedAndListedUntilOK) {
    // clip_datacut.mp4 keeps the first 60 % of a 2 s clip whose index comes first.
    const QString part = copyFixture("clip_datacut.mp4", "cut", "part.mp4");
    // Half of a file that is itself cut to 60 % leaves 30 % of the clip. With the index in front,
    // the cut takes away media data only.
    const QString third = cutCopy("clip_datacut.mp4", 50, "cut", "third.mp4");
    const QString whole = copyFixture("clip_av.mp4", "cut", "whole.mp4");
    const QString sound = copyFixture("audio.m4a", "cut", "sound.m4a");
    const QString damaged = copyFixture("truncated.mp4", "cut", "damaged.mp4");
    // Whole, with a line of text after it that only reads as the start of a box.
    const QString trailer = writeFile(inRoot("cut/trailer.mp4"),
                                      fixtureBytes("clip_av.mp4") + "This copy was checked: 32 bytes\n");
    auto* panel = makePanel();

    QPointer<ZQSourceImportController> sheet =
        importWithTheButton(panel, {whole, part, damaged, sound, third, trailer});
    ASSERT_TRUE(sheet);
    // This state also covers the list of files cut short; the last test reaches it with nothing
    // refused.
    ASSERT_TRUE(advanceUntil([&] { return sheet->isShowingRefusals(); }));
    auto text = [](const char* key) { return AppSettings::GetAppLang(QLatin1String(key)); };
    // In the order of the import, and without trailer.mp4. Its added text starts with "This",
    // which read as the size of a box gives 1416128883 bytes, with " cop" as its type: a check
    // that took any such size at its word would call the file cut short.
    EXPECT_EQ(sheet->cutShortFiles(), (QStringList{part, third}));
    EXPECT_EQ(lines(sheet->cutShortList()),
              (QStringList{kit::ShownName::isolated("part.mp4") + ": " + text("import_cut_short"),
                           kit::ShownName::isolated("third.mp4") + ": " + text("import_cut_short")}));
    EXPECT_EQ(lines(sheet->refusalList()),
              QStringList{kit::ShownName::isolated("damaged.mp4") + ": " + text("import_refused_damaged")});
    for (QWidget* shown : std::initializer_list<QWidget*>{sheet->refusalTitleField(), sheet->refusalList(),
                                                          sheet->cutShortTitleField(), sheet->cutShortList()})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    EXPECT_EQ(sheet->cutShortTitleField()->text(), text("import_cut_short_title"));
    // Both rectangles are measured in the sheet, so they can be compared directly; lists that
    // overlap would fail here although each one is visible.
    EXPECT_GE(sheet->cutShortList()->geometry().top(), sheet->refusalList()->geometry().bottom())
        << "the partly read files are listed below the refused ones";
    EXPECT_LE(sheet->cutShortList()->geometry().bottom(), sheet->cancelButton()->geometry().top())
        << "and above the button";
    if (qEnvironmentVariableIsSet("VT_SCREENSHOT_DIR"))
        sheet->grab().save(QDir(qEnvironmentVariable("VT_SCREENSHOT_DIR")).filePath("import-cut-short.png"));

    // It waits for OK, then goes; the files that play are entries, the damaged one is not.
    advance(2.0);
    // Two seconds on the virtual clock are more than an ordinary import's closing pause needs in
    // these tests, so a sheet that closed by a timer would be gone by now.
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // The button that cancels a running import is the one that confirms here; its title changes
    // and the same click closes the sheet.
    EXPECT_EQ(sheet->cancelButton()->title(), text("ok"));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(advanceUntil([&] { return sheet.isNull(); }));
    for (const QString& path : {whole, part, sound, third, trailer})
        EXPECT_TRUE(stored(path)) << path.toStdString();
    EXPECT_FALSE(stored(damaged));
    QStringList listed = listedPaths(panel);
    // Sorted first, so the check is about which files became entries and not about their order in
    // the library.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"part.mp4", "sound.m4a", "third.mp4", "trailer.mp4", "whole.mp4"}));
}

TEST_F(CutShortImportTest, FilesInFragmentsCutShortAreListedAsOtherCutFilesAre) {
    // Movies and sound in fragments list their samples in the fragments, not in their index: cut inside a
    // fragment, or right after a fragment's box that lists samples it no longer holds, they play as far as
    // their data goes and are listed as cut short; a movie cut before any of its sound is refused as
    // damaged. A whole one with zero bytes after it, as recorders pad, is not cut.
    namespace mp4 = testsupport::mp4;
    // The cut lies in the first sound fragment, so some of both the pictures and the sound is left
    // and the movie still plays.
    const QString movie = fragmentCutCopy("clip_fragments.mp4", "soun", "fragments", "movie.mp4");
    const QString sound = fragmentCutCopy("audio_fragments.m4a", "soun", "fragments", "sound.m4a");
    // The same fixture cut in its first fragment of pictures instead, before any sound data has
    // come: this is the copy that has to be refused.
    const QString silent = fragmentCutCopy("clip_fragments.mp4", "vide", "fragments", "silent.mp4");
    const QString whole = copyFixture("clip_fragments.mp4", "fragments", "whole.mp4");
    const QByteArray fragments = fixtureBytes("clip_fragments.mp4");
    // Four zero bytes are fewer than the eight a box needs for its size and type, so they cannot
    // be the start of a box that was cut off.
    const QString padded = writeFile(inRoot("fragments/padded.mp4"), fragments + QByteArray(4, '\0'));
    const mp4::Box secondPictures =
        mp4::fragmentsOf(fragments, mp4::trackIdOf(fragments, "vide")).value(1).mdat;
    // value(1) gives a default Box if the fixture has fewer than two picture fragments. The test
    // stops here then, before it writes a file that would not show the case.
    ASSERT_GT(secondPictures.at, 0);
    // Ends right before the data box of the second picture fragment: the samples are still listed,
    // and none of their bytes follow. The first fragment is complete, so there is something to
    // play.
    const QString listing = writeFile(inRoot("fragments/listing.mp4"), fragments.left(secondPictures.at));
    auto* panel = makePanel();

    QPointer<ZQSourceImportController> sheet =
        importWithTheButton(panel, {whole, movie, silent, sound, padded, listing});
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(advanceUntil([&] { return sheet->isShowingRefusals(); }));
    auto text = [](const char* key) { return AppSettings::GetAppLang(QLatin1String(key)); };
    // In the order of the import. whole.mp4 and padded.mp4 must not be among them, and silent.mp4
    // belongs to the refused files alone.
    EXPECT_EQ(sheet->cutShortFiles(), (QStringList{movie, sound, listing}));
    EXPECT_EQ(lines(sheet->cutShortList()),
              (QStringList{kit::ShownName::isolated("movie.mp4") + ": " + text("import_cut_short"),
                           kit::ShownName::isolated("sound.m4a") + ": " + text("import_cut_short"),
                           kit::ShownName::isolated("listing.mp4") + ": " + text("import_cut_short")}));
    EXPECT_EQ(lines(sheet->refusalList()),
              QStringList{kit::ShownName::isolated("silent.mp4") + ": " + text("import_refused_damaged")});
    EXPECT_TRUE(sheet->cutShortList()->isVisible());
    if (qEnvironmentVariableIsSet("VT_SCREENSHOT_DIR"))
        sheet->grab().save(
            QDir(qEnvironmentVariable("VT_SCREENSHOT_DIR")).filePath("import-cut-short-fragments.png"));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(advanceUntil([&] { return sheet.isNull(); }));
    for (const QString& path : {whole, movie, sound, padded, listing})
        EXPECT_TRUE(stored(path)) << path.toStdString();
    EXPECT_FALSE(stored(silent));
}

TEST_F(CutShortImportTest, AFileCutShortAloneKeepsTheSheetAndSpeaksTheUsersLanguage) {
    struct Case {
        const char* code;
        const char* title;
        const char* line;  // after the file's name
    };
    // The wording is written out here and not asked of AppSettings, as the other tests do, so a
    // missing translation cannot match itself.
    const Case cases[] = {
        {"en", "Imported, but incomplete:", ": Only part of the file could be read"},
        {"de", "Importiert, aber unvollständig:", ": Nur ein Teil der Datei konnte gelesen werden"},
        {"ja", "インポートされたが不完全なファイル:", ": ファイルの一部しか読み込めませんでした"},
    };
    // One panel serves all three languages, so each sheet has to take the language in force when
    // it opens and not the one the panel started with.
    auto* panel = makePanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(AppSettings::SetAppLanguage(QString::fromLatin1(c.code)));
        // A folder for each language gives the file a new path each time, so every round imports a
        // file that the library does not hold yet.
        const QString part = copyFixture("clip_datacut.mp4", c.code, "part.mp4");
        QPointer<ZQSourceImportController> sheet = importWithTheButton(panel, {part});
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(advanceUntil([&] { return sheet->isShowingRefusals(); })) << "one file keeps the sheet";
        EXPECT_EQ(lines(sheet->cutShortList()),
                  QStringList{kit::ShownName::isolated("part.mp4") + QString::fromUtf8(c.line)});
        EXPECT_EQ(sheet->cutShortTitleField()->text(), QString::fromUtf8(c.title));
        // With a single cut file the sheet has just the one list to show; the refusal list must
        // not stand empty above it.
        EXPECT_FALSE(sheet->refusalList()->isVisible()) << "nothing was refused";
        EXPECT_TRUE(stored(part));
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        // The next round's helper expects exactly one sheet, so this one has to be gone before the
        // loop goes on.
        ASSERT_TRUE(advanceUntil([&] { return sheet.isNull(); }));
    }
}

}  // namespace
