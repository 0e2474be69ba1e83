// The single-instance channel's checks on a message (size, absolute, a regular file, UTF-8), its socket
// (user only, a stale one replaced), its lock (beside the user's data whatever the runtime folder, nothing
// removed without it), a hand-over within one process, and the signals reaching the main loop through the
// self-pipe.
#include "tests/app_shell/ShellTestSupport.h"

#include "app/project/AppSettings.h"
#include "app/shell/ShellProgram.h"
#include "app/shell/SingleInstanceChannel.h"
#include "app/shell/TerminationSignals.h"
#include "app/shell/ZQMainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <csignal>
#include <memory>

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

TEST_F(ChannelTest, ALaunchThatFindsTheLockHeldAndNoAnswerSaysSoAndRemovesNothing) {
    const QString socket = SingleInstanceChannel::socketPath();
    auto running = std::make_unique<SingleInstanceChannel>();
    ASSERT_TRUE(running->lock());
    // What the running instance keeps there: a socket no one answers on right now.
    QFile kept(socket);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();

    SingleInstanceChannel second;
    appkit::LogCatcher log;
    EXPECT_EQ(second.claim(file, 0.4), SingleInstanceChannel::Claim::Busy);
    EXPECT_FALSE(second.holdsLock());
    EXPECT_FALSE(second.isListening());
    EXPECT_FALSE(second.listen()) << "listening needs the lock";
    EXPECT_TRUE(QFile::exists(socket)) << "nothing of the running instance was removed";
    EXPECT_EQ(log.count("already running and does not answer"), 1);

    // Once it has ended, the next launch takes the lock and the channel over.
    running.reset();
    SingleInstanceChannel third;
    EXPECT_EQ(third.claim(file, 0.4), SingleInstanceChannel::Claim::Claimed);
    EXPECT_TRUE(third.holdsLock());
    EXPECT_TRUE(third.isListening());
}

TEST_F(ChannelTest, TheLockGuardsTheUsersFilesWhateverTheRuntimeFolder) {
    // One lock file beside the user's data, the same with a runtime folder, without one, or with another.
    const QString lock = QDir(AppSettings::applicationSupportDir()).filePath("instance.lock");
    EXPECT_EQ(SingleInstanceChannel::lockPath(), lock);
    QTemporaryDir other;
    ::chmod(QFile::encodeName(other.path()).constData(), S_IRWXU);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(other.path()));
    EXPECT_EQ(SingleInstanceChannel::lockPath(), lock);
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstanceChannel::lockPath(), lock);

    // The first instance listens in its runtime folder and names its socket beside the lock ...
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    SingleInstanceChannel first;
    ASSERT_EQ(first.claim(QString(), 0.2), SingleInstanceChannel::Claim::Claimed);
    ASSERT_TRUE(first.isListening());
    const QString listening = SingleInstanceChannel::socketPath();
    EXPECT_EQ(SingleInstanceChannel::runningSocketPath(), listening);
    // ... so a launch without a runtime folder, or with another one, still finds it.
    for (const bool withOther : {false, true}) {
        SCOPED_TRACE(withOther ? "another runtime folder" : "no runtime folder");
        if (withOther)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(other.path()));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        EXPECT_NE(SingleInstanceChannel::socketPath(), listening);
        EXPECT_EQ(SingleInstanceChannel::runningSocketPath(), listening);
        SingleInstanceChannel later;
        EXPECT_FALSE(later.lock()) << "the same lock is held";
    }
    // An address that names a socket in a folder others may enter is not followed.
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0755);
    QFile address(SingleInstanceChannel::addressPath());
    ASSERT_TRUE(address.open(QIODevice::WriteOnly));
    address.write(QFile::encodeName(open.path() + "/morvella.socket"));
    address.close();
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(SingleInstanceChannel::runningSocketPath().isEmpty());
}

TEST_F(ChannelTest, WithoutALockFileNothingIsRemoved) {
    // A running instance's socket, and a data folder where no lock file can be made.
    const QString socket = SingleInstanceChannel::socketPath();
    QLocalServer running;
    running.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(running.listen(socket));
    // The application's folder stands in a place where no file can be made, even by root.
    const QString folder = AppSettings::applicationSupportDir();
    ASSERT_TRUE(QDir().rename(folder, folder + ".away"));
    ASSERT_TRUE(QFile::link("/proc", folder));
    struct Restore {
        QString folder;
        ~Restore() {
            QFile::remove(folder);
            QDir().rename(folder + ".away", folder);
        }
    } restore{folder};

    SingleInstanceChannel channel;
    appkit::LogCatcher log;
    EXPECT_TRUE(channel.lock()) << "no lock file says nothing of another instance";
    EXPECT_FALSE(channel.holdsLock());
    EXPECT_EQ(log.count("no lock file"), 1);
    EXPECT_FALSE(channel.listen()) << "the socket is taken";
    EXPECT_TRUE(QFile::exists(socket)) << "the running instance's socket stays";
    QLocalSocket peer;
    peer.connectToServer(socket);
    EXPECT_TRUE(peer.waitForConnected(1000)) << "and still answers";
}

TEST_F(ChannelTest, WithoutARuntimeFolderTheLockStillKeepsASecondInstanceOut) {
    qunsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(SingleInstanceChannel::socketPath().isEmpty());
    SingleInstanceChannel first;
    EXPECT_EQ(first.claim(file, 0.2), SingleInstanceChannel::Claim::Claimed);
    EXPECT_TRUE(first.holdsLock());
    EXPECT_FALSE(QFile::exists(SingleInstanceChannel::addressPath())) << "no socket, no address";
    SingleInstanceChannel second;
    appkit::LogCatcher log;
    EXPECT_EQ(second.claim(file, 0.2), SingleInstanceChannel::Claim::Busy);
}

TEST_F(ChannelTest, ALaterLaunchWithoutADocumentBringsTheHiddenWindowBack) {
    AppSettings::setDefaultFrameRatio(0);
    trayAvailable = true;
    ShellProgram program({QStringLiteral("Morvella")});
    ASSERT_FALSE(program.handOver()) << "the first instance";
    program.start(ShellProgram::Services::Keep);
    drain();
    QPointer<ZQMainWindow> window = program.delegate().window();
    ASSERT_TRUE(window && window->isVisible());
    program.delegate().hideApplication();
    ASSERT_FALSE(window->isVisible()) << "hidden into the tray";

    // What a second launch without a document sends: a connection that closes without a word.
    QLocalSocket socket;
    socket.connectToServer(SingleInstanceChannel::socketPath());
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.disconnectFromServer();
    for (int i = 0; i < 100 && !window->isVisible(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(program.delegate().trayIcon() && program.delegate().trayIcon()->isVisible());
    EXPECT_TRUE(manager().currentFileName().isEmpty()) << "nothing opened";
    closeAllWindows();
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
