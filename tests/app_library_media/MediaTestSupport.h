// Shared set-up of the media library tests: the application fixture (throw-away folders and settings,
// virtual clock, recording services, scripted chooser) with a fresh media library store, a host window
// for sheets and dialogs, media files copied from the fixtures under names of the test's choosing, and
// ways to run the main loop until an import has moved on.
#pragma once

#include "tests/app_library/LibraryTestSupport.h"
#include "tests/app_library_media/ImportTestLoop.h"
#include "tests/support/AppTestSupport.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace mediatest {

class MediaFixture : public apptest::AppFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the fixture file to <root>/<folder>/<name> and answers the new path.
    QString copyFixture(const QString& fixtureName, const QString& folder, const QString& name);
    static ::testing::AssertionResult pumpUntil(const std::function<bool()>& done) {
        return mediatest::pumpUntil(done);
    }
    ::testing::AssertionResult advanceUntil(const std::function<bool()>& done) {
        return advanceClockUntil(clock, done);
    }
    // Whether the library holds a row for the path.
    static bool stored(const QString& path);

    std::unique_ptr<QWidget> host;
};

}  // namespace mediatest
