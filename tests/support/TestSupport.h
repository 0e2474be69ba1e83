// Small helpers shared by the test suites: where the media fixtures and resources are, and a
// throw-away folder per test.
#pragma once

#include <QString>

#include <functional>
#include <QTemporaryDir>

namespace testsupport {

// The folder made by tests/fixtures/make_fixtures.sh for this build tree.
QString fixturesDir();
// fixturesDir() + "/" + name; fails the current test when the file is missing.
QString fixture(const QString& name);
// The build tree's resource folder (holds Veltrane.bundle).
QString resourceDir();

// Runs the Qt event loop until `done` answers true or `timeoutMs` passes; answers `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace testsupport
