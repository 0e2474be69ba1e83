// What the import tests share without a fixture: running the main loop until a condition holds (real time,
// bounded), moving a virtual clock on in small steps until a condition holds, and copies of media fixtures
// under names of the test's choosing. Main thread.
#pragma once

#include "platform/core/VirtualClock.h"

#include <QString>

#include <functional>

namespace mediatest {

// Runs the main loop's pending steps until none is left.
void drainMainLoop();
// Runs the main loop until `done` holds, up to `timeoutMs` of real time; answers whether it held.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 20000);
// Moves `clock` on by `seconds` between two drains of the main loop.
void advanceClock(core::VirtualClock& clock, double seconds);
// Moves `clock` on in steps of 0.05 s, running the main loop, until `done` holds.
bool advanceClockUntil(core::VirtualClock& clock, const std::function<bool()>& done, int timeoutMs = 20000);

// Copies the fixture file to <root>/<folder>/<name> and answers the new path.
QString copyFixture(const QString& root, const QString& fixtureName, const QString& folder, const QString& name);

}  // namespace mediatest
