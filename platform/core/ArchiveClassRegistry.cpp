/*
 * Keeps factories by class name in a hash guarded by one mutex. Lookups return a copy of the
 * factory, so it runs after the lock is released and may use the table itself.
 */
#include "platform/core/ArchiveClassRegistry.h"

namespace core {

ArchiveClassRegistry& ArchiveClassRegistry::shared() {
    static ArchiveClassRegistry registry;
    return registry;
}

void ArchiveClassRegistry::registerClass(const QString& className, Factory factory) {
    std::lock_guard lock(mutex_);
    factories_.insert(className, std::move(factory));
}

void ArchiveClassRegistry::unregisterClass(const QString& className) {
    std::lock_guard lock(mutex_);
    factories_.remove(className);
}

ArchiveClassRegistry::Factory ArchiveClassRegistry::factory(const QString& className) const {
    std::lock_guard lock(mutex_);
    return factories_.value(className);
}

}  // namespace core
