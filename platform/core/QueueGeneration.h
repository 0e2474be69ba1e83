// core::QueueGeneration — a counter that a target (a project, a player, a view) advances whenever the steps
// it scheduled earlier must no longer run: after a rebuild, a reset, or when it goes away. Steps carry
// `guard()`; a step whose generation has moved on, or whose QueueGeneration was destroyed, does nothing.
//
// Owned by the target as a plain member. advance() and guard() may be called from any thread.
#pragma once

#include "platform/core/QueueGuard.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace core {

class QueueGeneration {
  public:
    QueueGeneration();
    QueueGeneration(const QueueGeneration&) = delete;
    QueueGeneration& operator=(const QueueGeneration&) = delete;

    // A guard that stays alive until the next advance() or until this object is destroyed.
    QueueGuard guard() const;
    // Stops every step that carries a guard taken before this call.
    void advance();
    std::uint64_t value() const;

  private:
    std::shared_ptr<std::atomic<std::uint64_t>> counter_;
};

}  // namespace core
