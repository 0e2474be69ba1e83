#include "tests/app_library_media/ImportTestLoop.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <time.h>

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

// Runs `step` until `done` holds, as long as the other threads work (the header says how long).
::testing::AssertionResult whileWorking(const std::function<bool()>& done,
                                        const std::function<void()>& step) {
    QElapsedTimer all, still;
    all.start();
    still.start();
    qint64 used = otherThreadsTimeNs();
    while (!done()) {
        if (still.elapsed() > kStillMs)
            return ::testing::AssertionFailure() << "the other threads stood still for " << kStillMs / 1000
                                                 << " s, " << all.elapsed() / 1000 << " s into the wait";
        if (all.elapsed() > kLimitMs)
            return ::testing::AssertionFailure()
                   << "the other threads still worked after " << kLimitMs / 1000 << " s";
        step();
        const qint64 now = otherThreadsTimeNs();
        if (now - used >= kWorkNs) {
            used = now;
            still.restart();
        }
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
