// The real program under a display: a second launch hands its document to the first and exits, one without
// a document raises the first's window, and one that cannot reach it says so and exits; messages
// that are not a path to an existing file are ignored; SIGTERM and SIGHUP save the project without a
// prompt and end the program, and a save that fails is logged with the old file left intact.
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
        if (runtime) {
            // A later launch without a document asks for the window and ends.
            QProcess raise;
            program.start(raise, {});
            ASSERT_TRUE(raise.waitForFinished(20000));
            EXPECT_EQ(raise.exitCode(), 0);
            EXPECT_TRUE(Program::waitForLog(running, log, "a later launch asks for the window"))
                << log.toStdString();
            // Then the first instance can no longer be reached (its socket gone, as a cleaner would remove
            // it).
            ASSERT_TRUE(QFile::remove(program.socket()));
        }
        QProcess refused;
        program.start(refused, {second});
        ASSERT_TRUE(refused.waitForFinished(30000));
        const QString said = QString::fromUtf8(refused.readAllStandardError());
        EXPECT_EQ(refused.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(refused.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains("already running and does not answer")) << said.toStdString();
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
