// The media library store on a temporary file: one row per path, import batches in one transaction, the
// write-ahead log, the fixed sort table, every value bound, rows of older databases read back as stored,
// and listings that read no picture (missing covers are made in the background). Damaged files: see
// DamagedLibraryTest.
#include "tests/app_library/LibraryTestSupport.h"

#include "TestSupport.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "app/library/MediaLibraryStore.h"
#include "app/library/SqliteQueue.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQReImageEntity.h"
#include "app/project/AppSettings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WorkerPool.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>

#include <atomic>
#include <future>

#include <gtest/gtest.h>

using namespace librarytest;

namespace {

// The order of the records is kept, so comparing the result with a list checks the sorting as well
// as the content.
QStringList fids(const ZQDatabaseUtil::Records& records) {
    QStringList list;
    for (const auto& record : records) list.append(record->fid());
    return list;
}

// The file name is written out instead of taken from the store's constant, so a change of the name
// on disk shows up as a failing test.
QString databasePath() {
    return QDir(AppSettings::pathForDBDir()).filePath("ZEDezodu.sqlite");
}

// Runs plain SQL on the database file beside the store, as another program (or an older version) would.
void runSql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // sqlite3_exec sets this on failure to a message that SQLite allocated. It is printed first
    // and then handed back to sqlite3_free, which accepts null after a success.
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(result, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

class LibraryDatabaseTest : public LibraryFixture {
  protected:
    ZQDatabaseUtil& db() { return ZQDatabaseUtil::instance(); }
    QString path(const QString& name) const { return QDir(root()).filePath("media/" + name); }
};

// A record of no kind the store knows.
class OtherEntity : public ZQResourceEntity {
  public:
    OtherEntity() = default;
};

TEST_F(LibraryDatabaseTest, EmptyStoreListsNothingAndFindsNothing) {
    // Type 0 lists the rows of all kinds, while the other numbers filter by one type.
    for (int64_t type : {0, 1, 2, 3}) {
        EXPECT_TRUE(db().getResourceWithType(type).isEmpty());
        for (int64_t sort : {0, 1, 2, 3}) EXPECT_TRUE(db().getResourceWithType(type, sort, true).isEmpty());
    }
    EXPECT_FALSE(db().isSourceExistWithPath(path("a.mp4")));
    EXPECT_EQ(db().getImageEntityWithFilePath(path("a.mp4")), nullptr);
    // The lookups above were enough to create the file, although nothing has been inserted.
    EXPECT_TRUE(QFileInfo::exists(databasePath()));
}

TEST_F(LibraryDatabaseTest, RecordsComeBackAsTheirKindWithEveryField) {
    auto video = videoRecord(path("v.mp4"), "1000", "00:00:05");
    video->setCoverPath(QDir(AppSettings::pathForCoverDir()).filePath("1000.jpg"));
    // The trailing space is deliberate test data: it must come back untrimmed.
    video->setAudioFormat("aac ");
    video->setAudioChannel("2 Channels");
    video->setAudioHz("44100 HZ");
    video->setAudioBitRate("96 kbps");
    auto audio = audioRecord(path("a.mp3"), "1001", "00:01:00");
    auto image = imageRecord(path("p.png"), "1002");
    // The three records have different classes, so they are converted to the common base pointer
    // for the braced list to have one element type.
    for (const auto& record : {std::shared_ptr<ZQResourceEntity>(video), std::shared_ptr<ZQResourceEntity>(audio),
                               std::shared_ptr<ZQResourceEntity>(image)})
        EXPECT_TRUE(db().insertResource(record));

    const auto all = db().getResourceWithType(0);
    ASSERT_EQ(fids(all), QStringList({"1000", "1001", "1002"})) << "oldest row first";
    // The cast succeeds if the listing built the class that belongs to the row's type, not merely
    // a base record.
    const auto v = std::dynamic_pointer_cast<ZQReVideoEntity>(all[0]);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->fileType(), ZQResourceFileTypeVideo);
    EXPECT_EQ(v->fileName(), "v.mp4");
    EXPECT_EQ(v->filePath(), path("v.mp4"));
    EXPECT_EQ(v->fileSize(), "1.0 KB");
    EXPECT_EQ(v->coverPath(), video->coverPath());
    EXPECT_EQ(v->duration(), "00:00:05");
    EXPECT_EQ(v->videoFormat(), "h264");
    EXPECT_EQ(v->videoPixFrame(), "320 x 240");
    EXPECT_EQ(v->videoFps(), "30 fps");
    EXPECT_EQ(v->videoBitRate(), "100 kbps");
    EXPECT_EQ(v->audioFormat(), "aac ");
    EXPECT_EQ(v->audioChannel(), "2 Channels");
    EXPECT_EQ(v->audioHz(), "44100 HZ");
    EXPECT_EQ(v->audioBitRate(), "96 kbps");
    const auto a = std::dynamic_pointer_cast<ZQReAudioEntity>(all[1]);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->audioFormat(), "mp3");
    // isNull is stricter than isEmpty: an unset field must not come back as an empty, non-null
    // string.
    EXPECT_TRUE(a->coverPath().isNull()) << "a NULL column gives back nil";
    EXPECT_TRUE(a->audioHz().isNull());
    const auto p = std::dynamic_pointer_cast<ZQReImageEntity>(all[2]);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->imagePix(), "320x240");
    EXPECT_EQ(p->imageFormat(), "png");

    // With a type given, the video and picture rows drop out and the audio row alone remains.
    EXPECT_EQ(fids(db().getResourceWithType(ZQResourceFileTypeAudio)), QStringList({"1001"}));
    // The lookup by path answers a video record for a video's path.
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQReVideoEntity>(db().getImageEntityWithFilePath(path("v.mp4"))));
}

TEST_F(LibraryDatabaseTest, OnePathIsStoredOnceAndOtherKindsNotAtAll) {
    EXPECT_TRUE(db().insertResource(audioRecord(path("song.mp3"), "1")));
    // A path already stored is answered with true but not written again. The first row stays as it
    // was, hence fid 1 in the list below.
    EXPECT_TRUE(db().insertResource(audioRecord(path("song.mp3"), "2")));
    // The path decides, not the kind: a video record for the same path adds no row either.
    EXPECT_TRUE(db().insertResource(videoRecord(path("song.mp3"), "3")));
    EXPECT_EQ(fids(db().getResourceWithType(0)), QStringList({"1"}));

    auto other = std::make_shared<OtherEntity>();
    other->setFilePath(path("other.bin"));
    other->setFid("4");
    // True does not mean that a row was written. A record of an unknown kind is passed over, and
    // the lookup and the count below show it.
    EXPECT_TRUE(db().insertResource(other));
    EXPECT_FALSE(db().isSourceExistWithPath(path("other.bin")));
    EXPECT_EQ(db().getResourceWithType(0).size(), 1);
}

TEST_F(LibraryDatabaseTest, AnyOtherTypeComesBackAsAPictureOfThatType) {
    auto odd = imageRecord(path("odd.xyz"), "7");
    // Type 5 is none of the three known kinds. The row keeps the number and can be listed by it,
    // while the object built for it is a picture record.
    odd->setFileType(5);
    ASSERT_TRUE(db().insertResource(odd));
    const auto records = db().getResourceWithType(5);
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQReImageEntity>(records[0]));
    EXPECT_EQ(records[0]->fileType(), 5);
}

TEST_F(LibraryDatabaseTest, RenameChangesOnlyTheRowsNameAndRefusesAnEmptyName) {
    auto record = audioRecord(path("song.mp3"), "10");
    ASSERT_TRUE(db().insertResource(record));
    // An empty name and a null one are both refused, and the row still has its old name
    // afterwards.
    EXPECT_FALSE(db().renameResource(record, ""));
    EXPECT_FALSE(db().renameResource(record, QString()));
    EXPECT_EQ(db().getResourceWithType(0)[0]->fileName(), "song.mp3");
    EXPECT_TRUE(db().renameResource(record, "Best song"));
    EXPECT_EQ(db().getResourceWithType(0)[0]->fileName(), "Best song");
    // The rename leaves the path alone, so lookups by path go on finding the row under its new
    // name.
    EXPECT_EQ(db().getResourceWithType(0)[0]->filePath(), path("song.mp3"));
    EXPECT_EQ(record->fileName(), "song.mp3") << "the caller updates its record itself";
}

TEST_F(LibraryDatabaseTest, DeletingAFidRemovesEveryRowThatSharesIt) {
    ASSERT_TRUE(db().insertResource(audioRecord(path("a.mp3"), "20")));
    // Two paths may share a fid, since uniqueness is by path. Deleting by fid therefore takes both
    // of these rows and leaves the one with fid 21.
    ASSERT_TRUE(db().insertResource(audioRecord(path("b.mp3"), "20")));
    ASSERT_TRUE(db().insertResource(audioRecord(path("c.mp3"), "21")));
    EXPECT_TRUE(db().deleteResourceForId("20"));
    EXPECT_EQ(fids(db().getResourceWithType(0)), QStringList({"21"}));
    // Deleting a fid that matches no row counts as success, so the answer does not tell whether
    // anything was removed.
    EXPECT_TRUE(db().deleteResourceForId("no such fid"));
    EXPECT_EQ(db().getResourceWithType(0).size(), 1);
}

TEST_F(LibraryDatabaseTest, EverySortCodeSortsItsColumnBothWays) {
    // fid order: 1 < 2 < 3; names: b, c, a; durations: 00:10:00, 00:00:30, 01:00:00; types: 3, 1, 2.
    ASSERT_TRUE(db().insertResource(imageRecord(path("b.png"), "1")));
    ASSERT_TRUE(db().insertResource(audioRecord(path("c.mp3"), "2", "00:00:30")));
    ASSERT_TRUE(db().insertResource(videoRecord(path("a.mp4"), "3", "01:00:00")));
    ASSERT_TRUE(db().insertResource(audioRecord(path("d.mp3"), "4", "00:10:00")));
    // By name the rows run a.mp4, b.png, c.mp3, d.mp3, which is fids 3, 1, 2, 4. By duration they
    // run none, 30 seconds, 10 minutes, 1 hour, which is 1, 2, 4, 3. With type 1 the audio rows 2
    // and 4 remain.
    const struct {
        int64_t sort;
        int64_t type;
        QStringList ascending;
    } cases[] = {
        {ZQDatabaseUtil::SortByFileName, 0, {"3", "1", "2", "4"}},
        {ZQDatabaseUtil::SortByDuration, 0, {"1", "2", "4", "3"}},  // the picture's NULL duration first
        {ZQDatabaseUtil::SortByFid, 0, {"1", "2", "3", "4"}},
        {ZQDatabaseUtil::SortByDuration, 1, {"2", "4"}},
        {ZQDatabaseUtil::SortByFileName, 1, {"2", "4"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fids(db().getResourceWithType(c.type, c.sort, true)), c.ascending) << c.sort << " " << c.type;
        QStringList descending = c.ascending;
        // Reversing gives the exact descending order because names, durations and fids have no
        // ties among these rows.
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(fids(db().getResourceWithType(c.type, c.sort, false)), descending) << c.sort;
    }
    // Types compare as numbers; the two audio rows tie.
    const auto types = [this](bool asc) {
        // The types are compared instead of the fids, because the order of the two tied audio rows
        // is not something this test fixes.
        QList<int64_t> list;
        for (const auto& record : db().getResourceWithType(0, ZQDatabaseUtil::SortByType, asc))
            list.append(record->fileType());
        return list;
    };
    EXPECT_EQ(types(true), QList<int64_t>({1, 1, 2, 3}));
    EXPECT_EQ(types(false), QList<int64_t>({3, 2, 1, 1}));
}

TEST_F(LibraryDatabaseTest, SortCodesOutsideTheTableAreRefused) {
    ASSERT_TRUE(db().insertResource(audioRecord(path("a.mp3"), "1")));
    // The codes lie on both sides of the range 0 to 3 that the empty store test uses. A refused
    // code gives an empty list, not an unsorted one, although a row is stored.
    for (int64_t code : {-1, 4, 5, 99}) {
        EXPECT_TRUE(db().getResourceWithType(0, code, true).isEmpty()) << code;
        EXPECT_TRUE(db().getResourceWithType(1, code, false).isEmpty()) << code;
        EXPECT_TRUE(ZQDatabaseUtil::sortColumn(code).isNull());
    }
    // A listing without a sort code still finds the row, so the empty answers came from the codes.
    EXPECT_EQ(db().getResourceWithType(0).size(), 1);
}

TEST_F(LibraryDatabaseTest, QuotesSemicolonsAndForeignTextsAreStoredAsData) {
    const QStringList names = {"O'Brien.mp3", "a;b.mp3", "' OR 1=1 --.mp3", QString::fromUtf8("Grüße 日本 ☃.mp3"),
                               "\"; DROP TABLE Library; --.mp3"};
    int fid = 100;
    // Fids are handed out in the order of the names, and the unsorted listing returns rows in
    // order of insertion, so position i below belongs to name i.
    for (const QString& name : names) ASSERT_TRUE(db().insertResource(audioRecord(path(name), QString::number(fid++))));
    const auto all = db().getResourceWithType(0);
    ASSERT_EQ(all.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(all[i]->fileName(), names[i]);
        EXPECT_EQ(all[i]->filePath(), path(names[i]));
        EXPECT_TRUE(db().isSourceExistWithPath(path(names[i])));
    }
    // Pasted into the statement's text, this condition would hold for every row. Bound as a value,
    // it is a path that nobody stored.
    EXPECT_FALSE(db().isSourceExistWithPath("' OR 1=1 --"));
    EXPECT_FALSE(db().isSourceExistWithPath(path("x' OR '1'='1")));
    // The whole text becomes the new name. The unchanged row count and the name read back below
    // show that no part of it ran as SQL.
    EXPECT_TRUE(db().renameResource(all[0], "'; DELETE FROM Library; --"));
    // This succeeds like the deletion of an unknown fid, and must remove nothing.
    EXPECT_TRUE(db().deleteResourceForId("' OR 1=1 --"));
    const auto after = db().getResourceWithType(0);
    ASSERT_EQ(after.size(), names.size());
    EXPECT_EQ(after[0]->fileName(), "'; DELETE FROM Library; --");
}

TEST_F(LibraryDatabaseTest, RowsOfAnOlderDatabaseAreReadBackAsStored) {
    // An older version always wrote "h264" as the video format; a new version never rewrites it.
    ZQDatabaseUtil::instance();
    // Opening the store once creates the file with its table, and closing it lets the plain SQL
    // write the row. The next use of the store then opens the file afresh.
    ZQDatabaseUtil::resetForTesting();
    runSql(databasePath(),
           "INSERT INTO Library (fid, filename, filesize, filepath, type, duration, videoformat, videopix, "
           "videofps, videorate, coverpath) VALUES ('1500000000000', 'old.mp4', ' 1.0 MB', '/old/old.mp4', 2, "
           "'00:00:10', 'h264', '640 x 480', '25 fps', '900 kbps', NULL)");
    const auto all = db().getResourceWithType(0);
    ASSERT_EQ(all.size(), 1);
    const auto video = std::dynamic_pointer_cast<ZQReVideoEntity>(all[0]);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->videoFormat(), "h264");
    // The leading space is part of the stored text and must survive the reading.
    EXPECT_EQ(video->fileSize(), " 1.0 MB");
    // Storing a new record must leave the older row alone, so its format is read once more
    // afterwards.
    EXPECT_TRUE(db().insertResource(audioRecord(path("new.mp3"), "1600000000000")));
    ASSERT_EQ(db().getResourceWithType(2).size(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<ZQReVideoEntity>(db().getResourceWithType(2)[0])->videoFormat(), "h264");
}

TEST_F(LibraryDatabaseTest, TheApplicationKitRecordsDroppedFilesThroughTheStore) {
    // importFileWithSourcePath has no store of its own to name here: the records reach the
    // database through the library set on this line.
    AppSettings::setMediaLibrary(std::make_shared<MediaLibraryStore>());
    const QString picture = testsupport::fixture("picture.png");
    const QString song = testsupport::fixture("audio.mp3");
    const QString video = testsupport::fixture("clip_av.mp4");
    // The picture is given twice, so four imports must leave three rows, in the order in which the
    // files first came.
    for (const QString& file : {picture, song, video, picture}) AppSettings::importFileWithSourcePath(file);
    const auto all = db().getResourceWithType(0);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0]->fileType(), ZQResourceFileTypeImage);
    EXPECT_EQ(all[1]->fileType(), ZQResourceFileTypeAudio);
    EXPECT_EQ(all[2]->fileType(), ZQResourceFileTypeVideo);
    EXPECT_TRUE(AppSettings::mediaLibrary()->isSourceExistWithPath(song));
    // Covers are made in the background, so the wait comes before the checks that ask for the
    // picture's cover and thumbnail.
    waitForCovers();
    EXPECT_EQ(AppSettings::mediaLibrary()->imageCoverPath(picture), all[0]->coverPath());
    EXPECT_EQ(AppSettings::thumbImageWithImagePath(picture).size(), QSize(160, 120));
    EXPECT_TRUE(AppSettings::mediaLibrary()->imageCoverPath(song).isEmpty()) << "an MP3 without artwork";
}

TEST_F(LibraryDatabaseTest, AnImportBatchStoresEachPathOnceInOneTransaction) {
    ASSERT_TRUE(db().insertResource(audioRecord(path("stored.mp3"), "1")));
    // Of these six entries three become rows: fids 10, 11 and 14. Fid 12 repeats the path of fid
    // 10, fid 13 repeats the row stored above, and the null entry is skipped without failing the
    // batch.
    const ZQDatabaseUtil::Records batch = {audioRecord(path("a.mp3"), "10"), videoRecord(path("b.mp4"), "11"),
                                           audioRecord(path("a.mp3"), "12"), audioRecord(path("stored.mp3"), "13"),
                                           imageRecord(path("c.png"), "14"), nullptr};
    EXPECT_TRUE(db().insertResources(batch));
    EXPECT_EQ(fids(db().getResourceWithType(0, ZQDatabaseUtil::SortByFid, true)),
              QStringList({"1", "10", "11", "14"}))
        << "a path already stored, also by an earlier record of the batch, is not stored again";
    EXPECT_TRUE(db().insertResources({})) << "an empty batch";

    // A row the file refuses in the middle of a batch: the batch leaves nothing behind.
    runSql(databasePath(),
           "CREATE TRIGGER refuse BEFORE INSERT ON Library WHEN NEW.filename = 'bad.mp3' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger refuses the second record. The first had been accepted by then, so its absence
    // afterwards shows that the transaction was rolled back, and the third must be missing too.
    EXPECT_FALSE(db().insertResources({audioRecord(path("x.mp3"), "20"), audioRecord(path("bad.mp3"), "21"),
                                       audioRecord(path("y.mp3"), "22")}));
    EXPECT_FALSE(db().isSourceExistWithPath(path("x.mp3")));
    EXPECT_FALSE(db().isSourceExistWithPath(path("y.mp3")));
    // The four rows are those from before the failed batch: fids 1, 10, 11 and 14.
    EXPECT_EQ(db().getResourceWithType(0).size(), 4);
    // The trigger is still in place but does not match this name. Success shows that the failed
    // batch left no transaction open.
    EXPECT_TRUE(db().insertResources({audioRecord(path("x.mp3"), "20")})) << "the store goes on after a failure";
    EXPECT_TRUE(db().isSourceExistWithPath(path("x.mp3")));
}

TEST_F(LibraryDatabaseTest, TheFileKeepsAWriteAheadLogSyncedNormally) {
    // An insert makes sure that the store has opened and set up its file before the second
    // connection looks at it.
    ASSERT_TRUE(db().insertResource(audioRecord(path("a.mp3"), "1")));
    // The mode is stored in the file: another connection sees it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath().toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(other);
    // The sync level belongs to the connection: the queue's own answers 1 ("normal").
    SqliteQueue queue(QDir(root()).filePath("other.sqlite"));
    // The starting value is no valid sync level, so a query that delivered no row would fail the
    // check below.
    int64_t level = -1;
    QString mode;
    queue.inDatabase([&](SqliteDatabase& connection) {
        connection.query("PRAGMA synchronous", {}, [&](const SqliteRow& row) {
            level = row.integer("synchronous");
            return false;
        });
        connection.query("PRAGMA journal_mode", {}, [&](const SqliteRow& row) {
            mode = row.text("journal_mode");
            return false;
        });
    });
    EXPECT_EQ(level, 1);
    EXPECT_EQ(mode, "wal");
}

TEST_F(LibraryDatabaseTest, ListingPicturesReadsNoFileAndMakesMissingCoversInTheBackground) {
    // QFile::copy does not create folders, so the target folder has to exist first.
    QDir().mkpath(QDir(root()).filePath("media"));
    const QString picture = path("photo.png");
    ASSERT_TRUE(QFile::copy(testsupport::fixture("picture.png"), picture));
    const auto record = ZQReImageEntity::createWithFileUrl(QUrl::fromLocalFile(picture));
    // Making the record also starts its covers. They must be on disk before the test removes them,
    // or the removals below would fail.
    waitForCovers();
    ASSERT_TRUE(db().insertResource(record));
    const QString own = record->coverPath();
    // A picture has two covers: a small one whose path the record carries, and a large one whose
    // path is derived from the picture's path.
    const QString large = ZQReImageEntity::pictureCoverPath(picture);
    ASSERT_TRUE(QFile::remove(own));
    ASSERT_TRUE(QFile::remove(large));
    QStringList made;  // the pictures announced
    auto& centre = core::NotificationCenter::defaultCenter();
    const auto token = centre.addObserver(ZQReImageEntity::kCoversMade, [&made](const core::Notification& note) {
        made.append(note.userInfo.value(ZQReImageEntity::kCoverFilePath).toString());
    });

    // Every worker of the pool is held: a listing that decoded or wrote on its own thread would still
    // make the covers; a listing that hands the work to the pool cannot.
    core::WorkerPool& pool = core::WorkerPool::global();
    std::promise<void> release;
    // Each blocking job gets its own copy of the shared future, so one set_value lets them all go.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> holding{0};
    // One job per pool thread, each waiting inside its thread, leaves no thread free for a cover
    // job until the release.
    for (int i = 0; i < pool.threadCount(); ++i)
        pool.async([released, &holding] {
            ++holding;
            released.wait();
        });
    // The jobs must really have started before the listing. One still in the queue would leave a
    // thread free to make the covers early.
    ASSERT_TRUE(testsupport::waitUntil([&] { return holding.load() == pool.threadCount(); }));
    // The listing has to return while the pool is held. One that waited for its covers would hang
    // here.
    const auto listed = db().getResourceWithType(ZQResourceFileTypeImage);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0]->filePath(), picture);
    // Both covers are still missing, so the listing did not make them on its own thread.
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_FALSE(QFileInfo::exists(large));
    db().getResourceWithType(0, ZQDatabaseUtil::SortByFileName, true);  // a second listing queues nothing more
    // The held threads finish, and the cover work queued by the listing can run at last.
    release.set_value();

    ASSERT_TRUE(testsupport::waitUntil([&] { return made.size() == 1; }));
    EXPECT_EQ(made[0], picture);
    EXPECT_EQ(QImage(own).size(), QSize(160, 120));
    EXPECT_EQ(QImage(large).size(), QSize(640, 480));
    // The order matters: first the jobs finish, then the events they posted are run. A second
    // announcement would be in the list by the time it is counted.
    pool.waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(made.size(), 1) << "the same picture was not made twice";
    // This listing finds both covers on disk, so it must add no announcement to the one already
    // counted.
    db().getResourceWithType(0);
    pool.waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(made.size(), 1) << "covers on disk are left alone";
    // The observer writes into a local list, so it must not outlive this function.
    centre.removeObserver(token);
}

// A picture saved over while the program was closed (or since its listing): the next listing, as when the
// library opens, makes both covers from the file now and records its size and pixel size; a picture whose
// time lies ahead of the clock is not made again at every listing.
TEST_F(LibraryDatabaseTest, ListingAPictureSavedOverSinceMakesItsCoversAndFiguresAnew) {
    QDir().mkpath(QDir(root()).filePath("media"));
    const QString picture = path("photo.png");
    // The first picture is red and 400 x 300, its replacement blue and 300 x 400. Colour tells
    // which file a cover came from, and the swapped sides change the recorded pixel size.
    QImage red(400, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    const auto record = ZQReImageEntity::createWithFileUrl(QUrl::fromLocalFile(picture));
    waitForCovers();
    ASSERT_TRUE(db().insertResource(record));
    const QString own = record->coverPath();
    const QString large = ZQReImageEntity::pictureCoverPath(picture);
    // The cover has to start out red, or a blue one later would prove nothing. The limits 200 and
    // 40 allow for slight colour shifts from scaling and compression.
    ASSERT_TRUE(QImage(own).pixelColor(60, 60).red() > 200 && QImage(own).pixelColor(60, 60).blue() < 40);
    QStringList sizes;  // the size texts announced
    auto& centre = core::NotificationCenter::defaultCenter();
    const auto token =
        centre.addObserver(ZQReImageEntity::kCoversMade, [&sizes](const core::Notification& note) {
            sizes.append(note.userInfo.value(ZQReImageEntity::kCoverFileSize).toString());
        });

    QImage blue(300, 400, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(picture));
    // Its time a day ahead: the covers made now must still count as made from it.
    {
        QFile file(picture);
        // Setting the time needs an open file, and Append opens it for writing without emptying
        // it. The block closes the file again before the listing.
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    }
    // The size text comes from the application's own converter, so it can be compared directly
    // with the announced and the stored text.
    const QString sizeNow =
        kit::StringExtension::convertDoubleFileSizeToString(double(QFileInfo(picture).size()));
    // The old and new size texts must differ, otherwise the later matches could come from figures
    // that were not refreshed.
    ASSERT_NE(record->fileSize(), sizeNow);

    // The result is not needed: the listing itself notices that the picture has changed and starts
    // the new covers.
    db().getResourceWithType(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sizes.size() == 1; }));
    EXPECT_EQ(sizes[0], sizeNow);
    const QColor ownColour = QImage(own).pixelColor(60, 60), largeColour = QImage(large).pixelColor(320, 240);
    EXPECT_TRUE(ownColour.blue() > 200 && ownColour.red() < 40) << ownColour.name().toStdString();
    EXPECT_TRUE(largeColour.blue() > 200 && largeColour.red() < 40) << largeColour.name().toStdString();
    // The row is read anew from the database, because the new figures must be stored there and not
    // just announced.
    const auto stored = std::dynamic_pointer_cast<ZQReImageEntity>(db().getImageEntityWithFilePath(picture));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->imagePix(), QStringLiteral("300x400"));
    EXPECT_EQ(stored->fileSize(), sizeNow);

    // Work from the first listing is finished before the next one, so that listing decides afresh.
    // With the picture dated a day ahead, a plain test for covers older than the picture would
    // make them again here.
    core::WorkerPool::global().waitUntilIdle();
    QCoreApplication::processEvents();
    db().getResourceWithType(0);
    core::WorkerPool::global().waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(sizes.size(), 1) << "covers made from the file now are left alone";
    centre.removeObserver(token);
}

}  // namespace
