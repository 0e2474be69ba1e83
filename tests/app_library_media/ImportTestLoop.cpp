#include "tests/app_library_media/ImportTestLoop.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace mediatest {

void drainMainLoop() {
    // Steps may post further steps; a few rounds settle every chain.
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void advanceClock(core::VirtualClock& clock, double seconds) {
    drainMainLoop();
    clock.advance(seconds);
    drainMainLoop();
}

bool advanceClockUntil(core::VirtualClock& clock, const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        advanceClock(clock, 0.05);
        QThread::msleep(1);
    }
    return true;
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
