// The import sheet on a library in a temporary folder: the counts and bar of a list, the lists that end
// without reading anything, Cancel, the one-file imports, and the failures that are no longer reported as
// success. Every end runs on the main thread.
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/media/MediaLibraryRemoval.h"
#include "app/library/media/ZQSourceImportController.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "tests/app_library_media/MediaTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using ImportSheet = ZQSourceImportController;

// One import as the test sees it: the sheet while it lives and what its ends reported.
struct ImportRun {
    QPointer<ImportSheet> sheet;
    int completions = 0;
    bool answer = false;
    bool completedOnMainThread = false;
    QString nameAtCompletion;
    QString countAtCompletion;
    int storedReports = 0;
    QStringList stored;

    ImportSheet* make() {
        sheet = new ImportSheet;
        sheet->setStoredPathsHandler([this](const QStringList& paths) {
            ++storedReports;
            stored = paths;
        });
        return sheet;
    }
    ImportSheet::Completion completion() {
        return [this](bool ok) {
            ++completions;
            answer = ok;
            completedOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            nameAtCompletion = name();
            countAtCompletion = count();
        };
    }
    QString count() const { return sheet ? sheet->countField()->text() : QString(); }
    int bar() const { return sheet ? sheet->prgressView()->value() : -1; }
    QString name() const { return sheet ? sheet->fileNameField()->text() : QString(); }
};

class ImportSheetTest : public mediatest::MediaFixture {
  protected:
    // A folder of the files, each copied from a fixture ("" writes a small text file), in name order.
    QStringList makeFolder(const QString& folder, const QList<QPair<QString, QString>>& files) {
        QStringList paths;
        for (const auto& [name, fixture] : files) {
            if (fixture.isEmpty())
                paths.append(writeFile(QDir(root()).filePath(folder + QLatin1Char('/') + name), "not media"));
            else
                paths.append(copyFixture(fixture, folder, name));
        }
        return paths;
    }
    static QVariantList asItems(const QStringList& paths) {
        QVariantList items;
        for (const QString& path : paths) items.append(path);
        return items;
    }
    // Waits until the worker shows item `index` of `total` with its name (its settle step is then
    // scheduled), then lets the 0.3 s pass.
    void settleItem(ImportRun& run, int index, int total, const QString& fileName) {
        const QString count = QStringLiteral("%1/%2").arg(index).arg(total);
        ASSERT_TRUE(pumpUntil([&] { return run.count() == count && run.bar() == 0 && run.name() == fileName; }))
            << "waiting for " << count.toStdString() << " " << fileName.toStdString() << ", shown "
            << run.count().toStdString() << " " << run.name().toStdString();
        advance(0.3);
    }
};

TEST_F(ImportSheetTest, ListCountsTheGivenFilesThenTheAcceptedOnesUpToTheEnd) {
    const QStringList all = makeFolder("media", {{"a.png", "picture.png"},
                                                 {"b.jpg", "picture.jpg"},
                                                 {"c.mp3", "audio.mp3"},
                                                 {"d.wav", "audio.wav"},
                                                 {"e.flac", "audio.flac"},
                                                 {"f.mp4", "clip_noaudio.mp4"},
                                                 {"g.m4a", "audio.m4a"},
                                                 {"h.caf", "audio.caf"},
                                                 {"i.apng", "animated.apng"},
                                                 {"j.txt", ""}});
    apptest::NotificationRecorder posts({AppNotification::NotificationReloadResource});
    ImportRun run;
    run.make()->showForWindow(host.get(), asItems(AppSettings::getAllFilesAtFolderPath(QFileInfo(all[0]).path())),
                              {}, run.completion());
    EXPECT_TRUE(run.sheet->isVisible());
    EXPECT_EQ(run.count(), "0/10");

    for (int k = 0; k < 6; ++k) {
        settleItem(run, k, 6, QFileInfo(all[k]).fileName());
        EXPECT_TRUE(stored(all[k])) << k;
        if (k == 5) break;
        // The worker may already show the next file (same count, bar 0).
        EXPECT_EQ(run.count(), QStringLiteral("%1/6").arg(k + 1));
        EXPECT_EQ(run.completions, 0);
    }
    ASSERT_TRUE(pumpUntil([&] { return run.sheet.isNull(); })) << "the sheet releases itself once it has ended";
    EXPECT_EQ(run.completions, 1);
    EXPECT_EQ(run.countAtCompletion, "6/6");
    EXPECT_TRUE(run.answer);
    EXPECT_TRUE(run.completedOnMainThread);
    EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 1);
    EXPECT_EQ(run.stored, all.mid(0, 6));
    for (int k = 6; k < 10; ++k) EXPECT_FALSE(stored(all[k])) << k;
}

TEST_F(ImportSheetTest, ListsThatReadNothingCompleteOnceOnTheMainThread) {
    // Every file stored already; a last "3gp" (no kind) after a stored one; nothing at all.
    const QStringList files = makeFolder("known", {{"a.png", "picture.png"}, {"b.jpg", "picture.jpg"}});
    ASSERT_TRUE(ZQDatabaseUtil::instance().insertResource(librarytest::imageRecord(files[0], "1")));
    ASSERT_TRUE(ZQDatabaseUtil::instance().insertResource(librarytest::imageRecord(files[1], "2")));
    const QString clip3gp = copyFixture("clip_noaudio.mp4", "other", "z.3gp");
    const QList<QPair<const char*, QStringList>> cases = {
        {"all stored", files}, {"stored then 3gp", {files[0], clip3gp}}, {"empty", {}}};
    for (const auto& [what, list] : cases) {
        SCOPED_TRACE(what);
        apptest::NotificationRecorder posts({AppNotification::NotificationReloadResource});
        ImportRun run;
        run.make()->showForWindow(host.get(), asItems(list), {}, run.completion());
        EXPECT_EQ(run.count(), QStringLiteral("0/%1").arg(list.size()));
        ASSERT_TRUE(pumpUntil([&] { return run.sheet.isNull(); }));
        EXPECT_EQ(run.completions, 1);
        EXPECT_TRUE(run.answer);
        EXPECT_TRUE(run.completedOnMainThread);
        EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 1);
        EXPECT_TRUE(run.stored.isEmpty());
    }
    EXPECT_FALSE(stored(clip3gp));
}

TEST_F(ImportSheetTest, ALast3gpShowsItsPlaceAndEndsTheListWithoutBeingStored) {
    const QStringList files = makeFolder("mixed", {{"a.png", "picture.png"}});
    const QString clip3gp = copyFixture("clip_noaudio.mp4", "mixed", "b.3gp");
    ImportRun run;
    run.make()->showForWindow(host.get(), asItems({files[0], clip3gp}), {}, run.completion());
    settleItem(run, 0, 2, "a.png");
    ASSERT_TRUE(pumpUntil([&] { return run.completions == 1; }));
    EXPECT_EQ(run.nameAtCompletion, "a.png") << "the 3gp leaves the previous name";
    EXPECT_TRUE(run.answer);
    EXPECT_TRUE(stored(files[0]));
    EXPECT_FALSE(stored(clip3gp));
}

TEST_F(ImportSheetTest, CancelStopsBeforeTheNextFileKeepsWhatWasStoredAndPostsAtOnce) {
    const QStringList files = makeFolder("list", {{"a.png", "picture.png"},
                                                  {"b.mp4", "clip_av.mp4"},
                                                  {"c.jpg", "picture.jpg"}});
    apptest::NotificationRecorder posts({AppNotification::NotificationReloadResource});
    ImportRun run;
    run.make()->showForWindow(host.get(), asItems(files), {}, run.completion());
    settleItem(run, 0, 3, "a.png");
    ASSERT_TRUE(pumpUntil([&] { return run.name() == "b.mp4"; }));
    const QString thumbs = MediaLibraryRemoval::thumbFolderForPath(files[1]);
    EXPECT_TRUE(QFileInfo(thumbs).isDir()) << "the video record made its thumbnail folder";

    run.sheet->onCancelAction();
    EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 1) << "posted at once";
    EXPECT_EQ(run.storedReports, 1);
    EXPECT_EQ(run.stored, QStringList{files[0]});
    // The settle step of the cancelled video is still due; it stores nothing, and nothing more ends.
    ASSERT_TRUE(advanceUntil([&] { return run.sheet.isNull(); }));
    advance(1.0);
    EXPECT_TRUE(stored(files[0]));
    EXPECT_FALSE(stored(files[1]));
    EXPECT_FALSE(stored(files[2]));
    EXPECT_FALSE(QFileInfo::exists(thumbs)) << "the cancelled video's thumbnail folder goes";
    EXPECT_EQ(run.completions, 0);
    EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 1);
}

TEST_F(ImportSheetTest, OneM4aIsStoredAfterItsDelayWhileAFolderImportDropsTheSameFile) {
    const QStringList files = makeFolder("songs", {{"a.m4a", "audio.m4a"}, {"b.png", "picture.png"}});
    ImportRun single, folder;
    single.make()->showForWindow(host.get(), files[0], {}, single.completion());
    EXPECT_EQ(single.count(), "0/1");
    EXPECT_EQ(single.name(), "a.m4a");
    folder.make()->showForWindow(host.get(), asItems(files), {}, folder.completion());
    EXPECT_EQ(folder.count(), "0/2");

    settleItem(folder, 0, 1, "b.png");  // the folder keeps only the picture
    EXPECT_TRUE(stored(files[1]));
    EXPECT_FALSE(stored(files[0])) << "not before 0.7 s";
    advance(0.4);
    EXPECT_TRUE(stored(files[0]));
    EXPECT_EQ(single.completions, 1);
    EXPECT_TRUE(single.answer);
    ASSERT_TRUE(pumpUntil([&] { return folder.completions == 1 && single.sheet.isNull() && folder.sheet.isNull(); }));
    EXPECT_EQ(folder.stored, QStringList{files[1]});
    EXPECT_EQ(single.stored, QStringList{files[0]});
}

TEST_F(ImportSheetTest, AStoredFileOrATextFileCompletesAtOnceWithoutASheet) {
    const QString png = copyFixture("picture.png", "one", "a.png");
    ASSERT_TRUE(ZQDatabaseUtil::instance().insertResource(librarytest::imageRecord(png, "1")));
    const QString text = writeFile(QDir(root()).filePath("one/notes.txt"), "text");
    for (const QString& path : {png, text}) {
        SCOPED_TRACE(path.toStdString());
        apptest::NotificationRecorder posts({AppNotification::NotificationReloadResource});
        ImportRun run;
        run.make()->showForWindow(host.get(), path, {}, run.completion());
        EXPECT_EQ(run.completions, 1) << "before showForWindow returns";
        EXPECT_TRUE(run.answer);
        EXPECT_TRUE(run.sheet.isNull() || !run.sheet->isVisible());
        drain();
        EXPECT_TRUE(run.sheet.isNull());
        EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 0);
    }
    EXPECT_FALSE(stored(text));
}

TEST_F(ImportSheetTest, CancelDuringAOneFileVideoStoresNothing) {
    const QString clip = copyFixture("clip_av.mp4", "one", "clip.mp4");
    apptest::NotificationRecorder posts({AppNotification::NotificationReloadResource});
    ImportRun run;
    run.make()->showForWindow(host.get(), clip, {}, run.completion());
    EXPECT_TRUE(run.sheet->isVisible());
    run.sheet->onCancelAction();  // the record's report is already on the main queue
    ASSERT_TRUE(advanceUntil([&] { return run.sheet.isNull(); }));
    advance(1.0);
    EXPECT_FALSE(stored(clip));
    EXPECT_EQ(run.completions, 0);
    EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 1);
}

TEST_F(ImportSheetTest, AFailingLibraryAnswersNoWithOneLogLinePerFile) {
    // A foreign file where the library's database should be: the store refuses every write.
    ZQDatabaseUtil::resetForTesting();
    QFile db(QDir(AppSettings::pathForDBDir()).filePath(ZQDatabaseUtil::kFileName));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.write(QByteArray(4096, 'x'));
    db.close();
    ZQDatabaseUtil::resetForTesting();

    const QStringList files = makeFolder("bad", {{"a.png", "picture.png"}, {"b.jpg", "picture.jpg"}});
    appkit::LogCatcher log;
    ImportRun list;
    list.make()->showForWindow(host.get(), asItems(files), {}, list.completion());
    settleItem(list, 0, 2, "a.png");
    settleItem(list, 1, 2, "b.jpg");
    ASSERT_TRUE(pumpUntil([&] { return list.completions == 1; }));
    EXPECT_FALSE(list.answer);
    EXPECT_EQ(log.count("could not store"), 2);
    EXPECT_TRUE(list.stored.isEmpty());

    ImportRun single;
    single.make()->showForWindow(host.get(), files[0], {}, single.completion());
    advance(0.7);
    EXPECT_EQ(single.completions, 1);
    EXPECT_FALSE(single.answer);
    EXPECT_EQ(log.count("could not store"), 3);
}

}  // namespace
