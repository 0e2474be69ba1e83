/*
 * Finds the suites' folders from environment variables or build-time configuration, and offers an
 * event-loop wait and the environment checks for display tests.
 */
#include "TestSupport.h"

#include "ConfiguredLocations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace testsupport {

QString fixturesDir() { return qEnvironmentVariable("VT_FIXTURES_DIR"); }

// The check is non-fatal: a missing file fails the test, but the path is still returned and the
// caller runs on.
QString fixture(const QString& name) {
    const QString path = fixturesDir() + "/" + name;
    EXPECT_TRUE(QFileInfo::exists(path)) << "missing fixture " << path.toStdString();
    return path;
}

QString resourceDir() { return qEnvironmentVariable("VT_RESOURCE_DIR"); }

QString sourceDir() {
    return QString::fromUtf8(configured::sourceDir());
}

QString buildDir() {
    return QString::fromUtf8(configured::buildDir());
}

QString renderDir() {
    return buildDir() + "/renders";
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // Tested before the clock, so `done` runs at least once and a condition met in the last pass
    // still counts.
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Keeps the loop from spinning, since processEvents returns at once when nothing is
        // pending.
        QThread::usleep(200);
    }
    return true;
}

bool openGlRequired() {
    // Only emptiness matters: CI=false also requires OpenGL.
    return !qEnvironmentVariableIsEmpty("CI") || !qEnvironmentVariableIsEmpty("VT_REQUIRE_OPENGL");
}

std::string displayProblem() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return "DISPLAY is not set (run the display suites under xvfb-run -a)";
    return "the effects engine did not start on DISPLAY " + qEnvironmentVariable("DISPLAY").toStdString();
}

}  // namespace testsupport
