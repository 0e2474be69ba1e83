// core::QueueGuard — says whether the target of a deferred step still exists, so a step whose item or
// project is gone does nothing. Made from a weak owner (the step runs only while the owner lives, and the
// owner is kept alive while the step runs) or from a core::QueueGeneration (the step runs only while the
// generation has not moved on). A default guard never stops a step.
//
// A value type: copy it into the step. Any thread may make, copy and check a guard.
#pragma once

#include <cstdint>
#include <memory>

namespace core {

class QueueGuard {
  public:
    // Never stops a step.
    QueueGuard() = default;
    // Alive while `owner` lives. Only a weak reference is kept.
    template <class T>
    QueueGuard(const std::shared_ptr<T>& owner) : kind_(Kind::Owner), target_(owner) {}
    template <class T>
    QueueGuard(const std::weak_ptr<T>& owner) : kind_(Kind::Owner), target_(owner) {}

    // Null when the target is gone; otherwise a reference that keeps the owner (or the generation's counter)
    // alive for as long as it is held — hold it while the step runs.
    std::shared_ptr<const void> lock() const;
    bool isAlive() const { return lock() != nullptr; }

  private:
    friend class QueueGeneration;
    enum class Kind { None, Owner, Generation };
    QueueGuard(std::weak_ptr<const void> counter, std::uint64_t generation)
        : kind_(Kind::Generation), target_(std::move(counter)), generation_(generation) {}

    Kind kind_ = Kind::None;
    std::weak_ptr<const void> target_;
    std::uint64_t generation_ = 0;
};

}  // namespace core
