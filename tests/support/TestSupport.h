// Small helpers shared by the test suites: where the media fixtures and resources are, and a
// throw-away folder per test.
#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <QTemporaryDir>

namespace testsupport {

// The folder made by tests/fixtures/make_fixtures.sh for this build tree.
QString fixturesDir();
// fixturesDir() + "/" + name; fails the current test when the file is missing.
QString fixture(const QString& name);
// The build tree's resource folder (holds Veltrane.bundle).
QString resourceDir();
// The checkout the suites were built from, and their build tree.
QString sourceDir();
QString buildDir();
// Where display suites save their screenshots for people to look at (in the build tree).
QString renderDir();

// Runs the Qt event loop until `done` answers true or `timeoutMs` passes; answers `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// True where OpenGL has to work: in CI (the CI variable) and under scripts/test.sh (VT_REQUIRE_OPENGL)
// every suite runs under a virtual display with Mesa, so a case that cannot start the effects engine
// there is a failure, not a skip.
bool openGlRequired();
// Why no OpenGL can start in this process, as far as the environment tells ("DISPLAY is not set").
std::string displayProblem();

}  // namespace testsupport

// Ends the current test when the effects engine is not running: skipped on a developer's machine without
// a display, failed with `reason` where OpenGL is required.
#define VT_END_TEST_WITHOUT_OPENGL(reason)                                          \
    do {                                                                            \
        if (::testsupport::openGlRequired()) GTEST_FAIL() << "OpenGL: " << (reason); \
        GTEST_SKIP() << "OpenGL: " << (reason);                                      \
    } while (0)
