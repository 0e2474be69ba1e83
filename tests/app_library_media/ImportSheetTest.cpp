// The import sheet on a library in a temporary folder: the counts and bar of a list, the files it refuses
// (listed on the sheet, nothing stored), the lists that store nothing new, Cancel, the one-file imports,
// and the failures that are no longer reported as success. Every end runs on the main thread.
#include "ZQToolsKit/Tools/ShownName.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQReImageEntity.h"
#include "app/library/media/MediaLibraryRemoval.h"
#include "app/library/media/ZQSourceImportController.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "platform/core/WorkerPool.h"
#include "tests/app_library_media/MediaTestSupport.h"
#include "tests/support/DrawnText.h"
#include "tests/support/LaidOutText.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <future>
#include <optional>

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

// Keeps every thread of a worker pool busy while it lives: work handed to the pool meanwhile waits (work
// items start in the order given).
class PoolHold {
  public:
    explicit PoolHold(core::WorkerPool& pool) {
        for (int thread = 0; thread < pool.threadCount(); ++thread)
            pool.async([released = released_] { released.wait(); });
    }
    ~PoolHold() { release_.set_value(); }
    PoolHold(const PoolHold&) = delete;
    PoolHold& operator=(const PoolHold&) = delete;

  private:
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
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
    static QStringList listedLines(const ImportRun& run) {
        QStringList lines;
        if (!run.sheet) return lines;
        for (int row = 0; row < run.sheet->refusalList()->count(); ++row)
            lines.append(run.sheet->refusalList()->item(row)->text());
        return lines;
    }
    static QString line(const QString& name, const char* key) {
        return kit::ShownName::isolated(name) + QStringLiteral(": ") +
               AppSettings::GetAppLang(QLatin1String(key));
    }
    // Clicks the sheet's button (Cancel, or OK once it lists what it refused).
    static void clickButton(ImportRun& run) {
        ASSERT_TRUE(run.sheet);
        QTest::mouseClick(run.sheet->cancelButton(), Qt::LeftButton);
    }
};

TEST_F(ImportSheetTest, AListStoresEveryKindTheProgramKnowsAndListsWhatItRefuses) {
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
    EXPECT_EQ(run.count(), "0/9") << "the text file is refused by its name at once";
    EXPECT_EQ(listedLines(run), QStringList{line("j.txt", "import_refused_unsupported")});

    // The files come back side by side; the count follows every file stored, up to the whole list.
    QStringList counts{run.count()};
    ASSERT_TRUE(advanceUntil([&] {
        if (counts.last() != run.count()) counts << run.count();
        return run.completions == 1;
    }));
    EXPECT_EQ(counts.last(), "9/9");
    EXPECT_GE(counts.size(), 2);
    EXPECT_EQ(run.countAtCompletion, "9/9");
    EXPECT_EQ(run.bar(), 100);
    EXPECT_FALSE(run.answer) << "a refused file is no success";
    EXPECT_TRUE(run.completedOnMainThread);
    EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 1);
    EXPECT_EQ(run.stored, all.mid(0, 9)) << "in list order";
    for (int k = 0; k < 9; ++k) EXPECT_TRUE(stored(all[k])) << k;
    EXPECT_FALSE(stored(all[9]));

    // The sheet stays with its list until OK.
    advance(1.0);
    ASSERT_TRUE(run.sheet);
    EXPECT_TRUE(run.sheet->isVisible());
    EXPECT_TRUE(run.sheet->isShowingRefusals());
    EXPECT_EQ(run.sheet->cancelButton()->title(), AppSettings::GetAppLang("ok"));
    EXPECT_TRUE(run.sheet->refusalList()->isVisible());
    clickButton(run);
    ASSERT_TRUE(pumpUntil([&] { return run.sheet.isNull(); }));
    EXPECT_EQ(run.completions, 1);
}

TEST_F(ImportSheetTest, FilesWithoutMediaAreRefusedOneLineEachAndLeaveNothingBehind) {
    struct Case {
        const char* name;
        const char* fixture;  // "" writes text, "-" leaves nothing at the path, "0" writes zero bytes
        const char* key;
        ImportRefusal reason;
    };
    const QList<Case> cases = {
        {"gone.mp4", "-", "import_refused_missing", ImportRefusal::Missing},
        {"zero.mp4", "0", "import_refused_empty", ImportRefusal::Empty},
        {"zero.png", "0", "import_refused_empty", ImportRefusal::Empty},
        {"words.mp4", "", "import_refused_not_media", ImportRefusal::NotMedia},
        {"words.png", "", "import_refused_not_media", ImportRefusal::NotMedia},
        {"words.m4a", "", "import_refused_not_media", ImportRefusal::NotMedia},
        {"cut.mp4", "truncated.mp4", "import_refused_damaged", ImportRefusal::Damaged},
        {"nodata.mp4", "clip_nodata.mp4", "import_refused_damaged", ImportRefusal::Damaged},
        {"phone.3gp", "clip_noaudio.mp4", "import_refused_unsupported", ImportRefusal::Unsupported},
    };
    QStringList paths{copyFixture("picture.png", "mixed", "first.png")};
    QStringList expectedLines;
    for (const Case& c : cases) {
        const QString path = QDir(root()).filePath(QStringLiteral("mixed/") + c.name);
        const QByteArray fixture(c.fixture);
        if (fixture == "0")
            writeFile(path, "");
        else if (fixture.isEmpty())
            writeFile(path, "This is a text file, not a movie.\n");
        else if (fixture != "-")
            copyFixture(QString::fromLatin1(fixture), "mixed", c.name);
        paths.append(path);
        expectedLines.append(line(c.name, c.key));
    }
    paths.append(copyFixture("clip_av.mp4", "mixed", "last.mp4"));
    const QStringList coversBefore = QDir(AppSettings::pathForCoverDir()).entryList(QDir::Files);

    ImportRun run;
    run.make()->showForWindow(host.get(), asItems(paths), {}, run.completion());
    ASSERT_TRUE(advanceUntil([&] { return run.completions == 1; }));
    EXPECT_FALSE(run.answer);
    EXPECT_EQ(run.stored, (QStringList{paths.first(), paths.last()})) << "the rest is imported";
    // The name-refused 3gp is listed first, then the others in list order.
    QStringList lines = listedLines(run);
    ASSERT_EQ(lines.size(), cases.size());
    EXPECT_EQ(lines.takeFirst(), expectedLines.takeLast());
    EXPECT_EQ(lines, expectedLines);
    ASSERT_EQ(run.sheet->refusals().size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(root()).filePath(QStringLiteral("mixed/") + c.name);
        const auto refusal = std::find_if(run.sheet->refusals().begin(), run.sheet->refusals().end(),
                                          [&](const auto& r) { return r.path == path; });
        ASSERT_NE(refusal, run.sheet->refusals().end());
        EXPECT_EQ(refusal->reason, c.reason);
        EXPECT_FALSE(stored(path));
        EXPECT_FALSE(QFileInfo::exists(MediaLibraryRemoval::thumbFolderForPath(path))) << "no thumbnail folder";
    }
    core::WorkerPool::global().waitUntilIdle();
    drain();
    EXPECT_EQ(QDir(AppSettings::pathForCoverDir()).entryList(QDir::Files).size(), coversBefore.size() + 3)
        << "covers of the two stored files only (the picture has two)";
    // A restart lists the two files and no blank entry.
    ZQDatabaseUtil::resetForTesting();
    EXPECT_EQ(ZQDatabaseUtil::instance().getResourceWithType(0).size(), 2);
}

// Photos whose pixels take more memory than Qt's readers allow by default are imported whole; a picture
// over the program's own bounds is refused as too large, with its size, and not called damaged.
TEST_F(ImportSheetTest, LargePhotosAreImportedAndOneOverTheBoundsIsRefusedWithItsSize) {
    const QStringList paths = makeFolder("large", {{"a_48mp.jpg", "photo_48mp.jpg"},
                                                   {"b_20mp_16bit.png", "photo_20mp_16bit.png"},
                                                   {"c_wide.jpg", "photo_over_20000x400.jpg"},
                                                   {"d_72mp.jpg", "photo_over_9000x8000.jpg"}});
    ImportRun run;
    run.make()->showForWindow(host.get(), asItems(paths), {}, run.completion());
    // Each photo is decoded whole and scaled for its covers: several seconds on a busy machine.
    ASSERT_TRUE(advanceUntil([&] { return run.completions == 1; }));
    EXPECT_EQ(run.stored, paths.mid(0, 2));
    const QString tooLarge = AppSettings::GetAppLang(QStringLiteral("import_refused_too_large"));
    const auto sized = [&](const QString& name, int width, int height) {
        return kit::ShownName::isolated(name) + QStringLiteral(": ") +
               QString(tooLarge)
                   .replace("{0}", QString::number(width))
                   .replace("{1}", QString::number(height));
    };
    EXPECT_EQ(listedLines(run),
              (QStringList{sized("c_wide.jpg", 20000, 400), sized("d_72mp.jpg", 9000, 8000)}));
    EXPECT_TRUE(listedLines(run).join('\n').contains(QStringLiteral("20000 × 400")));
    ASSERT_EQ(run.sheet->refusals().size(), 2);
    for (const auto& refusal : run.sheet->refusals()) EXPECT_EQ(refusal.reason, ImportRefusal::TooLarge);
    // Stored with their whole size, as the picture gave it.
    QMap<QString, QString> sizes;
    for (const auto& record : ZQDatabaseUtil::instance().getResourceWithType(ZQResourceFileTypeImage))
        if (const auto picture = std::dynamic_pointer_cast<ZQReImageEntity>(record))
            sizes.insert(picture->filePath(), picture->imagePix());
    EXPECT_EQ(sizes.value(paths[0]), "8000x6000");
    EXPECT_EQ(sizes.value(paths[1]), "5472x3648");
    // The covers are written on the global worker pool, queued as each picture was read and so before its
    // record came back: they may still be under way when the import completes, and are done once the pool
    // has nothing left to run.
    ASSERT_TRUE(core::WorkerPool::global().waitUntilIdle());
    drain();
    for (const QString& path : paths.mid(0, 2)) {
        const QImage cover(ZQReImageEntity::pictureCoverPath(path));
        EXPECT_FALSE(cover.isNull()) << "the library shows a cover of " << path.toStdString();
    }
}

TEST_F(ImportSheetTest, RefusalsAreWrittenInTheChosenLanguage) {
    ASSERT_TRUE(AppSettings::SetAppLanguage(QStringLiteral("de")));
    const QString empty = writeFile(QDir(root()).filePath("de/leer.mp4"), "");
    ImportRun run;
    run.make()->showForWindow(host.get(), empty, {}, run.completion());
    ASSERT_TRUE(advanceUntil([&] { return run.completions == 1; }));
    EXPECT_EQ(listedLines(run), QStringList{kit::ShownName::isolated("leer.mp4") + ": Die Datei ist leer"});
    EXPECT_EQ(run.sheet->refusalTitleField()->text(), "Nicht importiert:");
    EXPECT_EQ(run.sheet->cancelButton()->title(), AppSettings::GetAppLang("ok"));
}

// A refusal wider than the sheet's list, in each language: the whole name and reason are drawn within the
// list's visible area, wrapped in the row, with nothing hidden to the side; also a name without a space,
// wider than the list by itself, which wraps within the name.
TEST_F(ImportSheetTest, ATooLargePicturesWholeNameAndReasonShowWithoutScrollingInEveryLanguage) {
    const QStringList names = {
        QStringLiteral("holiday_panorama.jpg"),
        QStringLiteral("PANO_20261217_101530_stitched_from_24_frames_beach_walk_at_sunset_final.jpg")};
    const auto withoutSpaces = [](QString text) {
        // Neither spaces nor the marks that isolate the name are drawn as text of their own.
        return text.remove(QRegularExpression(QStringLiteral("[\\s\\p{Cf}]")));
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString wide =
            copyFixture(QStringLiteral("photo_over_20000x400.jpg"), QStringLiteral("wide"), name);
        for (const QString& code : AppSettings::languageCodes()) {
            SCOPED_TRACE(code.toStdString());
            ASSERT_TRUE(AppSettings::SetAppLanguage(code));
            ImportRun run;
            run.make()->showForWindow(host.get(), wide, {}, run.completion());
            ASSERT_TRUE(advanceUntil([&] { return run.completions == 1; }));
            ASSERT_TRUE(run.sheet->isVisible());
            QListWidget* list = run.sheet->refusalList();
            ASSERT_EQ(list->count(), 1);
            const QString text = list->item(0)->text();
            ASSERT_TRUE(text.startsWith(kit::ShownName::isolated(name))) << text.toStdString();
            ASSERT_TRUE(text.contains(QStringLiteral("20000 × 400"))) << text.toStdString();
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
            EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0)
                << "nothing lies beyond the list's right edge";
            const QRect row = list->visualItemRect(list->item(0));
            EXPECT_TRUE(list->viewport()->rect().contains(row))
                << "the row at " << row.x() << ", " << row.y() << ", " << row.width() << " x " << row.height()
                << ", fits the visible area of " << list->viewport()->width() << " x "
                << list->viewport()->height();
            // What the list draws: every piece of the line within the visible area, and all of them together
            // the whole line.
            const QRectF visible(list->viewport()->rect());
            QString shown;
            for (const DrawnText& piece : drawnText(*list->viewport())) {
                if (piece.rect.width() <= 0) continue;  // a direction mark: drawn as nothing
                EXPECT_TRUE(visible.contains(piece.rect))
                    << "\"" << piece.text.toStdString() << "\" drawn from " << piece.rect.left() << ", "
                    << piece.rect.top() << " to " << piece.rect.right() << ", " << piece.rect.bottom()
                    << ", outside the visible area of " << visible.width() << " x " << visible.height();
                shown += piece.text;
            }
            EXPECT_EQ(withoutSpaces(shown), withoutSpaces(text));
            EXPECT_TRUE(run.sheet->rect().contains(list->geometry())) << "the list lies within the sheet";
            clickButton(run);
            ASSERT_TRUE(pumpUntil([&] { return run.sheet.isNull(); }));
        }
    }
}

TEST_F(ImportSheetTest, ListsThatStoreNothingNewCompleteOnceOnTheMainThread) {
    // Every file stored already (one given twice); nothing at all.
    const QStringList files = makeFolder("known", {{"a.png", "picture.png"}, {"b.jpg", "picture.jpg"}});
    ASSERT_TRUE(ZQDatabaseUtil::instance().insertResource(librarytest::imageRecord(files[0], "1")));
    ASSERT_TRUE(ZQDatabaseUtil::instance().insertResource(librarytest::imageRecord(files[1], "2")));
    const QList<QPair<const char*, QStringList>> cases = {{"all stored", {files[0], files[1], files[0]}},
                                                          {"empty", {}}};
    for (const auto& [what, list] : cases) {
        SCOPED_TRACE(what);
        apptest::NotificationRecorder posts({AppNotification::NotificationReloadResource});
        ImportRun run;
        run.make()->showForWindow(host.get(), asItems(list), {}, run.completion());
        ASSERT_TRUE(pumpUntil([&] { return run.sheet.isNull(); }));
        EXPECT_EQ(run.completions, 1);
        EXPECT_TRUE(run.answer);
        EXPECT_TRUE(run.completedOnMainThread);
        EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 1);
        EXPECT_TRUE(run.stored.isEmpty());
    }
    EXPECT_EQ(ZQDatabaseUtil::instance().getResourceWithType(0).size(), 2);
}

TEST_F(ImportSheetTest, CancelStoresNothingMoreKeepsWhatWasStoredAndPostsAtOnce) {
    // Cancel comes while every file waits out its pause; just after the picture was written, before the
    // sheet has heard of it (the worker's report still waits on the main queue); or after that report,
    // while the video and the second picture wait for the store.
    enum class Moment { InThePause, BeforeTheReport, AfterTheReport };
    struct Case {
        const char* name;
        Moment moment;
    };
    const QList<Case> cases = {{"in the pause", Moment::InThePause},
                               {"before the report", Moment::BeforeTheReport},
                               {"after the report", Moment::AfterTheReport}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QStringLiteral("list-%1").arg(int(c.moment));
        const QStringList files = makeFolder(
            folder, {{"a.png", "picture.png"}, {"b.mp4", "clip_av.mp4"}, {"c.jpg", "picture.jpg"}});
        apptest::NotificationRecorder posts({AppNotification::NotificationReloadResource});
        ImportRun run;
        run.make()->showForWindow(host.get(), asItems(files), {}, run.completion());
        // Every file is read and shown at once, so their pauses end together.
        ASSERT_TRUE(ImportSheet::waitForAnalyses());
        drain();
        ASSERT_TRUE(run.sheet->currentItem());
        EXPECT_EQ(run.sheet->currentItem()->filePath(), files[2]);
        const QString thumbs = MediaLibraryRemoval::thumbFolderForPath(files[1]);
        EXPECT_TRUE(QFileInfo(thumbs).isDir()) << "the video record made its thumbnail folder";

        std::optional<PoolHold> hold;
        if (c.moment != Moment::InThePause) {
            // The pauses end: the picture goes to a worker alone, the others wait for it. The main loop does
            // not run, so the worker's report of the write stays queued.
            clock.advance(0.3);
            ASSERT_TRUE(core::WorkerPool::global().waitUntilIdle());
            ASSERT_TRUE(stored(files[0]));
            ASSERT_EQ(run.count(), "0/3") << "the sheet has not heard of the write";
            // The next batch, handed to a worker once the report is in, waits.
            hold.emplace(core::WorkerPool::global());
        }
        if (c.moment == Moment::AfterTheReport) {
            ASSERT_TRUE(pumpUntil([&] { return run.count() == "1/3"; }));
        }

        QTest::mouseClick(run.sheet->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 1) << "posted at once";
        EXPECT_EQ(run.storedReports, 1);
        EXPECT_EQ(run.stored, c.moment == Moment::InThePause ? QStringList{} : QStringList{files[0]});
        // The stores still due store nothing, and nothing more ends.
        hold.reset();
        ASSERT_TRUE(advanceUntil([&] { return run.sheet.isNull(); }));
        advance(1.0);
        core::WorkerPool::global().waitUntilIdle();
        drain();
        EXPECT_EQ(stored(files[0]), c.moment != Moment::InThePause);
        EXPECT_FALSE(stored(files[1]));
        EXPECT_FALSE(stored(files[2]));
        EXPECT_FALSE(QFileInfo::exists(thumbs)) << "the cancelled video's thumbnail folder goes";
        EXPECT_EQ(run.completions, 0);
        EXPECT_EQ(run.storedReports, 1);
        EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 1);
    }
}

TEST_F(ImportSheetTest, OneFileIsReadInTheBackgroundAndStoredAfterItsPause) {
    const QStringList files = makeFolder("songs", {{"a.m4a", "audio.m4a"}});
    ImportRun single;
    single.make()->showForWindow(host.get(), files[0], {}, single.completion());
    EXPECT_EQ(single.count(), "0/1");
    EXPECT_EQ(single.name(), kit::ShownName::isolated("a.m4a"));
    EXPECT_FALSE(single.sheet->currentItem()) << "the file is read on a worker, not in the call";
    ASSERT_TRUE(pumpUntil([&] { return bool(single.sheet->currentItem()); }));
    advance(0.6);
    core::WorkerPool::global().waitUntilIdle();
    EXPECT_FALSE(stored(files[0])) << "not before 0.7 s";
    advance(0.1);
    ASSERT_TRUE(pumpUntil([&] { return single.completions == 1; })) << "stored by a worker";
    EXPECT_TRUE(stored(files[0]));
    EXPECT_TRUE(single.answer);
    EXPECT_EQ(single.countAtCompletion, "1/1");
    ASSERT_TRUE(pumpUntil([&] { return single.sheet.isNull(); }));
    EXPECT_EQ(single.stored, QStringList{files[0]});
}

TEST_F(ImportSheetTest, AStoredFileCompletesAtOnceWhileATextFileIsListedAsRefused) {
    const QString png = copyFixture("picture.png", "one", "a.png");
    ASSERT_TRUE(ZQDatabaseUtil::instance().insertResource(librarytest::imageRecord(png, "1")));
    {
        apptest::NotificationRecorder posts({AppNotification::NotificationReloadResource});
        ImportRun run;
        run.make()->showForWindow(host.get(), png, {}, run.completion());
        EXPECT_EQ(run.completions, 1) << "before showForWindow returns";
        EXPECT_TRUE(run.answer);
        EXPECT_TRUE(run.sheet.isNull() || !run.sheet->isVisible());
        drain();
        EXPECT_TRUE(run.sheet.isNull());
        EXPECT_EQ(posts.count(AppNotification::NotificationReloadResource), 0);
    }
    const QString text = writeFile(QDir(root()).filePath("one/notes.txt"), "text");
    ImportRun run;
    run.make()->showForWindow(host.get(), text, {}, run.completion());
    ASSERT_TRUE(pumpUntil([&] { return run.completions == 1; }));
    EXPECT_FALSE(run.answer);
    EXPECT_TRUE(run.sheet->isVisible());
    EXPECT_EQ(listedLines(run), QStringList{line("notes.txt", "import_refused_unsupported")});
    // Escape closes the report as OK does.
    QTest::keyClick(run.sheet, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return run.sheet.isNull(); }));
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
    // A library whose file refuses every new row, as a full disk would.
    ZQDatabaseUtil::instance();  // the file with its table
    ZQDatabaseUtil::resetForTesting();
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open(
            QDir(AppSettings::pathForDBDir()).filePath(ZQDatabaseUtil::kFileName).toUtf8().constData(), &db),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(
                  db, "CREATE TRIGGER refuse BEFORE INSERT ON Library BEGIN SELECT RAISE(ABORT, 'full'); END",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    const QStringList files = makeFolder("bad", {{"a.png", "picture.png"}, {"b.jpg", "picture.jpg"}});
    appkit::LogCatcher log;
    ImportRun list;
    list.make()->showForWindow(host.get(), asItems(files), {}, list.completion());
    ASSERT_TRUE(advanceUntil([&] { return list.completions == 1; }));
    EXPECT_FALSE(list.answer);
    EXPECT_EQ(log.count("could not store"), 2);
    EXPECT_TRUE(list.stored.isEmpty());

    ImportRun single;
    single.make()->showForWindow(host.get(), files[0], {}, single.completion());
    ASSERT_TRUE(advanceUntil([&] { return single.completions == 1; }));
    EXPECT_FALSE(single.answer);
    EXPECT_EQ(log.count("could not store"), 3);
}

// A refused file's line, whatever its name holds: the reason reads in its own order after the name, the
// name reads as it reads alone (in the direction of its first letter), and the line is one line.
TEST(ImportSheetLines, TheReasonReadsInOrderAndTheNameAsItReadsAloneWhateverTheNameHolds) {
    ASSERT_TRUE(AppSettings::SetAppLanguage(QStringLiteral("en")));
    const QString reason = AppSettings::GetAppLang(QStringLiteral("import_refused_empty"));
    const QList<QPair<const char*, QString>> names = {
        {"an override", QStringLiteral("\u202Egpj.exe.mp4")},
        {"Arabic", QStringLiteral("رحلة (1).mp4")},
        {"a line break", QStringLiteral("two\nlines.mp4")},
        {"markup", QStringLiteral("<b>bold <i>x.mp4")},
    };
    for (const auto& [what, name] : names) {
        SCOPED_TRACE(what);
        const QString line =
            ImportFileCheck::refusalLine(QStringLiteral("/media/") + name, ImportRefusal::Empty);
        ASSERT_TRUE(line.endsWith(QStringLiteral(": ") + reason)) << line.toStdString();
        EXPECT_EQ(line, kit::ShownName::isolated(name) + QStringLiteral(": ") + reason);
        const laidout::LaidOut laidOut(line);
        EXPECT_EQ(laidOut.lines(), 1);
        const int reasonStart = int(line.size() - reason.size());
        for (int k = reasonStart; k + 1 < line.size(); ++k)
            EXPECT_LT(laidOut.centreOf(k), laidOut.centreOf(k + 1)) << "the reason, at " << k - reasonStart;
        const int nameLength = int(line.size() - reason.size() - 2);
        const laidout::LaidOut alone(line.left(nameLength), Qt::LayoutDirectionAuto);
        EXPECT_EQ(laidout::visible(line, laidOut.visualOrder(0, nameLength)),
                  laidout::visible(line, alone.visualOrder(0, nameLength)));
    }
}

// The cases above compare lists of paths: a mismatch names the paths as text, not as rows of 2-byte values.
TEST(ImportSheetMessages, AListOfPathsThatDiffersIsPrintedAsText) {
    EXPECT_EQ(::testing::PrintToString(QStringList{"/media/a.png", "b.mp4"}),
              R"({ "/media/a.png", "b.mp4" })");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringList{}, QStringList{"/media/a.png"}), R"({ "/media/a.png" })");
}

}  // namespace
