/*
 * Moves a test's time forward by hand, and drives the main queue only while this clock is the
 * installed one.
 */
#include "platform/core/VirtualClock.h"

#include "platform/core/MainQueue.h"

#include <algorithm>

namespace core {

VirtualClock::~VirtualClock() {
    if (MainQueue::clock() == this) MainQueue::setClock(nullptr);
}

void VirtualClock::advance(double seconds) {
    const double target = now() + std::max(0.0, seconds);
    if (MainQueue::clock() == this) MainQueue::runVirtualSteps(*this, target);
    // Covers a clock that is not installed, and never sets the time back.
    if (now() < target) now_.store(target, std::memory_order_release);
}

}  // namespace core
