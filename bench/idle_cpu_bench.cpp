// The program at rest: its CPU use (user and system time of every thread, in percent of one core) over 3 s
// of an idle event loop, in the states a library grid leaves it in: just launched with the pointer off the
// window; the X pointer resting on a text template and on a media item; the pointer jumped from an item
// onto the preview (no move over the grid between); and after an import of 4 files dropped on the media
// library with the pointer elsewhere. The program is the one Morvella's entry starts (single instance,
// the desktop's services), in this process and folders of its own; the pointer is the display's own,
// moved with xdotool. Run under xvfb-run -a -s "-screen 0 1280x1024x24". Prints `name: value` lines.
#include "app/controls/ZQSideBar.h"
#include "app/controls/ZQSideBarButtonCell.h"
#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItemBase.h"
#include "app/library/media/ZQMediaLibraryView.h"
#include "app/project/AppSettings.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/ShellProgram.h"
#include "app/shell/ZQMainWindow.h"
#include "bench/BenchSupport.h"
#include "bench/ProgramFolders.h"
#include "bench/ProgramImport.h"
#include "platform/core/Folders.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace {

// Two short clips, a picture and a sound.
bool makeImportFolder(const QString& folder) {
    QDir().mkpath(folder);
    for (int i = 0; i < 2; ++i) {
        if (!benchsupport::ffmpeg({"-f", "lavfi", "-i",
                                   QStringLiteral("testsrc2=size=320x180:rate=30:duration=1"), "-c:v",
                                   "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                                   folder + QStringLiteral("/clip%1.mp4").arg(i)}))
            return false;
    }
    return benchsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=1", "-frames:v", "1",
                                 folder + "/picture.png"}) &&
           benchsupport::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a", "libmp3lame",
                                 folder + "/sound.mp3"});
}

bool runUntil(const std::function<bool()>& done, double limitSeconds) {
    QDeadlineTimer deadline(qint64(limitSeconds * 1000));
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!done()) QThread::msleep(2);
    }
    return done();
}

// The event loop left alone, as the program's own loop runs at rest.
void idleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Percent of one core this process used over 3 s of rest, once 1 s has passed after the last step.
double idleCpuPercent() {
    idleFor(1000);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    idleFor(3000);
    getrusage(RUSAGE_SELF, &after);
    return (benchsupport::cpuSeconds(after) - benchsupport::cpuSeconds(before)) / 3.0 * 100.0;
}

// The display's pointer moved (and clicked) by the window system, as a hand does.
bool xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
bool pointerTo(QPoint at, bool click = false) {
    QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
    if (click) arguments << QStringLiteral("click") << QStringLiteral("1");
    return xdotool(arguments);
}

int fail(const char* what) {
    std::fprintf(stderr, "idle_cpu_bench: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vt-idle-bench-XXXXXX"));
    benchsupport::pinProgramFolders(root.path());
    QApplication application(argc, argv);
    core::Folders::setOverrideRoot(root.path() + QStringLiteral("/home"));
    ShellHooks::current().checkSilent = [] {};
    ShellHooks::current().exit = [](int) {};
    AppSettings::setDefaultFrameRatio(0);  // straight to the main window
    const QString folder = root.path() + QStringLiteral("/import");
    if (!makeImportFolder(folder)) return fail("cannot make the import files");

    ShellProgram program(QApplication::arguments());
    if (program.handOver()) return fail("another instance holds this run's folders");
    program.start(ShellProgram::Services::Desktop);
    if (!runUntil([&] { return program.delegate().window() && program.delegate().window()->isVisible(); },
                  60))
        return fail("the main window did not come");
    ZQMainWindow* window = program.delegate().window();
    const QRect screen = window->screen()->geometry();
    const QPoint offTheWindow = screen.bottomRight() - QPoint(2, 2);
    if (window->frameGeometry().contains(offTheWindow) || !screen.contains(window->frameGeometry()))
        return fail("the main window does not fit the screen with room beside it (use a 1280x1024 screen)");
    QWidget* preview = window->findChild<QWidget*>(QStringLiteral("preView"));
    auto* library = window->findChild<ZQMediaLibraryView*>(QStringLiteral("mediaLibraryView"));
    if (!preview || !library) return fail("the main window has no preview or media library");
    const QPoint onPreview = preview->mapToGlobal(preview->rect().center());
    // A point on an item's picture.
    auto onPicture = [](JXGridViewItemBase* item) {
        return item->mapToGlobal(QPoint(item->width() / 3, item->height() * 3 / 8));
    };

    if (!pointerTo(offTheWindow)) return fail("xdotool cannot move the pointer");
    const double atRest = idleCpuPercent();

    // A text template under the pointer, then the pointer gone from it without a move over the grid.
    ZQSideBarButtonCell* textTab = window->sideBar()->buttonAtRow(1);
    pointerTo(textTab->mapToGlobal(textTab->rect().center()), true);
    auto* textPanel = window->findChild<QWidget*>(QStringLiteral("textLibraryView"));
    auto* textGrid = textPanel ? textPanel->findChild<JXGridView*>() : nullptr;
    if (!textGrid || !runUntil([&] { return textPanel->isVisible() && textGrid->shownItem(0); }, 10))
        return fail("the text library did not show");
    JXGridViewItemBase* template0 = textGrid->shownItem(0);
    pointerTo(onPicture(template0));
    if (!runUntil([&] { return template0->hovered(); }, 5))
        return fail("the pointer did not hover the template");
    const double hover = idleCpuPercent();
    pointerTo(onPreview);
    const double afterJump = idleCpuPercent();

    // An import made while the pointer rests on the preview.
    ZQSideBarButtonCell* mediaTab = window->sideBar()->buttonAtRow(0);
    pointerTo(mediaTab->mapToGlobal(mediaTab->rect().center()), true);
    pointerTo(onPreview);
    if (!runUntil([&] { return library->isVisible(); }, 10)) return fail("the media library did not show");
    benchsupport::dropFolder(library, folder);
    if (!runUntil([&] { return library->dataArray().size() == 4 && !benchsupport::importSheetShown(); }, 120))
        return fail("the import did not end");
    auto* mediaGrid = library->findChild<JXGridView*>();
    if (!mediaGrid || !runUntil([&] { return mediaGrid->selection().selectedIndexes().size() == 4; }, 10))
        return fail("the import did not select its entries");
    const double afterImport = idleCpuPercent();

    JXGridViewItemBase* media0 = mediaGrid->shownItem(0);
    if (!media0) return fail("the media library shows no item");
    pointerTo(onPicture(media0));
    if (!runUntil([&] { return media0->hovered(); }, 5))
        return fail("the pointer did not hover the media item");
    const double hoverMedia = idleCpuPercent();
    pointerTo(offTheWindow);

    std::printf("idle_cpu_percent_at_rest: %.1f\n", atRest);
    std::printf("idle_cpu_percent_hover: %.1f\n", hover);
    std::printf("idle_cpu_percent_after_jump: %.1f\n", afterJump);
    std::printf("idle_cpu_percent_after_import: %.1f\n", afterImport);
    std::printf("idle_cpu_percent_hover_media: %.1f\n", hoverMedia);

    for (QWidget* top : QApplication::topLevelWidgets()) top->hide();
    runUntil([] { return false; }, 0.1);
    program.delegate().applicationWillTerminate();
    return 0;
}
