// The real program after a run that ended without a chance to save (killed while an untitled project was
// auto-saved): its auto-save file and the marker naming it are what that run left. The next start opens
// another project with "Open project…" in the start window, as a user does after a crash: the killed run's
// work is offered as soon as the main window shows (the project chosen waits for the answer), and a quit
// with the offer unanswered leaves it for the start after, which offers it again after the aspect choice
// and recovers every clip. Driven with the X pointer and keyboard on the test display.
#include "tests/app_shell/ProgramWindows.h"
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/project/AppSettings.h"
#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackModel.h"
#include "app/project/ZQTrackType.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>

#include <csignal>

// A namespace of its own: the suite's sources are compiled together.
namespace programrecovery {

using shelltest::Program;
using shelltest::ShellFixture;

// xdotool on the test display; its standard output.
QByteArray xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000)) {
        ADD_FAILURE() << "xdotool did not run";
        return {};
    }
    return tool.readAllStandardOutput().trimmed();
}

using programwindows::XWindow;

class ProgramRecoveryTest : public ShellFixture {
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
    QString settingsFile() const { return path(QStringLiteral("run/config/Morvella/Morvella.conf")); }
    QString storedMarker() const {
        return QSettings(settingsFile(), QSettings::IniFormat)
            .value(AppSettings::kKeyDefoultSaveFilePath)
            .toString();
    }
    // Waits until the run shows a window of `size`; answers it (an empty id when none came).
    XWindow waitForWindowOfSize(const QSize& size) {
        return programwindows::waitForWindowOfSize(running, size);
    }
    bool waitForKeyboard(const XWindow& window) {
        return testsupport::waitUntil([&] { return xdotool({"getwindowfocus"}) == window.id.toLatin1(); },
                                      30000);
    }
    static void clickAt(QPoint at) {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    // Starts the program; waits for its start window and answers it.
    XWindow startAtTheStartWindow(Program& run) {
        log.clear();
        run.start(running, {});
        const XWindow start = waitForWindowOfSize(kStartWindowSize);
        EXPECT_FALSE(start.id.isEmpty()) << "the start window shows";
        EXPECT_TRUE(waitForKeyboard(start));
        return start;
    }
    bool waitForLog(const QString& text) { return Program::waitForLog(running, log, text); }
    // Starts the program and chooses `project` with "Open project…" in its start window: its path typed
    // into the chooser, then Return.
    void openFromTheStartWindow(Program& run, const QString& project) {
        const XWindow start = startAtTheStartWindow(run);
        ASSERT_FALSE(start.id.isEmpty());
        clickAt(start.frame.topLeft() + kOpenProjectButton);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            const QByteArray focus = xdotool({"getwindowfocus"});
            return !focus.isEmpty() && focus != start.id.toLatin1();
        })) << "the chooser has the keyboard";
        xdotool({"type", "--delay", "20", project});
        xdotool({"key", "Return"});
    }
    // What a run killed while its untitled project of five clips was auto-saved leaves: the auto-save file
    // and the marker naming it, in `run`'s folders; answers the file (empty when it could not be made).
    QString leaveKilledRunsWork(const Program& run) {
        const QString autoSaved =
            run.dataHome + QStringLiteral("/Morvella/File/") + ZQTrackManager::kAutoSaveFileName;
        QList<std::shared_ptr<ZQAVBaseItem>> clips;
        for (int i = 0; i < 5; ++i)
            clips << ZQAVTextLayerItem::create(QStringLiteral("Clip %1").arg(i), 40,
                                               media::Time::makeWithSeconds(i));
        auto texts = ZQTrackModel::create(ZQTrackTypeText, 0);
        texts->setTrackItems(clips);
        const auto archive = ZQProjectFile::encode(ZQAVBuilder::sharedInstance().preViewRatio(), {texts});
        if (!archive.ok() || !QDir().mkpath(QFileInfo(autoSaved).path()) ||
            !ZQProjectFile::Writer().write(autoSaved, archive.data).isNull())
            return {};
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(AppSettings::kKeyDefoultSaveFilePath, autoSaved);
        settings.setValue(QStringLiteral("userdefaultAppLanguage"), QStringLiteral("en"));
        return autoSaved;
    }

    // The start window and, in its own area, the 16:9 button's centre and "Open project…"'s.
    static constexpr QSize kStartWindowSize{800, 500};
    static constexpr QPoint kRatio169Button{90 + 90, 200 + 60};
    static constexpr QPoint kOpenProjectButton{400, 500 - 90 + 18};

    QProcess running;
    QString log;
};

TEST_F(ProgramRecoveryTest, OpeningAProjectAfterACrashOffersTheCrashedRunsWorkAndAQuitKeepsItOnOffer) {
    Program run(path(QStringLiteral("run")));
    const QString autoSaved = leaveKilledRunsWork(run);
    ASSERT_FALSE(autoSaved.isEmpty());
    const QString other = writeProject(QStringLiteral("other.ve"));
    const QByteArray crashed = [&] {
        QFile in(autoSaved);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();

    // The next start: "Open project…", the project's path typed into the chooser, Return.
    {
        ASSERT_NO_FATAL_FAILURE(openFromTheStartWindow(run, other));
        const XWindow offer = waitForWindowOfSize(QSize(580, 180));
        ASSERT_FALSE(offer.id.isEmpty()) << "the crashed run's work is offered\n" << log.toStdString();
        EXPECT_TRUE(waitForKeyboard(offer)) << "the offer has the keyboard";
        EXPECT_FALSE(log.contains("project opened")) << "the project chosen waits for the answer";
        // A quit while the offer waits (the desktop's log-out): the program ends normally.
        ::kill(running.processId(), SIGTERM);
        ASSERT_TRUE(running.waitForFinished(30000));
        log += QString::fromUtf8(running.readAllStandardError());
        EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(running.exitCode(), 0) << log.toStdString();
        EXPECT_EQ(storedMarker(), autoSaved) << "the unanswered offer stays for the next start";
        QFile in(autoSaved);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), crashed) << "nothing was written over the crashed run's work";
    }

    // The start after: 16:9, then the offer again; Return recovers every clip.
    const XWindow start = startAtTheStartWindow(run);
    ASSERT_FALSE(start.id.isEmpty());
    clickAt(start.frame.topLeft() + kRatio169Button);
    const XWindow offer = waitForWindowOfSize(QSize(580, 180));
    ASSERT_FALSE(offer.id.isEmpty()) << "offered again\n" << log.toStdString();
    ASSERT_TRUE(waitForKeyboard(offer));
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitForLog("project recovered from " + autoSaved + ": 5 clip(s)")) << log.toStdString();
}

// A project chosen after the crash that turns out damaged: the offer comes first and takes the answer
// (Escape declines it); the project's error comes after it, with the keyboard.
TEST_F(ProgramRecoveryTest, ADamagedProjectChosenAfterACrashLeavesTheOfferAnswerable) {
    Program run(path(QStringLiteral("run")));
    ASSERT_FALSE(leaveKilledRunsWork(run).isEmpty());
    const QString damaged = writeFile(path(QStringLiteral("Damaged.ve")), "bplist00 this is no project");
    ASSERT_NO_FATAL_FAILURE(openFromTheStartWindow(run, damaged));
    const XWindow offer = waitForWindowOfSize(QSize(580, 180));
    ASSERT_FALSE(offer.id.isEmpty()) << "the crashed run's work is offered\n" << log.toStdString();
    ASSERT_TRUE(waitForKeyboard(offer)) << "the offer has the keyboard";
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitForLog("open project " + damaged)) << log.toStdString();
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            const QByteArray focus = xdotool({"getwindowfocus"});
            if (focus.isEmpty() || focus == offer.id.toLatin1()) return false;
            QProcess name;
            name.start(QStringLiteral("xdotool"), {"getwindowname", QString::fromLatin1(focus)});
            return name.waitForFinished(10000) && name.readAllStandardOutput().trimmed() == "File";
        },
        30000))
        << "the error has the keyboard";
    EXPECT_TRUE(storedMarker().isEmpty()) << "declined";
}

}  // namespace programrecovery
