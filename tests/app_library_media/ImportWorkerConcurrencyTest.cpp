// The import sheet's workers under ThreadSanitizer: files are analysed and their records made on several
// workers at once and handed to the main thread through the main queue; Cancel and the end of the sheet's
// window stop what has not begun; every worker leaves, nothing is stored after Cancel, and Cancel names
// every file stored before it, also one whose report is still on its way, and waits for a write under way.
#include "app/library/media/ZQSourceImportController.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "platform/core/MainQueue.h"
#include "platform/core/WorkerPool.h"
#include "tests/app_library/LibraryTestSupport.h"
#include "tests/app_library_media/ImportTestLoop.h"
#include "tests/support/HookGate.h"

#include "app/library/ZQDatabaseUtil.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// The records' covers are scaled by Qt on its own pool of threads, which synchronise inside Qt's libraries
// (built without ThreadSanitizer, so it cannot see it); the allocations those libraries make for
// themselves are left out of its view. The offscreen platform loads EGL, whose dispatch lock is taken
// inside libGLdispatch and released in libEGL; HarfBuzz makes its defaults lazily.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "called_from_lib:libEGL.so\n"
           "race:libharfbuzz.so\n";
}

namespace {

using mediatest::advanceClock;
using mediatest::advanceClockUntil;

// Holds the store worker inside the store lock, with the batch it is about to write, until opened.
struct StoreGate : HookGate {
    explicit StoreGate(std::chrono::seconds holdLimit = std::chrono::seconds(60))
        : HookGate(
              [](std::function<void()> hook) {
                  ZQSourceImportController::setBeforeStoreWriteForTesting(std::move(hook));
              },
              holdLimit) {}
};

class ImportWorkerConcurrencyTest : public librarytest::LibraryFixture {
  protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        core::MainQueue::setClock(&clock);
        host = std::make_unique<QWidget>();
    }
    void TearDown() override {
        host.reset();  // deletes the sheets still attached, which stops their workers
        mediatest::drainMainLoop();
        ZQSourceImportController::waitForAnalyses();
        core::WorkerPool::global().waitUntilIdle();
        mediatest::drainMainLoop();
        core::MainQueue::setClock(nullptr);
        LibraryFixture::TearDown();
    }
    void advance(double seconds) { advanceClock(clock, seconds); }
    ::testing::AssertionResult advanceUntil(const std::function<bool()>& done) {
        return advanceClockUntil(clock, done);
    }
    static bool stored(const QString& path) { return ZQDatabaseUtil::instance().isSourceExistWithPath(path); }

    QVariantList files(int count, const QString& folder = QStringLiteral("list")) {
        const QStringList fixtures = {"picture.png", "audio.mp3", "clip_noaudio.mp4", "picture.jpg"};
        QVariantList items;
        for (int k = 0; k < count; ++k) {
            const QString fixture = fixtures[k % fixtures.size()];
            const QString name = QStringLiteral("f%1.%2").arg(k).arg(fixture.section('.', -1));
            paths.append(mediatest::copyFixture(root(), fixture, folder, name));
            items.append(paths.last());
        }
        return items;
    }
    int storedCount() const {
        int n = 0;
        for (const QString& path : paths) n += stored(path) ? 1 : 0;
        return n;
    }
    QStringList storedPaths() const {
        QStringList written;
        for (const QString& path : paths)
            if (stored(path)) written.append(path);
        return written;
    }
    // Runs the main loop, the clock standing still, until the sheet has shown the record of paths[index].
    ::testing::AssertionResult pumpUntilShown(ZQSourceImportController& sheet, int index) {
        return mediatest::pumpUntil([&] {
            const auto item = sheet.currentItem();
            return item && paths.indexOf(item->filePath()) >= index;
        });
    }
    QStringList paths;
    core::VirtualClock clock;
    std::unique_ptr<QWidget> host;
};

TEST_F(ImportWorkerConcurrencyTest, AListRunsToItsEndWithEveryRecordStoredOnTheMainThread) {
    QPointer<ZQSourceImportController> sheet = new ZQSourceImportController;
    int completions = 0;
    sheet->showForWindow(host.get(), files(6), {}, [&](bool ok) {
        EXPECT_TRUE(ok);
        ++completions;
    });
    ASSERT_TRUE(advanceUntil([&] { return sheet.isNull(); }));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(storedCount(), 6);
    EXPECT_TRUE(core::WorkerPool::global().waitUntilIdle());
}

TEST_F(ImportWorkerConcurrencyTest, CancelWhileTheWorkerReadsStopsItAndStoresNothingMore) {
    // Cancel comes at once, or once `batches` batches are written, the sheet having heard of all but the
    // last (its report waits on the main queue), while the workers may still read the files after them.
    for (int batches : {0, 1, 2}) {
        SCOPED_TRACE(batches);
        paths.clear();
        QPointer<ZQSourceImportController> sheet = new ZQSourceImportController;
        int completions = 0;
        QStringList reported;
        sheet->setStoredPathsHandler([&](const QStringList& stored) { reported = stored; });
        sheet->showForWindow(host.get(), files(5, QStringLiteral("list%1").arg(batches)), {},
                             [&](bool) { ++completions; });
        if (batches > 0) {
            // The files shown wait out one pause together: the first goes to the store alone, the others wait
            // for its report. The main loop does not run until the write is done, so its report stays queued.
            ASSERT_TRUE(pumpUntilShown(*sheet, batches - 1));
            clock.advance(0.35);
            ASSERT_TRUE(core::WorkerPool::global().waitUntilIdle());
            if (batches == 2) {
                // The first report comes in, and the files that waited for it go to the store together; their
                // write is held until the main loop has stopped running, so that its report stays queued.
                StoreGate gate;
                mediatest::drainMainLoop();
                ASSERT_TRUE(gate.waitEntered());
                gate.open();
                ASSERT_TRUE(core::WorkerPool::global().waitUntilIdle());
            }
            ASSERT_EQ(sheet->countField()->text(), QStringLiteral("%1/5").arg(batches - 1))
                << "the sheet has not heard of the last write";
            ASSERT_GE(storedCount(), batches);
        }
        sheet->onCancelAction();
        const QStringList storedAtCancel = storedPaths();
        EXPECT_EQ(reported, storedAtCancel) << "Cancel names every file written, also one not yet counted";
        ASSERT_TRUE(advanceUntil([&] { return sheet.isNull(); }));
        advance(1.0);
        EXPECT_TRUE(ZQSourceImportController::waitForAnalyses());
        EXPECT_TRUE(core::WorkerPool::global().waitUntilIdle());
        EXPECT_EQ(storedPaths(), storedAtCancel);
        EXPECT_EQ(completions, 0);
    }
}

// Cancel clicked while the store worker writes a batch waits for the write: it names the batch's file, and
// nothing is stored once it has returned. The write is let go only once the sheet is cancelled; a Cancel
// that waited for the store's lock before it marked the sheet cancelled would wait for ever, so the held
// write goes on by itself after a while and the case fails.
TEST_F(ImportWorkerConcurrencyTest, CancelDuringAWriteWaitsForItAndNamesItsFile) {
    StoreGate gate(std::chrono::seconds(20));
    QPointer<ZQSourceImportController> sheet = new ZQSourceImportController;
    int completions = 0, reports = 0;
    QStringList reported;
    sheet->setStoredPathsHandler([&](const QStringList& stored) {
        ++reports;
        reported = stored;
    });
    sheet->showForWindow(host.get(), files(3), {}, [&](bool) { ++completions; });
    ASSERT_TRUE(pumpUntilShown(*sheet, 0));
    clock.advance(0.35);  // the first file's pause ends: its batch goes to a store worker, held in the lock
    ASSERT_TRUE(gate.waitEntered());

    ZQSourceImportController* const cancelling = sheet.data();
    std::atomic<bool> clicked{false};
    std::thread releaser([&] {
        while (!cancelling->isCanceled() && !clicked.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gate.open();
    });
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    const QStringList storedAtCancel = storedPaths();
    clicked.store(true);  // a click that did not cancel leaves no thread waiting
    releaser.join();
    ASSERT_FALSE(gate.openedByLimit())
        << "Cancel did not mark the sheet cancelled while a write held the store's lock: it waited for the "
           "lock first, and the write was let go only by the gate's limit";
    ASSERT_TRUE(cancelling->isCanceled());
    EXPECT_EQ(storedAtCancel, QStringList{paths[0]}) << "the write under way was made before Cancel returned";
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(reported, QStringList{paths[0]}) << "Cancel names the file of the write it waited for";

    ASSERT_TRUE(advanceUntil([&] { return sheet.isNull(); }));
    advance(1.0);
    EXPECT_TRUE(ZQSourceImportController::waitForAnalyses());
    EXPECT_TRUE(core::WorkerPool::global().waitUntilIdle());
    EXPECT_EQ(storedPaths(), storedAtCancel) << "nothing is stored after Cancel";
    EXPECT_EQ(completions, 0);
}

TEST_F(ImportWorkerConcurrencyTest, ClosingTheWindowUnderTheSheetLetsTheWorkerLeave) {
    QPointer<ZQSourceImportController> sheet = new ZQSourceImportController;
    sheet->showForWindow(host.get(), files(4), {}, {});
    advance(0.35);
    host.reset();  // takes the sheet with it while its workers read
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(ZQSourceImportController::waitForAnalyses());
    EXPECT_TRUE(core::WorkerPool::global().waitUntilIdle());
    advance(1.0);
}

}  // namespace
