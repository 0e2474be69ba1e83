// The installed Morvella, as a desktop runs it: installed into a temporary prefix (found by its install
// RPATH alone), started on an X display of its own in folders of its own, driven from outside with
// xdotool and pictured with xwd. A launch with a project shows it; a second launch hands its project over
// and exits; the close button (placed from the window's geometry and the title bar's own layout) ends the
// program; SIGTERM ends it through the quit decision; the project and the settings on disk read back; the
// error output holds no warning of the program's own.
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/project/ZQTrackManager.h"

#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindow.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include <sys/stat.h>
#include <csignal>

namespace {

using shelltest::ShellFixture;

// Runs a tool to its end; answers its standard output (empty and a failure recorded when it failed).
QByteArray run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
               int timeoutMs = 30000) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        process.kill();
        process.waitForFinished(3000);
        return {};
    }
    return process.readAllStandardOutput();
}

// An X display of its own for the life of the object (xvfb-run -a holding a sleeping shell). The server
// keeps running between clients: a server that resets when its last client leaves refuses the next
// program that connects meanwhile.
class XvfbDisplay {
  public:
    XvfbDisplay() {
        holder_.start(QStringLiteral(VT_XVFB_RUN_TOOL),
                      {"-a", "-s", "-screen 0 1280x1024x24 -noreset", "/bin/sh", "-c",
                       "echo \"$DISPLAY $$ $XAUTHORITY\"; exec sleep 600"});
        if (!holder_.waitForStarted(10000)) return;
        QElapsedTimer timer;
        timer.start();
        QByteArray line;
        while (timer.elapsed() < 30000 && !line.contains('\n')) {
            holder_.waitForReadyRead(200);
            line += holder_.readAllStandardOutput();
        }
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 3) {
            name_ = QString::fromLatin1(parts[0]);
            sleeper_ = parts[1].toLongLong();
            authority_ = QString::fromLocal8Bit(parts[2]);
        }
    }
    ~XvfbDisplay() {
        if (sleeper_ > 0) ::kill(pid_t(sleeper_), SIGTERM);  // xvfb-run then stops its server
        if (!holder_.waitForFinished(10000)) {
            holder_.kill();
            holder_.waitForFinished(3000);
        }
    }
    QString name() const { return name_; }
    // The server's cookie file, which every client of the display needs.
    QString authority() const { return authority_; }

  private:
    QProcess holder_;
    QString name_;
    QString authority_;
    qint64 sleeper_ = 0;
};

class InstalledProgramTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        first = writeProject(QStringLiteral("First.ve"));
        second = writeProject(QStringLiteral("Second.ve"));
        prefix = path(QStringLiteral("prefix"));
        home = path(QStringLiteral("home"));
        for (const char* folder : {"config", "data", "cache", "runtime", "Documents"})
            QDir().mkpath(home + "/" + folder);
        ::chmod(QFile::encodeName(home + "/runtime").constData(), S_IRWXU);
    }

    // The program's environment: the display, folders of its own, no hint to the build tree.
    QProcessEnvironment environment(const XvfbDisplay& display) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"VT_RESOURCE_DIR", "VT_FIXTURES_DIR", "LD_LIBRARY_PATH", "QT_QPA_PLATFORM",
                                 "XAUTHORITY"})
            env.remove(name);
        env.insert("DISPLAY", display.name());
        env.insert("XAUTHORITY", display.authority());
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CACHE_HOME", home + "/cache");
        env.insert("XDG_RUNTIME_DIR", home + "/runtime");
        env.insert("VT_AUDIO_SINK", "silent");
        env.insert("QT_MESSAGE_PATTERN", QString::fromLatin1(kMessagePattern));
        return env;
    }
    QString program() const { return prefix + QStringLiteral("/bin/Morvella"); }

    // Reads standard error until `text` has appeared; false when the program ended or time ran out.
    static bool waitForLog(QProcess& process, QString& log, const QString& text) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            process.waitForReadyRead(100);
            log += QString::fromUtf8(process.readAllStandardError());
            if (log.contains(text)) return true;
            if (process.state() != QProcess::Running) return false;
        }
        return false;
    }

    // The visible window whose name holds `title`; 0 when none shows within the time.
    static qulonglong windowNamed(const QString& title, const QProcessEnvironment& env) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            QProcess search;
            search.setProcessEnvironment(env);
            search.start(QStringLiteral(VT_XDOTOOL_TOOL), {"search", "--onlyvisible", "--name", title});
            search.waitForFinished(10000);
            const QList<QByteArray> ids = search.readAllStandardOutput().trimmed().split('\n');
            if (!ids.first().isEmpty()) return ids.first().toULongLong();
            QThread::msleep(200);
        }
        return 0;
    }

    // The window's position and size on the screen.
    static QRect geometryOf(qulonglong window, const QProcessEnvironment& env) {
        const QByteArray out = run(QStringLiteral(VT_XDOTOOL_TOOL),
                                   {"getwindowgeometry", "--shell", QString::number(window)}, env);
        QSettings::SettingsMap values;
        QRect rect;
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> pair = line.split('=');
            if (pair.size() != 2) continue;
            const int value = pair[1].toInt();
            if (pair[0] == "X") rect.moveLeft(value);
            if (pair[0] == "Y") rect.moveTop(value);
            if (pair[0] == "WIDTH") rect.setWidth(value);
            if (pair[0] == "HEIGHT") rect.setHeight(value);
        }
        return rect;
    }

    // The whole screen as a PNG in the renders folder (xwd, converted by ffmpeg).
    static QImage screen(const QString& name, const QProcessEnvironment& env) {
        const QString folder = testsupport::renderDir() + "/installed";
        QDir().mkpath(folder);
        const QString xwd = folder + "/" + name + ".xwd";
        const QString png = folder + "/" + name + ".png";
        run(QStringLiteral(VT_XWD_TOOL), {"-root", "-silent", "-out", xwd}, env);
        run(QStringLiteral(VT_FFMPEG_TOOL),
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "xwd_pipe", "-i", xwd, "-frames:v", "1", "-update", "1", png},
            env);
        QFile::remove(xwd);
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    }

    // What a program that did not end was doing: the rest of its error output and, when gdb is there, the
    // stacks of all its threads. The program is left running (the Reaper ends it).
    static std::string whyStillRunning(QProcess& process, const QString& log) {
        QString report = log + QString::fromUtf8(process.readAllStandardError());
        if (QStringLiteral(VT_GDB_TOOL).isEmpty() || process.state() != QProcess::Running)
            return report.toStdString();
        QProcess gdb;
        gdb.start(QStringLiteral(VT_GDB_TOOL), {"-p", QString::number(process.processId()), "-batch", "-nx", "-ex",
                                                "thread apply all bt"});
        if (!gdb.waitForFinished(60000)) gdb.kill();
        report += QStringLiteral("\n---- its threads ----\n") + QString::fromUtf8(gdb.readAllStandardOutput());
        return report.toStdString();
    }

    // Where the close button's centre lies inside a main window of `size`: the title bar's own layout.
    static QPoint closeButtonIn(QSize size) {
        ZQWindow window;
        window.resize(size);
        window.show();  // (on this process's offscreen screen) the window and its title bar lay out
        QCoreApplication::processEvents();
        QAbstractButton* close = window.closeButton();
        return close->mapTo(&window, close->rect().center());
    }

    // The lines of the program's error output that are warnings of its own code: its log's warnings and
    // errors (category "vt") and Qt's uncategorised warnings about the program's use of it (connections,
    // widgets, painters). Messages of Qt's own categories (the platform plugin, the display) are the
    // machine's. Each line starts with its level (the program runs with kMessagePattern).
    static QStringList ownWarnings(const QString& log) {
        static const QRegularExpression level(QStringLiteral("^(warning|critical|fatal) (.*)$"));
        static const QRegularExpression category(QStringLiteral("^[a-z0-9_.-]+: "));
        QStringList found;
        for (const QString& line : log.split('\n')) {
            const QRegularExpressionMatch match = level.match(line);
            if (!match.hasMatch()) continue;
            const QString message = match.captured(2);
            if (message.startsWith(QLatin1String("vt: ")) || !category.match(message).hasMatch()) found << line;
        }
        return found;
    }
    static constexpr const char* kMessagePattern = "%{type} %{if-category}%{category}: %{endif}%{message}";

    // Ends the programs a failed step left running.
    struct Reaper {
        QList<QProcess*> processes;
        ~Reaper() {
            for (QProcess* process : processes) {
                if (process->state() == QProcess::NotRunning) continue;
                process->kill();
                process->waitForFinished(5000);
            }
        }
    };

    QString first, second, prefix, home;
};

TEST_F(InstalledProgramTest, TheInstalledProgramOpensHandsOverClosesAndEndsOnSigterm) {
    run(QStringLiteral(VT_CMAKE_TOOL), {"--install", testsupport::buildDir(), "--prefix", prefix},
        QProcessEnvironment::systemEnvironment(), 120000);
    ASSERT_TRUE(QFile::exists(program()));
    ASSERT_TRUE(QFile::exists(prefix + "/share/morvella/Veltrane.bundle"));

    XvfbDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "xvfb-run gave no display";
    const QProcessEnvironment env = environment(display);

    // Launched with a project: the main window shows it in its title.
    QProcess running, secondLaunch, again;
    Reaper reaper{{&running, &secondLaunch, &again}};
    running.setProcessEnvironment(env);
    running.start(program(), {first});
    ASSERT_TRUE(running.waitForStarted(10000));
    QString log;
    ASSERT_TRUE(waitForLog(running, log, "project opened: " + first)) << log.toStdString();
    const qulonglong window = windowNamed(QStringLiteral("First"), env);
    ASSERT_NE(window, 0u) << log.toStdString();
    QThread::msleep(1500);  // the panels settle and the engine starts
    const QRect frame = geometryOf(window, env);
    ASSERT_GE(frame.width(), 800);
    const QImage launched = screen(QStringLiteral("01_launched"), env);
    ASSERT_FALSE(launched.isNull());
    EXPECT_EQ(launched.pixelColor(frame.topLeft() + QPoint(40, ZQWindowTitleBarView::kHeight / 2)),
              QColor(46, 46, 47))
        << "the title bar";

    // A second launch hands its project over and exits; the first shows it.
    secondLaunch.setProcessEnvironment(env);
    secondLaunch.start(program(), {second});
    ASSERT_TRUE(secondLaunch.waitForFinished(20000));
    EXPECT_EQ(secondLaunch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(secondLaunch.exitCode(), 0);
    ASSERT_TRUE(waitForLog(running, log, "project opened: " + second)) << log.toStdString();
    EXPECT_NE(windowNamed(QStringLiteral("Second"), env), 0u);
    screen(QStringLiteral("02_handed_over"), env);

    // The close button ends the program (nothing is unsaved: it saves and quits).
    const QRect now = geometryOf(window, env);
    const QPoint close = now.topLeft() + closeButtonIn(now.size());
    run(QStringLiteral(VT_XDOTOOL_TOOL),
        {"mousemove", "--sync", QString::number(close.x()), QString::number(close.y()), "click", "1"}, env);
    const bool closed = running.waitForFinished(20000);
    if (!closed) screen(QStringLiteral("03_close_failed"), env);
    ASSERT_TRUE(closed) << "the close button at " << close.x() << "," << close.y() << " of " << now.x() << ","
                        << now.y() << " " << now.width() << "x" << now.height() << " ended nothing:\n"
                        << whyStillRunning(running, log);
    log += QString::fromUtf8(running.readAllStandardError());
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);

    // Once more with the first project; SIGTERM ends it through the quit decision.
    again.setProcessEnvironment(env);
    again.start(program(), {first});
    ASSERT_TRUE(again.waitForStarted(10000));
    QString againLog;
    ASSERT_TRUE(waitForLog(again, againLog, "project opened: " + first)) << againLog.toStdString();
    ASSERT_NE(windowNamed(QStringLiteral("First"), env), 0u);
    ::kill(pid_t(again.processId()), SIGTERM);
    ASSERT_TRUE(again.waitForFinished(20000)) << "SIGTERM ended nothing:\n" << whyStillRunning(again, againLog);
    againLog += QString::fromUtf8(again.readAllStandardError());
    EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again.exitCode(), 0);

    // On disk: both projects open again, and the settings file reads back with the recent list.
    for (const QString& file : {first, second}) {
        auto& project = manager();
        ASSERT_TRUE(project.openFile(file).isNull()) << file.toStdString();
        EXPECT_EQ(project.tracklists().size(), 4) << file.toStdString();
    }
    QSettings settings(home + "/config/Morvella/Morvella.conf", QSettings::IniFormat);
    EXPECT_EQ(settings.status(), QSettings::NoError);
    EXPECT_FALSE(settings.allKeys().isEmpty());

    EXPECT_TRUE(log.contains("info vt: project opened: " + first)) << "the error output carries its levels";
    EXPECT_EQ(ownWarnings(log + againLog), QStringList()) << (log + againLog).toStdString();
}

}  // namespace
