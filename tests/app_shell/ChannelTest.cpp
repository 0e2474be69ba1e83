// The single-instance channel's checks on a message (size, absolute, a regular file, UTF-8), its socket
// (user only, a stale one replaced), a hand-over within one process, and the signals reaching the main
// loop through the self-pipe.
#include "tests/app_shell/ShellTestSupport.h"

#include "app/shell/SingleInstanceChannel.h"
#include "app/shell/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <csignal>

namespace {

using shelltest::ShellFixture;

class ChannelTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        ASSERT_TRUE(runtime.isValid());
        ::chmod(QFile::encodeName(runtime.path()).constData(), S_IRWXU);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        file = path("Project.ve");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    void TearDown() override {
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
        ShellFixture::TearDown();
    }
    QByteArray previousRuntime;
    QTemporaryDir runtime;
    QString file;
};

TEST_F(ChannelTest, OnlyOneAbsolutePathOfAnExistingRegularFileInUtf8IsAccepted) {
    const QString fifo = path("pipe.ve");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString accented = path("Été.ve");
    QFile(accented).open(QIODevice::WriteOnly);
    struct Case {
        const char* what;
        QByteArray message;
        bool accepted;
    };
    const QList<Case> cases{
        {"an existing file", file.toUtf8(), true},
        {"a file with accents", accented.toUtf8(), true},
        {"empty", QByteArray(), false},
        {"relative", QByteArray("Project.ve"), false},
        {"a folder", QDir(root()).absolutePath().toUtf8(), false},
        {"a FIFO", fifo.toUtf8(), false},
        {"missing", path("missing.ve").toUtf8(), false},
        {"not UTF-8", QByteArray("/tmp/\xff\xfe.ve"), false},
        {"with a NUL", file.toUtf8() + QByteArray(1, '\0') + "x", false},
        {"too long", "/" + QByteArray(SingleInstanceChannel::kMaxMessageBytes, 'a'), false},
    };
    for (const Case& c : cases) {
        const auto accepted = SingleInstanceChannel::acceptMessage(c.message);
        EXPECT_EQ(accepted.has_value(), c.accepted) << c.what;
        if (accepted) {
            EXPECT_EQ(*accepted, QDir::cleanPath(QString::fromUtf8(c.message))) << c.what;
        }
    }
}

TEST_F(ChannelTest, TheSocketIsTheUsersAloneAndAStaleOneIsReplaced) {
    const QString socket = SingleInstanceChannel::socketPath();
    ASSERT_TRUE(socket.startsWith(runtime.path() + "/"));
    // A stale socket file of an instance that ended.
    QFile stale(socket);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_FALSE(SingleInstanceChannel::handOver(file)) << "no one listens";
    SingleInstanceChannel channel;
    ASSERT_TRUE(channel.listen());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0077, 0u) << "reachable by the user only";
}

TEST_F(ChannelTest, APathHandedOverArrivesAndAnythingElseIsIgnored) {
    SingleInstanceChannel channel;
    ASSERT_TRUE(channel.listen());
    QStringList received;
    QObject::connect(&channel, &SingleInstanceChannel::documentReceived,
                     [&received](const QString& path) { received << path; });
    // handOver blocks while the listener runs in this same loop: send from raw sockets instead.
    auto send = [&](const QByteArray& message) {
        QLocalSocket socket;
        socket.connectToServer(SingleInstanceChannel::socketPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        socket.flush();
        socket.disconnectFromServer();
        for (int i = 0; i < 50 && received.isEmpty(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    send("Project.ve");
    send(QByteArray(5000, 'a'));
    send(QDir(root()).absolutePath().toUtf8());
    EXPECT_TRUE(received.isEmpty());
    send(file.toUtf8());
    EXPECT_EQ(received, QStringList{file});
}

TEST_F(ChannelTest, WithoutAPrivateRuntimeFolderThereIsNoChannel) {
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0755);
    EXPECT_TRUE(SingleInstanceChannel::socketPath().isEmpty());
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(SingleInstanceChannel::socketPath().isEmpty());
    SingleInstanceChannel channel;
    EXPECT_FALSE(channel.listen());
    EXPECT_FALSE(SingleInstanceChannel::handOver(file));
}

TEST_F(ShellFixture, TermAndHupReachTheMainLoopThroughThePipe) {
    QList<int> received;
    TerminationSignals handlers([&received](int signalNumber) { received << signalNumber; });
    ASSERT_TRUE(handlers.isActive());
    ::raise(SIGTERM);
    EXPECT_TRUE(received.isEmpty()) << "nothing runs inside the handler";
    for (int i = 0; i < 50 && received.isEmpty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(received, QList<int>{SIGTERM});
    ::raise(SIGHUP);
    for (int i = 0; i < 50 && received.size() < 2; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGHUP}));
}

}  // namespace
