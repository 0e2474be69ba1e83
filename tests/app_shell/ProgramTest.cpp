// The real program under a display: a second launch hands its document to the first and exits, one without
// a document raises the first's window, whatever the runtime folder of either and whatever became of the
// address file (the lock and the socket are beside the user's data; the lock is stale once its run is
// killed); one that cannot reach it says so and exits, and on a platform nobody sees it shows no box to
// wait on; messages that are not a path to an existing file are ignored; SIGTERM and SIGHUP save the project
// without a prompt and end the program, and a save that fails is logged with the old file left intact.
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/project/ZQTrackManager.h"
#include "app/shell/SingleInstanceChannel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <csignal>

namespace {

using shelltest::Program;
using shelltest::ShellFixture;

class ProgramTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        first = writeProject(QStringLiteral("First.ve"));
        second = writeProject(QStringLiteral("Second.ve"));
    }
    static ino_t inode(const QString& file) {
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
    }
    static QByteArray read(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    static void stop(QProcess& process) {
        if (process.state() == QProcess::Running) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QString first, second;
};

TEST_F(ProgramTest, ASecondLaunchHandsItsDocumentOverAndExits) {
    Program program(path("run"));
    QProcess running;
    program.start(running, {first});
    ASSERT_TRUE(program.waitForChannel(running)) << running.readAllStandardError().toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(program.socket()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u) << "the socket is the user's alone";
    QString log;
    ASSERT_TRUE(Program::waitForLog(running, log, "project opened: " + first)) << log.toStdString();

    const ino_t before = inode(second);
    QProcess secondLaunch;
    program.start(secondLaunch, {second});
    ASSERT_TRUE(secondLaunch.waitForFinished(20000));
    EXPECT_EQ(secondLaunch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(secondLaunch.exitCode(), 0);
    EXPECT_EQ(running.state(), QProcess::Running) << "the first instance runs on";

    // The handed-over project is open: a SIGTERM writes it into its own file (a new file by an atomic save).
    ASSERT_TRUE(Program::waitForLog(running, log, "project opened: " + second)) << log.toStdString();
    const ino_t firstBefore = inode(first);
    ::kill(running.processId(), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(20000));
    EXPECT_EQ(running.exitCode(), 0);
    EXPECT_NE(inode(second), before) << "the handed-over document was the project written at the end";
    EXPECT_EQ(inode(first), firstBefore);
}

TEST_F(ProgramTest, ALaunchWithoutADocumentRaisesTheRunningInstanceAndOneThatCannotReachItSaysSoAndEnds) {
    for (const bool runtime : {true, false}) {
        SCOPED_TRACE(runtime ? "with a runtime folder" : "without a runtime folder");
        Program program(path(runtime ? "run" : "bare"));
        program.withRuntime = runtime;
        QProcess running;
        program.start(running, {first});
        QString log;
        ASSERT_TRUE(Program::waitForLog(running, log, "project opened: " + first)) << log.toStdString();
        // A later launch without a document asks for the window and ends.
        QProcess raise;
        program.start(raise, {});
        ASSERT_TRUE(raise.waitForFinished(20000));
        EXPECT_EQ(raise.exitCode(), 0) << raise.readAllStandardError().toStdString();
        EXPECT_TRUE(Program::waitForLog(running, log, "a later launch asks for the window"))
            << log.toStdString();

        // Then the first instance can no longer be reached (its socket gone, as a cleaner would remove it).
        // On a platform nobody sees, the launch that finds it so shows no box: it says so and ends.
        ASSERT_TRUE(QFile::remove(program.socket()));
        Program unseen = program;
        unseen.platform = QStringLiteral("offscreen");
        QProcess refused;
        unseen.start(refused, {second});
        ASSERT_TRUE(refused.waitForFinished(30000)) << "it waits on nothing";
        const QString said = QString::fromUtf8(refused.readAllStandardError());
        EXPECT_EQ(refused.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(refused.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains("already running and cannot be reached")) << said.toStdString();
        EXPECT_FALSE(said.contains("project opened")) << "it opened nothing";
        EXPECT_EQ(running.state(), QProcess::Running) << "the first instance runs on";

        // Once the first has died, the next launch takes its stale lock and runs.
        running.kill();
        ASSERT_TRUE(running.waitForFinished(10000));
        QProcess next;
        program.start(next, {second});
        QString nextLog;
        EXPECT_TRUE(Program::waitForLog(next, nextLog, "project opened: " + second)) << nextLog.toStdString();
        stop(next);
    }
}

// The lock and the socket follow from the user's files, not from the runtime folder: a second launch on
// the same data, whatever its runtime folder or the first's, and whatever became of the address file,
// meets the first's lock and hands its document over; once the first is killed (SIGKILL), its lock is
// stale and the next launch runs.
TEST_F(ProgramTest, OneProgramPerUsersFilesWhateverTheRuntimeFolder) {
    struct Case {
        const char* what;
        bool firstRuntime;
        bool secondRuntime;  // its own runtime folder, another than the first's
        QByteArray address;  // written over the address file once the first runs; null: left as written
    };
    const Case cases[] = {
        {"the second launch without XDG_RUNTIME_DIR", true, false, QByteArray()},
        {"the second launch with another XDG_RUNTIME_DIR", true, true, QByteArray()},
        {"the first runs without XDG_RUNTIME_DIR", false, true, QByteArray()},
        {"neither has XDG_RUNTIME_DIR", false, false, QByteArray()},
        {"an address file of garbage", true, false, QByteArray("\x01\xff garbage \xfe", 13)},
        {"an address naming a socket that is gone", false, true, "/tmp/morvella-gone/morvella.socket\n"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = path(QStringLiteral("case%1").arg(index++));
        Program firstRun(root + "/first");
        firstRun.withRuntime = c.firstRuntime;
        Program secondRun(root + "/second");
        secondRun.dataHome = firstRun.dataHome;  // the same user's files
        secondRun.withRuntime = c.secondRuntime;

        QProcess running;
        firstRun.start(running, {first});
        QString log;
        ASSERT_TRUE(Program::waitForLog(running, log, "project opened: " + first)) << log.toStdString();
        ASSERT_TRUE(firstRun.waitForChannel(running));
        const QString lock = QDir(firstRun.dataHome).filePath(QStringLiteral("Morvella/instance.lock"));
        EXPECT_TRUE(QFile::exists(lock)) << "the lock is beside the user's data";
        const QStringList inRuntime =
            QDir(firstRun.runtimeDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        EXPECT_EQ(inRuntime.filter(".lock") + inRuntime.filter(".socket"), QStringList())
            << "and so is the socket: neither is in the runtime folder";
        if (!c.address.isNull()) {
            QFile address(firstRun.addressFile());
            ASSERT_TRUE(address.open(QIODevice::WriteOnly | QIODevice::Truncate));
            address.write(c.address);
        }

        QProcess later;
        secondRun.start(later, {second});
        ASSERT_TRUE(later.waitForFinished(30000));
        const QString said = QString::fromUtf8(later.readAllStandardError());
        EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains("the document was handed over")) << said.toStdString();
        EXPECT_FALSE(said.contains("project opened")) << "it opened nothing itself";
        EXPECT_EQ(running.state(), QProcess::Running) << "the first instance runs on";
        EXPECT_TRUE(Program::waitForLog(running, log, "project opened: " + second)) << log.toStdString();

        if (index > 1) {
            stop(running);
            continue;
        }
        // Killed, the first leaves its lock file behind; the next launch, in the other environment, finds
        // it stale and runs.
        running.kill();
        ASSERT_TRUE(running.waitForFinished(10000));
        EXPECT_TRUE(QFile::exists(lock)) << "left behind by the killed run";
        QProcess next;
        secondRun.start(next, {second});
        QString nextLog;
        EXPECT_TRUE(Program::waitForLog(next, nextLog, "project opened: " + second)) << nextLog.toStdString();
        stop(next);
    }
}

TEST_F(ProgramTest, MessagesThatAreNoPathToAFileAreIgnored) {
    Program program(path("run"));
    QProcess running;
    program.start(running, {first});
    ASSERT_TRUE(program.waitForChannel(running));
    QString log;
    ASSERT_TRUE(Program::waitForLog(running, log, "project opened: " + first)) << log.toStdString();
    const QString fifo = path("pipe.ve");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QList<QByteArray> messages{QByteArray(5000, 'a'), "Second.ve",
                                     QFile::encodeName(QDir(root()).path()), fifo.toUtf8(),
                                     QByteArray("/tmp/\xff\xfe") + "Second.ve"};
    for (const QByteArray& message : messages) {
        QLocalSocket socket;
        socket.connectToServer(program.socket());
        ASSERT_TRUE(socket.waitForConnected(3000));
        socket.write(message);
        socket.waitForBytesWritten(3000);
        socket.disconnectFromServer();
    }
    EXPECT_TRUE(Program::waitForLog(running, log, "ignored", int(messages.size()))) << log.toStdString();
    const ino_t firstBefore = inode(first);
    ::kill(running.processId(), SIGHUP);
    ASSERT_TRUE(running.waitForFinished(20000));
    EXPECT_EQ(running.exitCode(), 0);
    EXPECT_NE(inode(first), firstBefore) << "the project is still the first one, written at the end";
}

TEST_F(ProgramTest, SigtermWithAFailingSaveLogsItAndLeavesTheOldFile) {
    Program program(path("run"));
    QProcess running;
    const QByteArray old = read(first);
    ASSERT_FALSE(old.isEmpty());
    program.start(running, {first}, true);
    ASSERT_TRUE(program.waitForChannel(running)) << running.readAllStandardError().toStdString();
    QString log;
    ASSERT_TRUE(Program::waitForLog(running, log, "project opened: " + first)) << log.toStdString();
    ::kill(running.processId(), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(20000));
    log += QString::fromUtf8(running.readAllStandardError());
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(read(first), old);
    EXPECT_TRUE(log.contains("could not be saved")) << log.toStdString();
}

}  // namespace
