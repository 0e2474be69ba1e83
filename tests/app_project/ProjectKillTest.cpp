// A save killed with SIGKILL at any moment leaves the project file whole: the old project or the new one,
// never a mix or a truncated file. A child process (forked from the case) saves two large projects in turn
// through the project manager and reports each step on a pipe; the case kills it at moments spread over
// its saves and checks the file after every kill. The moments inside the write that matter most (the
// temporary file open, its data in but not yet in place) are held by the child until the kill, so they
// are reached however busy the machine is. Every wait on the pipe has a time limit: a child that hangs
// fails the case (and is killed) instead of hanging the suite.
#include "tests/app_project/ProjectTestSupport.h"

#include "app/project/ZQTrackType.h"

#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

using namespace projecttest;

// What the child writes on its pipe: a save begins (the archive is made), its data goes into the file,
// the file is about to replace the old one, the save ended.
constexpr char kBegin = 'B';
constexpr char kWrite = 'W';
constexpr char kCommit = 'C';
constexpr char kEnd = 'E';

void report(int fd, char step) {
    (void)!::write(fd, &step, 1);
}

// How long the case waits for the child's next step: a child that hangs fails the case instead of
// hanging the suite.
constexpr int kStepTimeoutMs = 30000;

enum class Read { Step, End, TimedOut };

// The child's next step on the pipe, the pipe's end (the child is gone), or nothing within the time limit.
Read readStep(int fd, char* step, int timeoutMs = kStepTimeoutMs) {
    pollfd ready{fd, POLLIN, 0};
    int polled = 0;
    do {
        polled = ::poll(&ready, 1, timeoutMs);
    } while (polled < 0 && errno == EINTR);
    if (polled <= 0) return Read::TimedOut;
    ssize_t got = 0;
    do {
        got = ::read(fd, step, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1 ? Read::Step : Read::End;
}

// The child of one run and the case's end of its pipe; whatever way the run ends, the child is killed and
// reaped and the pipe closed.
struct ChildRun {
    pid_t pid = -1;
    int fd = -1;
    ~ChildRun() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (fd >= 0) ::close(fd);
    }
};

// The project manager's own writer, telling the pipe when the data goes into the file and when the
// written file is about to take the old one's place. At the step `hold` (if any) it then waits until the
// case sends a byte on `go` or closes it.
class ReportingWriter : public ZQProjectFile::Writer {
  public:
    ReportingWriter(int fd, int go, char hold) : fd_(fd), go_(go), hold_(hold) {}

  protected:
    void willWrite(const QString&) override { reach(kWrite); }
    void willCommit(const QString&) override { reach(kCommit); }

  private:
    void reach(char step) {
        report(fd_, step);
        if (step != hold_) return;
        char go = 0;
        while (::read(go_, &go, 1) < 0 && errno == EINTR) {
        }
    }

    int fd_;
    int go_;
    char hold_;
};

// Where a run's kill lands: anywhere in a save; soon after the data starts into the file (the child held
// at that step, then let go); or while the child is held with the temporary file open, or with its data
// in and about to replace the old file.
enum class KillAt { Anywhere, SoonAfterWriteStarts, HeldAtWrite, HeldAtCommit };

KillAt killAtForRun(int run) {
    static constexpr KillAt kinds[] = {KillAt::Anywhere, KillAt::SoonAfterWriteStarts, KillAt::HeldAtWrite,
                                       KillAt::HeldAtCommit};
    return kinds[run % 4];
}

char heldStep(KillAt at) {
    return at == KillAt::HeldAtCommit ? kCommit : at == KillAt::Anywhere ? 0 : kWrite;
}

// `tracks` text rows of `items` text templates each, with titles long enough to make a project of megabytes.
ZQTrackManager::TrackList largeProject(int tracks, int items) {
    ZQTrackManager::TrackList list;
    const QString line = QStringLiteral("A line of a title that runs on for a while, %1");
    for (int t = 0; t < tracks; ++t) {
        auto track = ZQTrackModel::create(ZQTrackTypeText, t);
        for (int i = 0; i < items; ++i) {
            QString title;
            for (int l = 0; l < 4; ++l) title += line.arg(t * items * 4 + i * 4 + l);
            track->trackItems() << ZQAVRichTextItem::create(title, QString(), {}, sec(i * 2.0));
        }
        list << track;
    }
    return list;
}

int itemCount(const ZQTrackManager::TrackList& tracks) {
    int count = 0;
    for (const auto& track : tracks) count += int(track->trackItems().size());
    return count;
}

class ProjectKillTest : public apptest::AppFixture {};

TEST_F(ProjectKillTest, AKilledSaveLeavesTheOldOrTheNewProjectWhole) {
    const QString file = QDir(root()).filePath(QStringLiteral("Large.ve"));
    // Two projects that differ in their rows and items.
    const ZQTrackManager::TrackList older = largeProject(4, 250);
    ZQTrackManager::TrackList newer = largeProject(4, 250);
    newer << largeProject(1, 100);
    const int olderItems = itemCount(older), newerItems = itemCount(newer);

    auto& manager = ZQTrackManager::trackManager();
    manager.tracklists() = older;
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(manager.saveCurrentVallueWithFilePath(file).isNull());
    const qint64 saveMicros = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
    const qint64 size = QFileInfo(file).size();
    ASSERT_GT(size, 384 << 10) << "a large project (real ones are a few hundred kilobytes)";

    // Whether the project at `path` reads back whole as the older or the newer one.
    auto readsWhole = [&](const QString& path) {
        const ZQProjectFile::Contents contents = ZQProjectFile::read(path);
        const bool isOlder =
            contents.tracks.size() == older.size() && itemCount(contents.tracks) == olderItems;
        const bool isNewer =
            contents.tracks.size() == newer.size() && itemCount(contents.tracks) == newerItems;
        EXPECT_TRUE(contents.ok()) << contents.error.message.toStdString();
        EXPECT_TRUE(isOlder || isNewer)
            << contents.tracks.size() << " rows, " << itemCount(contents.tracks) << " items";
        return contents.ok() && (isOlder || isNewer);
    };
    // The two files a finished save leaves, each read back once. A file after a kill that holds the very
    // bytes of one of them is that project whole; any other is read as the program reads it.
    auto bytesOf = [](const QString& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QByteArray olderBytes = bytesOf(file);
    const QString newerFile = file + QStringLiteral(".newer");
    manager.tracklists() = newer;
    ASSERT_TRUE(manager.saveCurrentVallueWithFilePath(newerFile).isNull());
    manager.tracklists() = older;
    const QByteArray newerBytes = bytesOf(newerFile);
    ASSERT_TRUE(readsWhole(file) && readsWhole(newerFile)) << "a finished save reads back whole";
    ASSERT_NE(olderBytes, newerBytes);
    // The writing alone (the archive made beforehand), to aim kills at it.
    const QByteArray data = ZQProjectFile::encode(0, newer).data;
    timer.restart();
    ASSERT_TRUE(ZQProjectFile::Writer().write(file + QStringLiteral(".copy"), data).isNull());
    const qint64 writeMicros = std::max<qint64>(timer.nsecsElapsed() / 1000, 200);

    const int runs = 12;
    int midWrite = 0, whole = 0;
    QRandomGenerator random(56);
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        const KillAt killAt = killAtForRun(run);
        int fds[2], go[2];
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child: save the two projects in turn until killed (bounded, in case no kill comes).
            ::close(fds[0]);
            ::close(go[1]);
            manager.setFileWriterForTesting(std::make_unique<ReportingWriter>(fds[1], go[0], heldStep(killAt)));
            for (int i = 0; i < 10000; ++i) {
                manager.tracklists() = (i % 2 == 0) ? newer : older;
                report(fds[1], kBegin);
                manager.saveCurrentVallueWithFilePath(file);
                report(fds[1], kEnd);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        ::close(go[0]);
        ChildRun guard{child, fds[0]};
        struct GoPipe {
            int fd;
            ~GoPipe() { ::close(fd); }
        } letGo{go[1]};
        // The last step the child reported, read before the kill or after it.
        char last = 0;
        ASSERT_EQ(readStep(guard.fd, &last), Read::Step) << "the child began";
        if (killAt == KillAt::Anywhere) {
            ::usleep(useconds_t(random.bounded(int(2 * saveMicros))));
        } else {
            const char held = heldStep(killAt);
            while (last != held) ASSERT_EQ(readStep(guard.fd, &last), Read::Step) << "the child writes";
            if (killAt == KillAt::SoonAfterWriteStarts) {
                ASSERT_EQ(::write(letGo.fd, "g", 1), 1);
                ::usleep(useconds_t(random.bounded(int(2 * writeMicros))));
            }
        }
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        guard.pid = -1;  // reaped
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed, not ended";
        char step = 0;
        Read read = Read::Step;
        while ((read = readStep(guard.fd, &step)) == Read::Step) last = step;
        ASSERT_EQ(read, Read::End) << "the pipe ends with the child";
        if (last == kWrite || last == kCommit) ++midWrite;
        if (killAt == KillAt::HeldAtWrite || killAt == KillAt::HeldAtCommit) {
            EXPECT_EQ(last, heldStep(killAt)) << "the kill landed where the child was held";
        }

        const QByteArray left = bytesOf(file);
        if (left == olderBytes || left == newerBytes || readsWhole(file)) ++whole;
    }
    std::printf(
        "project size: %lld bytes\nsave time: %lld us\nwrite time: %lld us\nkill runs: %d\n"
        "kills mid-write: %d\nfiles whole: %d\n",
        static_cast<long long>(size), static_cast<long long>(saveMicros), static_cast<long long>(writeMicros),
        runs, midWrite, whole);
    RecordProperty("kill_runs", runs);
    RecordProperty("kills_mid_write", midWrite);
    RecordProperty("files_whole", whole);
    EXPECT_EQ(whole, runs);
    EXPECT_GT(midWrite, 0) << "some kills landed while the file was written";
}

}  // namespace
