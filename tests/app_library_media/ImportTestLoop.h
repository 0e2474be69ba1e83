// What the import tests share without a fixture: running the main loop until a condition holds, moving a
// virtual clock on in small steps until a condition holds, and copies of media fixtures under names of the
// test's choosing. Main thread.
//
// A wait for an import lasts as long as the import works: the sheet reads its files on workers at a lower
// priority than the rest of the program, so beside other busy programs they get a small share of the
// processor and a list takes many times as long as on a quiet machine; a write of the library waits for
// its sync, which a disk busy with other writes holds up for tens of seconds. A wait therefore goes on
// while the process's other threads use the processor or wait for the disk, fails once they have stood
// still for kStillMs (and the wait has looked often enough to know), and gives up after kLimitMs in all.
#pragma once

#include "platform/core/VirtualClock.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace mediatest {

// How long the other threads may stand still before a wait fails.
constexpr int kStillMs = 60000;
// The most a wait lasts however the work goes on, within CTest's limit for a case.
constexpr int kLimitMs = 240000;

// Runs the main loop's pending steps until none is left.
void drainMainLoop();
// Runs the main loop until `done` holds, while the work goes on (see above).
::testing::AssertionResult pumpUntil(const std::function<bool()>& done);
// Moves `clock` on by `seconds` between two drains of the main loop.
void advanceClock(core::VirtualClock& clock, double seconds);
// Moves `clock` on in steps of 0.05 s, running the main loop, until `done` holds, while the work goes on.
::testing::AssertionResult advanceClockUntil(core::VirtualClock& clock, const std::function<bool()>& done);

// Copies the fixture file to <root>/<folder>/<name> and answers the new path.
QString copyFixture(const QString& root, const QString& fixtureName, const QString& folder, const QString& name);

}  // namespace mediatest
