// The media library's import as a user drives it: a folder dropped on the media library panel (shown in a
// window on the display it is given; run under xvfb-run), until its one sheet has ended and every cover is
// written. Two folders: 20 one-minute 1080p clips with sound, and 20 mixed files (8 short clips, 8
// pictures, 4 sounds). For each it prints the time until the entries are listed, the time until their
// covers are on disk, the main thread's longest stall (the longest gap between the ticks of a 5 ms timer on
// the event loop) from the drop to the end, and the longest the main thread spent on one event (the drop
// included): the stall also counts the time the system gave the main thread no core, which the same
// probe measures over 3 s before the imports (`idle_...`). Run it held to 6 cores with `taskset -c 0-5`.
#include "bench/BenchSupport.h"
#include "bench/ProgramFolders.h"
#include "bench/ProgramImport.h"

#include "app/library/ZQDatabaseUtil.h"
#include "app/library/media/ZQMediaLibraryView.h"
#include "app/library/media/ZQSourceImportController.h"
#include "app/project/AppSettings.h"
#include "platform/core/Folders.h"
#include "platform/core/WorkerPool.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <algorithm>
#include <functional>

namespace {

using benchsupport::ffmpeg;

// 20 one-minute 1080p H.264 clips with AAC sound: one encoded, copied under 20 names.
bool makeLongClips(const QString& folder) {
    QDir().mkpath(folder);
    const QString first = folder + QStringLiteral("/long00.mp4");
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60", "-f", "lavfi", "-i",
                 "sine=frequency=440:duration=60", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                 "-c:a", "aac", "-shortest", first}))
        return false;
    for (int i = 1; i < 20; ++i)
        if (!QFile::copy(first, folder + QStringLiteral("/long%1.mp4").arg(i, 2, 10, QLatin1Char('0')))) return false;
    return true;
}

// 20 media files: 8 short clips, 8 pictures and 4 sounds.
bool makeMixedFiles(const QString& folder) {
    QDir().mkpath(folder);
    for (int i = 0; i < 8; ++i) {
        if (!ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=640x360:rate=30:duration=2"), "-f", "lavfi",
                     "-i", QStringLiteral("sine=frequency=%1:duration=2").arg(300 + 50 * i), "-c:v", "libx264",
                     "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                     folder + QStringLiteral("/clip%1.mp4").arg(i)}))
            return false;
        if (!ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=1280x720:rate=1"), "-frames:v", "1",
                     folder + QStringLiteral("/picture%1.png").arg(i)}))
            return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (!ffmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=%1:duration=3").arg(500 + 100 * i), "-c:a",
                     "libmp3lame", folder + QStringLiteral("/sound%1.mp3").arg(i)}))
            return false;
    }
    return true;
}

bool runUntil(const std::function<bool()>& done, double limitSeconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > qint64(limitSeconds * 1000)) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

// The longest gap between the ticks of a 5 ms timer while it runs.
class StallProbe {
  public:
    StallProbe() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0) longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    double longestMilliseconds() const { return double(longest_) / 1e6; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 longest_ = 0;
};

struct ImportFigures {
    bool ok = false;
    double listedSeconds = 0;
    double coversSeconds = 0;
    double longestStallMs = 0;
    double longestEventMs = 0;
    QString longestEvent;
};

// The longest the main thread spends delivering one event, while `recording` is set.
class TimedApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (!recording) return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const int type = int(event->type());
        const QString what = QStringLiteral("%1 %2 (%3)").arg(type).arg(QLatin1String(receiver->metaObject()->className()),
                                                                   receiver->objectName());
        const bool result = QApplication::notify(receiver, event);
        if (clock.nsecsElapsed() > longestEventNs) {
            longestEventNs = clock.nsecsElapsed();
            longestEvent = what;
        }
        return result;
    }
    bool recording = false;
    qint64 longestEventNs = 0;
    QString longestEvent;  // "<event type> <receiver class> (<object name>)"
};

ImportFigures importFolder(TimedApplication& app, ZQMediaLibraryView* library, const QString& folder, int files,
                           int expectedCovers) {
    ImportFigures figures;
    const int before = int(library->dataArray().size());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(folder)});
    QDropEvent drop(QPointF(library->rect().center()), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    StallProbe probe;
    runUntil([] { return false; }, 0.1);  // the probe ticks before the drop, so its gap counts the drop
    app.longestEventNs = 0;
    app.longestEvent.clear();
    app.recording = true;
    QElapsedTimer clock;
    clock.start();
    static_cast<QObject*>(library)->event(&drop);
    const qint64 dropNs = clock.nsecsElapsed();
    if (!runUntil([&] { return library->dataArray().size() == before + files && !benchsupport::importSheetShown(); }, 600)) return figures;
    figures.listedSeconds = double(clock.nsecsElapsed()) / 1e9;
    // Covers are written on the worker pool once each record is made.
    auto coversOnDisk = [&] {
        int written = 0;
        for (const auto& record : library->dataArray()) {
            if (!record->filePath().startsWith(folder)) continue;
            if (!record->coverPath().isEmpty() && QFile::exists(record->coverPath())) ++written;
        }
        return written >= expectedCovers;
    };
    if (!runUntil(coversOnDisk, 600)) return figures;
    figures.coversSeconds = double(clock.nsecsElapsed()) / 1e9;
    figures.longestStallMs = probe.longestMilliseconds();
    app.recording = false;
    figures.longestEventMs = double(std::max(dropNs, app.longestEventNs)) / 1e6;
    figures.longestEvent = dropNs >= app.longestEventNs ? QStringLiteral("the drop") : app.longestEvent;
    figures.ok = true;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vt-import-bench-XXXXXX"));
    benchsupport::pinProgramFolders(root.path());
    TimedApplication application(argc, argv);
    core::Folders::setOverrideRoot(root.path() + QStringLiteral("/home"));

    const QString longFolder = root.path() + QStringLiteral("/long");
    const QString mixedFolder = root.path() + QStringLiteral("/mixed");
    if (!makeLongClips(longFolder) || !makeMixedFiles(mixedFolder)) {
        std::fprintf(stderr, "library_import_bench: cannot make the import files\n");
        return 1;
    }

    QWidget window;
    window.resize(600, 700);
    auto* library = new ZQMediaLibraryView(&window);
    library->setGeometry(0, 0, 600, 700);
    window.show();
    runUntil([] { return false; }, 0.5);
    double idleStallMs = 0;
    {
        StallProbe probe;
        runUntil([] { return false; }, 3.0);
        idleStallMs = probe.longestMilliseconds();
    }

    const ImportFigures longClips = importFolder(application, library, longFolder, 20, 20);
    // Sounds without artwork have no cover.
    const ImportFigures mixed = importFolder(application, library, mixedFolder, 20, 16);
    if (!longClips.ok || !mixed.ok) {
        std::fprintf(stderr, "library_import_bench: an import did not end (%lld entries)\n",
                     static_cast<long long>(library->dataArray().size()));
        return 1;
    }
    std::printf("analysis_threads: %d\n", ZQSourceImportController::analysisPool().threadCount());
    std::printf("idle_main_thread_longest_stall_ms: %.1f\n", idleStallMs);
    std::printf("import_20_1080p_1min_listed_seconds: %.2f\n", longClips.listedSeconds);
    std::printf("import_20_1080p_1min_with_covers_seconds: %.2f\n", longClips.coversSeconds);
    std::printf("import_20_1080p_1min_main_thread_longest_stall_ms: %.1f\n", longClips.longestStallMs);
    std::printf("import_20_1080p_1min_main_thread_longest_event_ms: %.1f\n", longClips.longestEventMs);
    std::fprintf(stderr, "import_20_1080p_1min longest event: %s\n", qPrintable(longClips.longestEvent));
    std::printf("import_20_mixed_listed_seconds: %.2f\n", mixed.listedSeconds);
    std::printf("import_20_mixed_with_covers_seconds: %.2f\n", mixed.coversSeconds);
    std::printf("import_20_mixed_main_thread_longest_stall_ms: %.1f\n", mixed.longestStallMs);
    std::printf("import_20_mixed_main_thread_longest_event_ms: %.1f\n", mixed.longestEventMs);
    std::fprintf(stderr, "import_20_mixed longest event: %s\n", qPrintable(mixed.longestEvent));
    window.hide();
    ZQSourceImportController::waitForAnalyses();
    core::WorkerPool::global().waitUntilIdle();
    return 0;
}
