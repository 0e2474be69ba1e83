// The media library store used from several threads at once, as the import's worker and the main thread
// use it: one row per path however the imports race, lists that never see half a row, fids that never
// repeat, a video record made on a worker that completes on the main thread, and a damaged library first
// met by several threads at once, set aside and reported once, on the main thread.
#include "tests/app_library/LibraryTestSupport.h"

#include "TestSupport.h"
#include "app/library/ResourceIdentifier.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/project/AppSettings.h"
#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

using namespace librarytest;

namespace {

class LibraryDatabaseConcurrencyTest : public LibraryFixture {
  protected:
    QString path(const QString& name) const { return QDir(root()).filePath("media/" + name); }
};

TEST_F(LibraryDatabaseConcurrencyTest, TwoThreadsImportingOnePathStoreOneRow) {
    ZQDatabaseUtil& db = ZQDatabaseUtil::instance();
    for (int round = 0; round < 25; ++round) {
        const QString file = path(QString("song-%1.mp3").arg(round));
        // A new barrier in each round releases both threads together. Without it the first could
        // finish its insert before the second had started, and nothing would race.
        std::barrier start(2);
        std::atomic<int> answeredYes{0};
        auto import = [&](const QString& fid) {
            // The record is built before the barrier, so the insert is what the two threads race
            // on.
            auto record = audioRecord(file, fid);
            start.arrive_and_wait();
            // The thread that finds the path already stored is answered true as well, which is why
            // two yeses are expected for one row.
            if (db.insertResource(record)) ++answeredYes;
        };
        std::thread first(import, QString("%1-a").arg(round));
        std::thread second(import, QString("%1-b").arg(round));
        first.join();
        second.join();
        EXPECT_EQ(answeredYes.load(), 2) << round;
    }
    // Fifty inserts over 25 rounds must leave 25 rows. The set of paths then rules out one path
    // stored twice while another is missing.
    const auto all = db.getResourceWithType(0);
    ASSERT_EQ(all.size(), 25);
    QSet<QString> paths;
    for (const auto& record : all) paths.insert(record->filePath());
    EXPECT_EQ(paths.size(), 25);
}

TEST_F(LibraryDatabaseConcurrencyTest, ListsWhileOthersInsertSeeWholeRows) {
    ZQDatabaseUtil& db = ZQDatabaseUtil::instance();
    constexpr int kWriters = 4;
    constexpr int kEach = 40;
    std::atomic<bool> writing{true};
    std::atomic<int> brokenRows{0};
    std::thread reader([&] {
        while (writing.load()) {
            for (const auto& record : db.getResourceWithType(0, ZQDatabaseUtil::SortByFid, false)) {
                const auto audio = std::dynamic_pointer_cast<ZQReAudioEntity>(record);
                // The writers give their records the duration 00:00:01 and a path ending in .mp3,
                // so a row with anything else was seen before it was complete.
                if (!audio || audio->duration() != "00:00:01" || !audio->filePath().endsWith(".mp3")) ++brokenRows;
            }
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // The index is captured by value because the loop variable moves on while the thread is
        // still running.
        writers.emplace_back([&, w] {
            // Writer 2 at step 7 stores w2-7.mp3 under fid 20007: the writer's digit, then the
            // step padded to four digits. No two writers share a path or a fid.
            for (int i = 0; i < kEach; ++i)
                db.insertResource(audioRecord(path(QString("w%1-%2.mp3").arg(w).arg(i)),
                                              QString("%1%2").arg(w).arg(i, 4, 10, QChar('0')), "00:00:01"));
        });
    }
    for (auto& writer : writers) writer.join();
    // The flag is cleared after the writers are done, so the reader lists throughout their work,
    // and before the reader is joined, since its loop ends on nothing else.
    writing = false;
    reader.join();
    EXPECT_EQ(brokenRows.load(), 0);
    EXPECT_EQ(db.getResourceWithType(ZQResourceFileTypeAudio).size(), kWriters * kEach);
}

TEST_F(LibraryDatabaseConcurrencyTest, FidsGivenOutOnSeveralThreadsNeverRepeat) {
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    // The vector has its full size before the threads start and each thread appends to its own
    // list, so no lock is needed.
    std::vector<QStringList> given(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&given, t] {
            for (int i = 0; i < kEach; ++i) given[t].append(ResourceIdentifier::next());
        });
    for (auto& thread : threads) thread.join();
    QSet<QString> all;
    // A fid given out twice would collapse in the set and leave fewer than 4 x 50 = 200 entries.
    for (const QStringList& list : given) all.unite(QSet<QString>(list.begin(), list.end()));
    EXPECT_EQ(all.size(), kThreads * kEach);
}

TEST_F(LibraryDatabaseConcurrencyTest, AVideoRecordMadeOnAWorkerCompletesOnTheMainThread) {
    std::atomic<int> completions{0};
    std::atomic<bool> onMain{false};
    std::shared_ptr<ZQReVideoEntity> record;
    std::thread worker([&] {
        record = ZQReVideoEntity::createWithFileUrl(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), {},
                                                    [&](bool ok) {
                                                        // The thread is noted before the count rises, so
                                                        // whoever sees the count above zero can also rely on
                                                        // this flag.
                                                        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
                                                        // A failure adds 100, so the expected total of 1
                                                        // rules out a failed completion as well as a second
                                                        // successful one.
                                                        completions += ok ? 1 : 100;
                                                    });
        ZQDatabaseUtil::instance().insertResource(record);
    });
    // Joining makes the worker's assignment to the record visible here. It does not wait for the
    // completion, which gets its own wait below.
    worker.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return completions.load() > 0; }));
    EXPECT_EQ(completions.load(), 1);
    EXPECT_TRUE(onMain.load());
    ASSERT_TRUE(record);
    EXPECT_TRUE(ZQDatabaseUtil::instance().isSourceExistWithPath(record->filePath()));
    EXPECT_EQ(record->videoPixFrame(), "320 x 240");
}

TEST_F(LibraryDatabaseConcurrencyTest, ADamagedLibraryMetByManyThreadsAtOnceIsSetAsideAndReportedOnce) {
    const QDir folder(AppSettings::pathForDBDir());
    QFile foreign(folder.filePath(ZQDatabaseUtil::kFileName));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write(QByteArray("This is a text file, not a database.\n").repeated(50));
    foreign.close();
    QList<QVariantMap> reports;
    bool offMainThread = false;
    const auto token = core::NotificationCenter::defaultCenter().addObserver(
        ZQDatabaseUtil::kNotificationDamaged, [&](const core::Notification& notification) {
            // Or-ing keeps a single call on the wrong thread on record even if a later call comes
            // on the right one.
            offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            reports.append(notification.userInfo);
        });

    constexpr int kThreads = 4;
    std::barrier start(kThreads);
    std::atomic<int> stored{0};
    std::vector<std::thread> importers;
    for (int t = 0; t < kThreads; ++t) {
        importers.emplace_back([&, t] {
            start.arrive_and_wait();
            // The importers' own calls are the first use of the store in this test, so they meet
            // the text file together.
            if (ZQDatabaseUtil::instance().insertResource(
                    audioRecord(path(QString("t%1.mp3").arg(t)), QString::number(t))))
                ++stored;
        });
    }
    for (auto& importer : importers) importer.join();
    EXPECT_EQ(stored.load(), kThreads) << "every import went into the new library";
    EXPECT_TRUE(testsupport::waitUntil([&] { return !reports.isEmpty(); })) << "reported on the main thread";
    // Running the events still pending after the first report gives a second one the chance to be
    // counted before the observer goes.
    QCoreApplication::processEvents();
    // The observer refers to local variables by reference, so it has to be removed before they go
    // out of scope.
    core::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(reports.size(), 1);
    EXPECT_FALSE(offMainThread);
    EXPECT_EQ(folder.entryList({"*-damaged-*.sqlite"}, QDir::Files).size(), 1);
    EXPECT_EQ(ZQDatabaseUtil::instance().getResourceWithType(0).size(), kThreads);
}

}  // namespace
