/*
 * Keeps a shared counter whose current value guard() copies into each QueueGuard, so one advance()
 * makes all earlier guards stale at once.
 */
#include "platform/core/QueueGeneration.h"

namespace core {

QueueGeneration::QueueGeneration() : counter_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

QueueGuard QueueGeneration::guard() const {
    return QueueGuard(std::weak_ptr<const void>(counter_), counter_->load(std::memory_order_acquire));
}

void QueueGeneration::advance() {
    counter_->fetch_add(1, std::memory_order_acq_rel);
}

std::uint64_t QueueGeneration::value() const {
    return counter_->load(std::memory_order_acquire);
}

}  // namespace core
