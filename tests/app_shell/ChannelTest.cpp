// The single-instance channel's checks on a message (size, absolute, a regular file, UTF-8), its socket
// (in a folder of the user's alone beside the lock whatever the runtime folder, or a short one under /tmp
// for a deep data folder; user only, a stale one replaced, found without the address file, never a
// folder that is a link), its lock (beside the user's data whatever the runtime folder, nothing removed
// without it), a hand-over within one process, and the signals reaching the main loop through the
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

#include "platform/core/Folders.h"

#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <memory>

namespace {

using shelltest::ShellFixture;
using Reach = SingleInstanceChannel::Reach;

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
    static mode_t modeOf(const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
    }
    static QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }
    static void writeAddress(const QByteArray& bytes) {
        QFile address(SingleInstanceChannel::addressPath());
        ASSERT_TRUE(address.open(QIODevice::WriteOnly));
        address.write(bytes);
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

TEST_F(ChannelTest, TheSocketIsTheUsersAloneBesideTheLockAndAStaleOneIsReplaced) {
    const QString socket = SingleInstanceChannel::socketPaths().value(0);
    ASSERT_EQ(socket, QDir(AppSettings::applicationSupportDir()).filePath("instance/morvella.socket"));
    // Its folder, left open to others by hand, and a stale socket file of an instance that ended.
    ASSERT_TRUE(QDir().mkpath(folderOf(socket)));
    ::chmod(QFile::encodeName(folderOf(socket)).constData(), 0755);
    QFile stale(socket);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_EQ(SingleInstanceChannel::reachRunning(file), Reach::Unreachable) << "no one listens";
    SingleInstanceChannel channel;
    ASSERT_TRUE(channel.listen());
    EXPECT_EQ(channel.listeningPath(), socket);
    EXPECT_TRUE(S_ISSOCK(modeOf(socket)));
    EXPECT_EQ(modeOf(socket) & 0077, 0u) << "reachable by the user only";
    EXPECT_EQ(modeOf(folderOf(socket)) & 0777, 0700u) << "in a folder of the user's alone";
}

TEST_F(ChannelTest, APathHandedOverArrivesAndAnythingElseIsIgnored) {
    SingleInstanceChannel channel;
    ASSERT_TRUE(channel.listen());
    QStringList received;
    QObject::connect(&channel, &SingleInstanceChannel::documentReceived,
                     [&received](const QString& path) { received << path; });
    // A hand-over blocks while the listener runs in this same loop: send from raw sockets instead.
    auto send = [&](const QByteArray& message) {
        QLocalSocket socket;
        socket.connectToServer(channel.listeningPath());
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

// The socket follows from the data folder alone: the runtime folder of either launch plays no part.
TEST_F(ChannelTest, TheChannelListensAndIsReachedWhateverEitherRuntimeFolder) {
    QTemporaryDir other;
    ::chmod(QFile::encodeName(other.path()).constData(), S_IRWXU);
    struct Runtime {
        const char* what;
        QByteArray folder;  // empty: unset
        mode_t mode;
    };
    const QList<Runtime> runtimes{
        {"a private runtime folder", QFile::encodeName(runtime.path()), 0700},
        {"a runtime folder open to others", QFile::encodeName(runtime.path()), 0755},
        {"no runtime folder", QByteArray(), 0700},
        {"another runtime folder", QFile::encodeName(other.path()), 0700}};
    for (const Runtime& first : runtimes) {
        for (const Runtime& second : runtimes) {
            SCOPED_TRACE(std::string(first.what) + ", then " + second.what);
            auto use = [&](const Runtime& r) {
                ::chmod(QFile::encodeName(runtime.path()).constData(), r.mode);
                if (r.folder.isEmpty())
                    qunsetenv("XDG_RUNTIME_DIR");
                else
                    qputenv("XDG_RUNTIME_DIR", r.folder);
            };
            use(first);
            SingleInstanceChannel running;
            ASSERT_EQ(running.claim(file, 0.2), SingleInstanceChannel::Claim::Claimed);
            ASSERT_TRUE(running.isListening());
            EXPECT_EQ(running.listeningPath(), SingleInstanceChannel::socketPaths().value(0));
            QStringList received;
            QObject::connect(&running, &SingleInstanceChannel::documentReceived,
                             [&received](const QString& path) { received << path; });

            use(second);
            SingleInstanceChannel later;
            EXPECT_FALSE(later.lock()) << "the same lock is held";
            EXPECT_EQ(later.claim(file, 0.2), SingleInstanceChannel::Claim::HandedOver);
            for (int i = 0; i < 100 && received.isEmpty(); ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_EQ(received, QStringList{file});
        }
    }
}

TEST_F(ChannelTest, ALaunchThatFindsTheLockHeldAndNoAnswerSaysSoAndRemovesNothing) {
    const QString socket = SingleInstanceChannel::socketPaths().value(0);
    auto running = std::make_unique<SingleInstanceChannel>();
    ASSERT_TRUE(running->lock());
    ASSERT_TRUE(QDir().mkpath(folderOf(socket)));
    ::chmod(QFile::encodeName(folderOf(socket)).constData(), S_IRWXU);
    // What the running instance keeps there: a socket file no one listens on (it cannot be reached), or a
    // socket that leaves every connection waiting (it is there and does not answer).
    struct Case {
        const char* what;
        bool listened;
        SingleInstanceChannel::Claim claim;
        const char* said;
    };
    const Case cases[] = {
        {"a socket file no one listens on", false, SingleInstanceChannel::Claim::Unreachable,
         "already running and cannot be reached"},
        {"a socket whose queue is full", true, SingleInstanceChannel::Claim::Busy,
         "already running and does not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(socket);
        std::unique_ptr<shelltest::SilentListener> silent;
        if (c.listened) {
            silent = std::make_unique<shelltest::SilentListener>(socket);
            ASSERT_TRUE(silent->isSilent());
        } else {
            QFile kept(socket);
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        }
        SingleInstanceChannel second;
        appkit::LogCatcher log;
        EXPECT_EQ(second.claim(file, 0.4), c.claim);
        EXPECT_FALSE(second.holdsLock());
        EXPECT_FALSE(second.isListening());
        EXPECT_FALSE(second.listen()) << "listening needs the lock";
        EXPECT_TRUE(QFile::exists(socket)) << "nothing of the running instance was removed";
        EXPECT_EQ(log.count(c.said), 1);
    }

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
}

// The address file names the socket; a launch follows it only into a folder of the user's alone, and
// when it is missing or damaged still finds the running instance where its data folder puts it.
TEST_F(ChannelTest, AMissingOrDamagedAddressStillLeadsToTheRunningInstance) {
    SingleInstanceChannel running;
    ASSERT_EQ(running.claim(QString(), 0.2), SingleInstanceChannel::Claim::Claimed);
    const QString listening = running.listeningPath();
    ASSERT_FALSE(listening.isEmpty());
    QFile written(SingleInstanceChannel::addressPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QFile::encodeName(listening) + "\n");
    written.close();

    // A socket of this user's in another private folder, which a valid address leads to first.
    QTemporaryDir elsewhere;
    ::chmod(QFile::encodeName(elsewhere.path()).constData(), S_IRWXU);
    const QString moved = elsewhere.path() + "/moved.socket";
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0755);
    struct Case {
        const char* what;
        QByteArray address;  // null: no address file
        QString first;       // the socket a launch tries first
    };
    const QList<Case> cases{
        {"the address of another private folder", QFile::encodeName(moved) + "\n", moved},
        {"no address file", QByteArray(), listening},
        {"bytes that are no text", QByteArray("\xff\xfe\x00\x01garbage", 12), listening},
        {"a relative path", "instance/morvella.socket", listening},
        {"a folder open to others", QFile::encodeName(open.path() + "/morvella.socket"), listening},
        {"a path too long for a socket", "/tmp/" + QByteArray(200, 'a') + ".socket", listening},
        {"a file too large to be an address", QByteArray(64 * 1024, '/'), listening},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(SingleInstanceChannel::addressPath());
        if (!c.address.isNull()) writeAddress(c.address);
        const QStringList tried = SingleInstanceChannel::runningSocketPaths();
        EXPECT_EQ(tried.value(0), c.first);
        EXPECT_TRUE(tried.contains(listening));
        for (const QString& path : tried) EXPECT_FALSE(path.startsWith(open.path()));
        EXPECT_EQ(SingleInstanceChannel::reachRunning(QString()), Reach::HandedOver)
            << "the running instance is reached";
    }
}

// A data folder too deep for a socket address beside it: the socket goes to a folder of the user's alone
// under /tmp, named after the data folder, so two data folders keep two channels.
TEST_F(ChannelTest, ADeepDataFolderListensUnderTmpInAFolderOfTheUsersAlone) {
    const QString deep = QDir(root()).filePath(QString(60, 'd') + "/" + QString(60, 'e'));
    const QString deeper = deep + "/other";
    struct RestoreRoot {
        QString previous = core::Folders::overrideRoot();
        ~RestoreRoot() { core::Folders::setOverrideRoot(previous); }
    } restoreRoot;
    QStringList sockets;
    std::vector<std::unique_ptr<SingleInstanceChannel>> channels;
    for (const QString& root : {deep, deeper}) {
        core::Folders::setOverrideRoot(root);
        const QStringList paths = SingleInstanceChannel::socketPaths();
        ASSERT_EQ(paths.size(), 1) << "nothing beside the lock";
        const QString socket = paths.first();
        EXPECT_TRUE(socket.startsWith(QStringLiteral("/tmp/morvella-%1/").arg(::getuid())));
        EXPECT_LE(QFile::encodeName(socket).size(), 107);
        channels.push_back(std::make_unique<SingleInstanceChannel>());
        ASSERT_EQ(channels.back()->claim(QString(), 0.2), SingleInstanceChannel::Claim::Claimed);
        EXPECT_EQ(channels.back()->listeningPath(), socket);
        EXPECT_TRUE(S_ISSOCK(modeOf(socket)));
        EXPECT_EQ(modeOf(folderOf(socket)) & 0777, 0700u);
        // Found without the address file.
        QFile::remove(SingleInstanceChannel::addressPath());
        EXPECT_EQ(SingleInstanceChannel::runningSocketPaths(), QStringList{socket});
        sockets << socket;
    }
    EXPECT_NE(sockets.value(0), sockets.value(1));
    channels.clear();
    for (const QString& socket : sockets) EXPECT_FALSE(QFile::exists(socket)) << "removed at the end";
}

// The folder of the socket, beside the lock or the short one under /tmp, is a symbolic link to a folder
// of the same user: whoever made the link chose where the socket goes, so the channel neither listens
// there, nor changes the mode of what the link leads to, nor hands a document to a listener behind it.
struct LinkedFolderCase {
    const char* name;
    bool deepDataFolder;  // only the short path under /tmp is left
    mode_t targetMode;
};

void PrintTo(const LinkedFolderCase& c, std::ostream* out) {
    *out << c.name;
}

class LinkedSocketFolderTest : public ChannelTest, public testing::WithParamInterface<LinkedFolderCase> {};

TEST_P(LinkedSocketFolderTest, ALinkedFolderIsRefusedWhereverItLeads) {
    const LinkedFolderCase& c = GetParam();
    // A /tmp of the case's own: the real one is shared by every run of this user.
    const QString shortRoot = path("tmp");
    ASSERT_TRUE(QDir().mkpath(shortRoot));
    struct Restore {
        QString previousRoot = core::Folders::overrideRoot();
        ~Restore() {
            SingleInstanceChannel::setShortPathRootForTesting(QString());
            core::Folders::setOverrideRoot(previousRoot);
        }
    } restore;
    SingleInstanceChannel::setShortPathRootForTesting(shortRoot);
    if (c.deepDataFolder)
        core::Folders::setOverrideRoot(QDir(root()).filePath(QString(60, 'd') + "/" + QString(60, 'e')));
    const QString socket = SingleInstanceChannel::socketPaths().first();
    ASSERT_EQ(socket.startsWith(shortRoot), c.deepDataFolder);
    const QString linked = folderOf(socket);
    const QString target = path("elsewhere");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.targetMode), 0);
    ASSERT_TRUE(QDir().mkpath(folderOf(linked)));
    ASSERT_TRUE(QFile::link(target, linked));

    // A listener of this user's behind the link is not taken for a running instance.
    {
        QLocalServer behind;
        behind.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(behind.listen(QDir(target).filePath(QFileInfo(socket).fileName())));
        EXPECT_FALSE(SingleInstanceChannel::runningSocketPaths().contains(socket));
        EXPECT_EQ(SingleInstanceChannel::reachRunning(file), Reach::Unreachable)
            << "nothing is handed through the link";
    }

    appkit::LogCatcher log;
    SingleInstanceChannel channel;
    ASSERT_EQ(channel.claim(QString(), 0.2), SingleInstanceChannel::Claim::Claimed);
    EXPECT_NE(channel.listeningPath(), socket);
    EXPECT_EQ(channel.isListening(), !c.deepDataFolder) << "only the short path under /tmp is left";
    EXPECT_EQ(log.count("is no folder of this user's alone"), 1);
    EXPECT_TRUE(QDir(target).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty())
        << "no socket went where the link leads";
    EXPECT_EQ(modeOf(target) & 0777, c.targetMode) << "nor was its mode changed";
    EXPECT_TRUE(S_ISLNK(modeOf(linked))) << "the link stays as it was";
}

const LinkedFolderCase kLinkedFolderCases[] = {
    {"ShortFolderToAPrivateFolder", true, 0700},
    {"ShortFolderToAnOpenFolder", true, 0755},
    {"FolderBesideTheLockToAPrivateFolder", false, 0700},
};

INSTANTIATE_TEST_SUITE_P(EachFolder, LinkedSocketFolderTest, testing::ValuesIn(kLinkedFolderCases),
                         [](const testing::TestParamInfo<LinkedFolderCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ChannelTest, WithoutALockFileNothingIsRemoved) {
    // A running instance's socket where a launch goes when the data folder takes none, and a data folder
    // where no lock file can be made.
    const QString socket = SingleInstanceChannel::socketPaths().last();
    QDir().mkpath(folderOf(socket));
    ::chmod(QFile::encodeName(folderOf(socket)).constData(), S_IRWXU);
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
    socket.connectToServer(program.channel()->listeningPath());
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
