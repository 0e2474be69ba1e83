#include "tests/app_library_media/ImportTestLoop.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <time.h>
#include <unistd.h>

namespace mediatest {

namespace {

// The processor time used so far by the process's threads other than the calling one, in nanoseconds
// (threads that have ended included), give or take what the calling thread runs between the two reads.
qint64 otherThreadsTimeNs() {
    timespec thread{}, process{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
    return (qint64(process.tv_sec) - thread.tv_sec) * 1000000000 + (qint64(process.tv_nsec) - thread.tv_nsec);
}

// What the other threads use before a wait counts them as working: far above the reads' own error (a few
// microseconds), far below a step of an import.
constexpr qint64 kWorkNs = 1000000;

// Whether a thread of the process other than the calling one waits for the disk (uninterruptible sleep): a
// write of the library waiting for its sync on a busy disk uses no processor time for tens of seconds.
bool otherThreadWaitsForDisk() {
    const QString self = QString::number(::gettid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self) continue;
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) continue;  // the thread has ended
        // "<tid> (<name>) <state> ...": the name may hold spaces and parentheses, the state follows its end.
        const QByteArray line = stat.read(4096);
        const qsizetype nameEnd = line.lastIndexOf(')');
        if (nameEnd >= 0 && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'D') return true;
    }
    return false;
}

// How often a wait looks for a thread waiting for the disk while no thread uses the processor.
constexpr int kDiskLookMs = 20;

// How many looks a wait takes, the other threads standing still, before it may fail: the waiting thread
// itself may get the processor as seldom as the workers on a busy machine, and a stretch in which it did
// not look says nothing of them.
constexpr int kStillLooks = 2000;

// Runs `step` until `done` holds, as long as the other threads work (the header says how long). Each look
// comes right after a step, so that a step held up as long as the limit is not taken for standing still.
::testing::AssertionResult whileWorking(const std::function<bool()>& done,
                                        const std::function<void()>& step) {
    QElapsedTimer all, still, diskLook;
    all.start();
    still.start();
    diskLook.start();
    qint64 used = otherThreadsTimeNs();
    int looks = 0;
    while (!done()) {
        step();
        ++looks;
        const qint64 now = otherThreadsTimeNs();
        bool working = now - used >= kWorkNs;
        if (!working && diskLook.elapsed() >= kDiskLookMs) {
            diskLook.restart();
            working = otherThreadWaitsForDisk();
        }
        if (working) {
            used = now;
            still.restart();
            looks = 0;
        } else if (still.elapsed() > kStillMs && looks >= kStillLooks) {
            return ::testing::AssertionFailure()
                   << "the other threads stood still for " << still.elapsed() / 1000 << " s and " << looks
                   << " looks (no processor time, no wait for the disk), " << all.elapsed() / 1000
                   << " s into the wait";
        }
        if (all.elapsed() > kLimitMs)
            return ::testing::AssertionFailure()
                   << "the other threads still worked after " << kLimitMs / 1000 << " s";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

void drainMainLoop() {
    // Steps may post further steps; a few rounds settle every chain.
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

::testing::AssertionResult pumpUntil(const std::function<bool()>& done) {
    return whileWorking(done, [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    });
}

void advanceClock(core::VirtualClock& clock, double seconds) {
    drainMainLoop();
    clock.advance(seconds);
    drainMainLoop();
}

::testing::AssertionResult advanceClockUntil(core::VirtualClock& clock, const std::function<bool()>& done) {
    return whileWorking(done, [&clock] {
        advanceClock(clock, 0.05);
        QThread::msleep(1);
    });
}

QString copyFixture(const QString& root, const QString& fixtureName, const QString& folder, const QString& name) {
    const QString dir = QDir(root).filePath(folder);
    QDir().mkpath(dir);
    const QString target = QDir(dir).filePath(name);
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(testsupport::fixture(fixtureName), target)) << fixtureName.toStdString();
    return target;
}

}  // namespace mediatest
