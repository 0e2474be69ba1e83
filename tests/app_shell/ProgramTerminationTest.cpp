// The real program ended by a signal, as a desktop's log-out or `kill` ends it, on an X display and
// driven with the X keyboard and pointer. A titled project whose folder can no longer be written is kept
// in the auto-save file when SIGTERM comes, and the next launch offers it and recovers every clip. An
// export under way when SIGTERM or SIGHUP comes stops, and its folder holds neither the hidden partial
// file nor an output afterwards; so too when the export's worker is stuck past the end's limit in a
// write to a slow mount (a preloaded library holds it): the program then ends at once, normally. Cancel
// and Yes clicked in the progress window while that worker is held close the window at once, the main
// window answers, and the held worker's file goes when it stops or at the end.
#include "tests/app_shell/ProgramWindows.h"
#include "tests/app_shell/ScreenReading.h"
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/project/AppSettings.h"
#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackModel.h"
#include "app/project/ZQTrackType.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <csignal>

// A namespace of its own: the suite's sources are compiled together.
namespace programtermination {

using shelltest::Program;
using shelltest::ShellFixture;

// Runs xdotool; answers its standard output.
QByteArray xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000)) {
        ADD_FAILURE() << "xdotool did not run";
        return {};
    }
    EXPECT_EQ(tool.exitCode(), 0) << arguments.join(' ').toStdString() << ": "
                                  << tool.readAllStandardError().toStdString();
    return tool.readAllStandardOutput();
}

using programwindows::visibleWindowsOf;
using programwindows::waitForWindowOfSize;
using programwindows::XWindow;

// Waits until the process shows a window; answers its windows, largest first.
QList<XWindow> waitForWindows(QProcess& process) {
    QList<XWindow> windows;
    testsupport::waitUntil(
        [&] {
            windows = visibleWindowsOf(process.processId());
            return !windows.isEmpty() || process.state() != QProcess::Running;
        },
        30000);
    return windows;
}

// Waits until the process shows a window other than `other` inside `area` (a menu over the main window);
// answers its id (empty when none came).
QString waitForWindowWithin(QProcess& process, const QRect& area, const QString& other) {
    QString found;
    testsupport::waitUntil(
        [&] {
            for (const XWindow& window : visibleWindowsOf(process.processId()))
                if (window.id != other && area.contains(window.frame)) found = window.id;
            return !found.isEmpty() || process.state() != QProcess::Running;
        },
        30000);
    return found;
}

// Whether the X keyboard focus comes to `window`.
bool waitForFocus(const XWindow& window) {
    return testsupport::waitUntil(
        [&] { return xdotool({"getwindowfocus"}).trimmed() == window.id.toLatin1(); }, 30000);
}

// The hidden partial files of exports under `root`, and the movies there.
QStringList exportFilesUnder(const QString& root) {
    QStringList found;
    QDirIterator files(root, {"*.mp4", "*.mov", "*.m4a"}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (!file.startsWith(testsupport::fixturesDir())) found << file;
    }
    return found;
}

class ProgramTerminationTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these cases need an X display";
    }
    void TearDown() override {
        if (running.state() == QProcess::Running) {
            running.kill();
            running.waitForFinished(10000);
        }
        ShellFixture::TearDown();
    }

    // A run of the program in the case's folders whose main window comes first ("KFrameRatio" 0).
    Program program() const {
        Program run(path(QStringLiteral("run")));
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(AppSettings::kKeyFrameRatio, 0);
        return run;
    }
    QString settingsFile() const { return path(QStringLiteral("run/config/Morvella/Morvella.conf")); }
    QString marker() const {
        return QSettings(settingsFile(), QSettings::IniFormat)
            .value(AppSettings::kKeyDefoultSaveFilePath)
            .toString();
    }
    // Writes a project of these tracks at `file`.
    static void writeProject(const QString& file, const ZQTrackManager::TrackList& tracks) {
        QDir().mkpath(QFileInfo(file).path());
        const auto archive = ZQProjectFile::encode(ZQAVBuilder::sharedInstance().preViewRatio(), tracks);
        ASSERT_TRUE(archive.ok());
        ASSERT_TRUE(ZQProjectFile::Writer().write(file, archive.data).isNull());
    }
    static ZQTrackManager::TrackPtr track(uint32_t type, int index,
                                          const QList<std::shared_ptr<ZQAVBaseItem>>& items) {
        auto made = ZQTrackModel::create(type, index);
        made->setTrackItems(items);
        return made;
    }
    // Ends the run with `signal`; true when it ended by itself, normally, with code 0.
    bool endWith(int signal) {
        ::kill(running.processId(), signal);
        return ended();
    }
    // Waits for the run's end; true when it ended by itself, normally, with code 0.
    bool ended() {
        if (!running.waitForFinished(60000)) {
            ADD_FAILURE() << "the program did not end";
            return false;
        }
        log += QString::fromUtf8(running.readAllStandardError());
        return running.exitStatus() == QProcess::NormalExit && running.exitCode() == 0;
    }

    QString writeFilm();
    // Clicks File in the main window's menu bar; answers the menu's window once it shows (empty if none).
    QString openFileMenu(const XWindow& main);
    // The program's environment in which the fixture "clip_av.mp4" lies on a mount that stops answering
    // while `flag` exists (libvt_slow_mount.so).
    static QProcessEnvironment clipOnSlowMount(const QString& flag);
    // Stops the mount and waits until the export's worker is held in a read of the clip.
    void stopMount(const QString& flag);
    // `added`: more of the program's environment.
    QString startExport(const QString& file, const QProcessEnvironment& added = {});

    QProcess running;
    QString log;
};

int clipsIn(const ZQTrackManager::TrackList& tracks) {
    int clips = 0;
    for (const auto& track : tracks) clips += int(track->trackItems().size());
    return clips;
}

TEST_F(ProgramTerminationTest, ASigtermThatCannotWriteTheProjectKeepsItForTheNextLaunchsRecovery) {
    // A titled project of 32 clips, open in the program.
    QList<std::shared_ptr<ZQAVBaseItem>> clips;
    for (int i = 0; i < 32; ++i)
        clips << ZQAVTextLayerItem::create(QStringLiteral("Clip %1").arg(i), 40,
                                           media::Time::makeWithSeconds(i));
    const QString folder = path(QStringLiteral("Work"));
    const QString file = folder + QStringLiteral("/Film.ve");
    ASSERT_NO_FATAL_FAILURE(writeProject(file, {track(ZQTrackTypeText, 0, clips)}));
    Program run = program();
    run.start(running, {file});
    ASSERT_TRUE(Program::waitForLog(running, log, "project opened: " + file)) << log.toStdString();

    // Its folder goes, and a plain file takes the folder's name: the project can no longer be written
    // there, even by root. The clips now live in the program alone.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(endWith(SIGTERM)) << log.toStdString();
    EXPECT_TRUE(log.contains("could not be saved")) << log.toStdString();
    const QString autoSaved = marker();
    ASSERT_FALSE(autoSaved.isEmpty()) << "the recovery marker names the kept work\n" << log.toStdString();
    EXPECT_EQ(QFileInfo(autoSaved).fileName(), ZQTrackManager::kAutoSaveFileName);
    const ZQProjectFile::Contents kept = ZQProjectFile::read(autoSaved);
    ASSERT_TRUE(kept.ok()) << kept.error.message.toStdString();
    EXPECT_EQ(clipsIn(kept.tracks), 32);

    // The next launch offers it; Return on the offer recovers it with every clip.
    log.clear();
    run.start(running, {});
    const XWindow offer = waitForWindowOfSize(running, QSize(580, 180));
    ASSERT_FALSE(offer.id.isEmpty()) << "the recovery offer shows";
    ASSERT_TRUE(waitForFocus(offer)) << "the offer has the keyboard";
    xdotool({"key", "Return"});
    EXPECT_TRUE(Program::waitForLog(running, log, "project recovered from " + autoSaved + ": 32 clip(s)"))
        << log.toStdString();
}

QString ProgramTerminationTest::openFileMenu(const XWindow& main) {
    const QPoint fileMenu = main.frame.topLeft() + QPoint(20, 44);
    xdotool({"mousemove", QString::number(fileMenu.x()), QString::number(fileMenu.y()), "click", "1"});
    return waitForWindowWithin(running, main.frame, main.id);
}

// Starts the program on `file` and its export as a user does: File, then Export, then Export as video,
// with the keyboard once the File menu is open; then Return on the export dialog, whose default button
// exports. Answers the export's partial file once data has gone into it.
QString ProgramTerminationTest::startExport(const QString& file, const QProcessEnvironment& added) {
    const QRegularExpression partialName(QStringLiteral("^\\..*\\.export-[A-Za-z0-9]{6}\\.mp4$"));
    const QStringList before = exportFilesUnder(root());
    log.clear();
    Program run = program();
    run.added = added;
    run.start(running, {file});
    EXPECT_TRUE(Program::waitForLog(running, log, "project opened: " + file)) << log.toStdString();
    const QList<XWindow> windows = waitForWindows(running);
    if (windows.isEmpty()) return {};
    const XWindow main = windows.first();
    EXPECT_TRUE(waitForFocus(main));
    EXPECT_FALSE(openFileMenu(main).isEmpty()) << "the File menu opened";
    for (int i = 0; i < 7; ++i) xdotool({"key", "Down"});  // New, Open, Recent, Save, Save as, Import, Export
    xdotool({"key", "Right"});
    xdotool({"key", "Return"});
    const XWindow dialog = waitForWindowOfSize(running, QSize(580, 440));
    EXPECT_FALSE(dialog.id.isEmpty()) << "the export dialog shows";
    EXPECT_TRUE(waitForFocus(dialog)) << "the export dialog has the keyboard";
    xdotool({"key", "Return"});

    QString partial;
    testsupport::waitUntil(
        [&] {
            for (const QString& found : exportFilesUnder(root()))
                if (!before.contains(found) && partialName.match(QFileInfo(found).fileName()).hasMatch() &&
                    QFileInfo(found).size() > 0)
                    partial = found;
            return !partial.isEmpty() || running.state() != QProcess::Running;
        },
        60000);
    EXPECT_FALSE(partial.isEmpty()) << "the export writes its partial file\n" << log.toStdString();
    return partial;
}

// Writes a project of a film of a minute, 30 times the fixture "clip_av.mp4": long enough that its export
// is still being written when a signal comes. Answers its path.
QString ProgramTerminationTest::writeFilm() {
    QList<std::shared_ptr<ZQAVBaseItem>> clips;
    for (int i = 0; i < 30; ++i)
        clips << ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")),
                                       media::Time::makeWithSeconds(2.0 * i));
    const QString file = path(QStringLiteral("Film.ve"));
    writeProject(file, {track(ZQTrackTypeVideo, 0, clips)});
    return file;
}

QProcessEnvironment ProgramTerminationTest::clipOnSlowMount(const QString& flag) {
    QProcessEnvironment slowMount;
    slowMount.insert("LD_PRELOAD", testsupport::buildDir() + "/lib/libvt_slow_mount.so");
    slowMount.insert("VT_SLOW_MOUNT_FILES", testsupport::fixture("clip_av.mp4"));
    slowMount.insert("VT_SLOW_MOUNT_FLAG", flag);
    return slowMount;
}

void ProgramTerminationTest::stopMount(const QString& flag) {
    {
        QFile stopped(flag);
        ASSERT_TRUE(stopped.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(flag + ".held"); }, 60000))
        << "the export is held in a read\n"
        << log.toStdString();
}

TEST_F(ProgramTerminationTest, AnExportEndedBySignalLeavesNoFileAndTheNextExportClearsWhatAKilledOneLeft) {
    QString file;
    ASSERT_NO_FATAL_FAILURE(file = writeFilm());

    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        ASSERT_FALSE(startExport(file).isEmpty());
        EXPECT_TRUE(endWith(signal)) << "exit status " << running.exitStatus() << ", code "
                                     << running.exitCode() << "\n"
                                     << log.toStdString();
        const QStringList left = exportFilesUnder(root());
        EXPECT_TRUE(left.isEmpty()) << "no partial file, no output: " << left.join(' ').toStdString();
    }

    // Killed, a run can remove nothing: its partial file stays until the next export into that folder,
    // which removes it (its writer is gone) before it writes its own.
    const QString leftover = startExport(file);
    ASSERT_FALSE(leftover.isEmpty());
    running.kill();
    ASSERT_TRUE(running.waitForFinished(30000));
    ASSERT_EQ(exportFilesUnder(root()), QStringList{leftover});
    const QString partial = startExport(file);
    ASSERT_FALSE(partial.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "the killed run's partial file was removed";
    EXPECT_EQ(QFileInfo(partial).absolutePath(), QFileInfo(leftover).absolutePath()) << "in the same folder";
    EXPECT_TRUE(endWith(SIGTERM)) << log.toStdString();
    const QStringList left = exportFilesUnder(root());
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

TEST_F(ProgramTerminationTest, AnExportStuckPastTheEndsLimitEndsTheProgramCleanlyAndLeavesNoFile) {
    QString file;
    ASSERT_NO_FATAL_FAILURE(file = writeFilm());
    // The film's clip lies on a mount that stops answering once the flag file is there: the export's next
    // read of it waits, and its worker with it, past the end's limit. The mount answers again only as the
    // process runs its exit handlers, where a worker that goes on finds the objects it uses destroyed.
    const QString flag = path(QStringLiteral("mount-stopped"));
    ASSERT_FALSE(startExport(file, clipOnSlowMount(flag)).isEmpty());
    ASSERT_NO_FATAL_FAILURE(stopMount(flag));

    EXPECT_TRUE(endWith(SIGTERM)) << "exit status " << running.exitStatus() << ", code " << running.exitCode()
                                  << "\n"
                                  << log.toStdString();
    EXPECT_TRUE(log.contains("did not stop within 5000 ms")) << log.toStdString();
    const QStringList left = exportFilesUnder(root());
    EXPECT_TRUE(left.isEmpty()) << "no partial file, no output: " << left.join(' ').toStdString();

    // Ended without its teardown, the run leaves nothing that keeps the next one from starting.
    QFile::remove(flag);
    log.clear();
    program().start(running, {file});
    EXPECT_TRUE(Program::waitForLog(running, log, "project opened: " + file)) << log.toStdString();
    EXPECT_TRUE(endWith(SIGTERM)) << log.toStdString();
}

// The export progress window as a user sees it: 540 x 270, a title bar of 36 over its body. Cancel lies at
// the bottom right of the body; the question it brings covers the whole body, the row of the finish action
// included (blank on the question), and has Yes right of the centre. In the window's own coordinates.
const QPoint kCancelButton(460, 230);
const QPoint kYesButton(328, 230);
const QRect kFinishActionRow(30, 140, 480, 22);

// Whether every pixel of `image` is white, as the question's panel is.
bool allWhite(const QImage& image) {
    if (image.isNull()) return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) < 250 || qGreen(pixel) < 250 || qBlue(pixel) < 250) return false;
        }
    return true;
}

void clickAt(const QPoint& at) {
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// Cancel, then Yes, clicked in the progress window while the export's worker is held in a read of its clip:
// the window closes at once and the main window answers the next click, while the worker is still held.
// When the mount answers again, the worker stops and its partial file goes while the program runs on; when
// it does not, SIGTERM ends the program through the end's limit. Either way the program ends normally on
// SIGTERM and leaves no partial file.
TEST_F(ProgramTerminationTest, CancelOfAnExportHeldInAReadAnswersAtOnceAndItsFileGoesWhenTheWorkerStops) {
    QString file;
    ASSERT_NO_FATAL_FAILURE(file = writeFilm());
    const struct Case {
        const char* name;
        bool mountAnswersAgain;
    } cases[] = {{"the mount answers again before the end", true}, {"the mount stays stopped", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString flag = path(QStringLiteral("mount-stopped-%1").arg(int(c.mountAnswersAgain)));
        const QString partial = startExport(file, clipOnSlowMount(flag));
        ASSERT_FALSE(partial.isEmpty());
        const XWindow progress = waitForWindowOfSize(running, QSize(540, 270));
        ASSERT_FALSE(progress.id.isEmpty()) << "the progress window shows";
        ASSERT_NO_FATAL_FAILURE(stopMount(flag));

        clickAt(progress.frame.topLeft() + kCancelButton);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return allWhite(
                    screenreading::screenAt(kFinishActionRow.translated(progress.frame.topLeft())));
            },
            30000))
            << "the question shows";
        clickAt(progress.frame.topLeft() + kYesButton);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                const QList<XWindow> windows = visibleWindowsOf(running.processId());
                return std::none_of(windows.begin(), windows.end(),
                                    [&](const XWindow& window) { return window.id == progress.id; });
            },
            30000))
            << "Yes closes the window without waiting for the held read\n"
            << log.toStdString();

        // The main window answers a click: its File menu opens, and Escape closes it.
        const QList<XWindow> windows = visibleWindowsOf(running.processId());
        ASSERT_FALSE(windows.isEmpty());
        const QString menu = openFileMenu(windows.first());
        ASSERT_FALSE(menu.isEmpty()) << "the File menu opens";
        xdotool({"key", "Escape"});
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                const QList<XWindow> shown = visibleWindowsOf(running.processId());
                return std::none_of(shown.begin(), shown.end(),
                                    [&](const XWindow& window) { return window.id == menu; });
            },
            30000))
            << "the File menu closes";

        if (c.mountAnswersAgain) {
            ASSERT_TRUE(QFile::remove(flag));
            EXPECT_TRUE(testsupport::waitUntil(
                [&] { return !QFileInfo::exists(partial) || running.state() != QProcess::Running; }, 60000));
            EXPECT_EQ(running.state(), QProcess::Running);
            EXPECT_FALSE(QFileInfo::exists(partial)) << "the stopped worker's partial file goes";
        }
        EXPECT_TRUE(endWith(SIGTERM))
            << "exit status " << running.exitStatus() << ", code " << running.exitCode() << "\n"
            << log.toStdString();
        EXPECT_EQ(log.contains("did not stop within 5000 ms"), !c.mountAnswersAgain) << log.toStdString();
        const QStringList left = exportFilesUnder(root());
        EXPECT_TRUE(left.isEmpty()) << "no partial file, no output: " << left.join(' ').toStdString();
        QFile::remove(flag);
    }
}

}  // namespace programtermination
