// The import sheet's workers under ThreadSanitizer: files are analysed and their records made on several
// workers at once and handed to the main thread through the main queue; Cancel and the end of the sheet's
// window stop what has not begun; every worker leaves, nothing is stored after Cancel, and Cancel names
// every file stored before it.
#include "app/library/media/ZQSourceImportController.h"
#include "platform/core/MainQueue.h"
#include "platform/core/WorkerPool.h"
#include "tests/app_library/LibraryTestSupport.h"
#include "tests/app_library_media/ImportTestLoop.h"

#include "app/library/ZQDatabaseUtil.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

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
    bool advanceUntil(const std::function<bool()>& done) { return advanceClockUntil(clock, done); }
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
    for (int step : {0, 1, 2}) {
        SCOPED_TRACE(step);
        paths.clear();
        QPointer<ZQSourceImportController> sheet = new ZQSourceImportController;
        int completions = 0;
        QStringList reported;
        sheet->setStoredPathsHandler([&](const QStringList& stored) { reported = stored; });
        sheet->showForWindow(host.get(), files(5, QStringLiteral("list%1").arg(step)), {},
                             [&](bool) { ++completions; });
        // Let a few stores pass, then cancel while workers may still be reading or writing.
        for (int k = 0; k < step; ++k) advance(0.35);
        sheet->onCancelAction();
        const int storedAtCancel = storedCount();
        QStringList storedPaths;
        for (const QString& path : paths)
            if (stored(path)) storedPaths.append(path);
        EXPECT_EQ(reported, storedPaths) << "Cancel names every file written, also one not yet counted";
        ASSERT_TRUE(advanceUntil([&] { return sheet.isNull(); }));
        advance(1.0);
        EXPECT_TRUE(ZQSourceImportController::waitForAnalyses());
        EXPECT_TRUE(core::WorkerPool::global().waitUntilIdle());
        EXPECT_EQ(storedCount(), storedAtCancel);
        EXPECT_EQ(completions, 0);
    }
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
