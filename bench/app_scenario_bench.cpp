// The application as a whole, in one process on the display it is given (run under xvfb-run): from the
// start-up path to the main window with its panels loaded; an import of 20 files dropped as a folder on
// the media library, until the sheet has ended; then the timeline of bench/EngineBenchTimeline.h exported
// at 1280x720 by the engine alone and through the application's progress window, with the main thread's
// longest stall (a 5 ms timer probe on the event loop) while the application exports. Prints `name: value`
// lines.
#include "bench/EngineBenchTimeline.h"
#include "bench/ProgramFolders.h"
#include "bench/ProgramImport.h"

#include "Veltrane/Export/ZQAssetExport.h"
#include "app/dialogs/ZQAVExportProgressWindow.h"
#include "app/library/media/ZQMediaLibraryView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQAVExportTools.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/ShellProgram.h"
#include "app/shell/ZQMainWindow.h"
#include "platform/core/Folders.h"
#include "platform/core/ResourceLocator.h"
#include "platform/core/UserDefaults.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace enginebench;

// 20 media files: 8 short clips, 8 pictures and 4 sounds.
bool makeImportFolder(const QString& folder) {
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

// The longest gap between the ticks of a 5 ms timer while it runs.
class StallProbe {
  public:
    StallProbe() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0 && now - last_ > longest_) {
                longest_ = now - last_;
                longestAt_ = now;
                if (onLongest_) onLongest_();
            }
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    double longestMilliseconds() const { return double(longest_) / 1e6; }
    // When the longest stall ended, in seconds from the probe's start.
    double longestAtSeconds() const { return double(longestAt_) / 1e9; }
    // Called when a new longest stall has ended (to note what ran around it).
    void setOnLongest(std::function<void()> onLongest) { onLongest_ = std::move(onLongest); }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 longest_ = 0;
    qint64 longestAt_ = 0;
    std::function<void()> onLongest_;
};

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vt-app-bench-XXXXXX"));
    benchsupport::pinProgramFolders(root.path());
    QApplication application(argc, argv);
    core::Folders::setOverrideRoot(root.path() + QStringLiteral("/home"));
    ShellHooks::current().checkSilent = [] {};
    ShellHooks::current().exit = [](int) {};
    AppSettings::setDefaultFrameRatio(0);

    // Launch: the start-up path until the main window shows its panels and the engine has started.
    QElapsedTimer launch;
    launch.start();
    ShellProgram program(QApplication::arguments());
    program.start(ShellProgram::Services::Keep);
    if (!runUntil([&] { return program.delegate().window() && program.delegate().window()->openGLStarted(); }, 60)) {
        std::fprintf(stderr, "app_scenario_bench: the main window did not come\n");
        return 1;
    }
    const double launchSeconds = double(launch.nsecsElapsed()) / 1e9;
    ZQMainWindow* window = program.delegate().window();

    // Import of 20 files.
    const QString folder = root.path() + QStringLiteral("/import");
    if (!makeImportFolder(folder)) {
        std::fprintf(stderr, "app_scenario_bench: cannot make the import files\n");
        return 1;
    }
    auto* library = window->findChild<ZQMediaLibraryView*>(QStringLiteral("mediaLibraryView"));
    QElapsedTimer import;
    import.start();
    benchsupport::dropFolder(library, folder);
    if (!runUntil([&] { return library->dataArray().size() == 20 && !benchsupport::importSheetShown(); }, 300)) {
        std::fprintf(stderr, "app_scenario_bench: the import did not end (%lld entries)\n",
                     static_cast<long long>(library->dataArray().size()));
        return 1;
    }
    const double importSeconds = double(import.nsecsElapsed()) / 1e9;

    // The same timeline exported by the engine alone, then through the application.
    Inputs inputs;
    if (!makeInputs(root.path(), QSize(1280, 720), 20, inputs)) {
        std::fprintf(stderr, "app_scenario_bench: cannot make the export inputs\n");
        return 1;
    }
    ZQAVBuilder& builder = ZQAVBuilder::sharedInstance();
    const double film = buildTimeline(builder, inputs, 20);
    bool finished = false;
    ZQAssetExport exporter;
    QElapsedTimer engine;
    engine.start();
    exporter.asyncExportWithOutputPath(root.path() + QStringLiteral("/engine.mp4"), QStringLiteral("1280x720"), {},
                                       [&](const core::Error&) { finished = true; });
    runUntil([&] { return finished; }, 3600);
    const double engineSeconds = double(engine.nsecsElapsed()) / 1e9;
    runFor(0.5);

    auto request = ZQAVExportTools::tools().parameter();
    request->setFileName(QStringLiteral("app"));
    request->setOutputPath(root.path());
    request->setFormat(QStringLiteral("mp4"));
    request->setSolution(QStringLiteral("1280x720"));
    QElapsedTimer app;
    app.start();
    StallProbe probe;
    QPointer<ZQAVExportProgressWindow> progress = ZQAVExportProgressWindow::present(window->contextView());
    int progressAtStall = -1;
    probe.setOnLongest([&] { progressAtStall = progress ? progress->progressView()->value() : -1; });
    runUntil([&] { return !progress || progress->successView()->isVisible(); }, 3600);
    const double appSeconds = double(app.nsecsElapsed()) / 1e9;
    const double stall = probe.longestMilliseconds();
    const bool appOk = progress && progress->successView()->isVisible();

    std::printf("launch_to_main_window_seconds: %.2f\n", launchSeconds);
    std::printf("import_20_files_seconds: %.2f\n", importSeconds);
    std::printf("export_film_seconds: %.2f\n", film);
    std::printf("export_engine_seconds: %.2f\n", engineSeconds);
    std::printf("export_app_seconds: %.2f\n", appSeconds);
    std::printf("export_app_succeeded: %d\n", appOk ? 1 : 0);
    std::printf("export_app_to_engine_ratio: %.2f\n", appSeconds / engineSeconds);
    std::printf("export_main_thread_longest_stall_ms: %.1f\n", stall);
    std::printf("export_main_thread_longest_stall_at_seconds: %.2f\n", probe.longestAtSeconds());
    std::printf("export_main_thread_longest_stall_at_progress: %d\n", progressAtStall);

    for (QWidget* top : QApplication::topLevelWidgets()) top->hide();
    builder.clear();
    builder.player()->stop();
    runFor(0.1);
    program.delegate().applicationWillTerminate();  // stops the effects engine
    return 0;
}
