/*
 * Turns a guard's weak reference into a strong one, or into null when the step must not run.
 */
#include "platform/core/QueueGuard.h"

#include <atomic>

namespace core {

std::shared_ptr<const void> QueueGuard::lock() const {
    switch (kind_) {
        case Kind::None: {
            // Any non-null reference will do; it owns nothing.
            static const int always = 0;
            // The aliasing constructor pairs an empty owner with a non-null address.
            return std::shared_ptr<const void>(std::shared_ptr<const void>(), &always);
        }
        case Kind::Owner:
            return target_.lock();
        case Kind::Generation: {
            auto counter = target_.lock();
            if (!counter) return nullptr;
            const auto* value = static_cast<const std::atomic<std::uint64_t>*>(counter.get());
            // A guard taken at 3 gives null once the counter reads 4.
            return value->load(std::memory_order_acquire) == generation_ ? counter : nullptr;
        }
    }
    return nullptr;
}

}  // namespace core
