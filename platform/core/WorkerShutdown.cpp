#include "platform/core/WorkerShutdown.h"

#include <QCoreApplication>

#include <map>
#include <mutex>

namespace core {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<WorkerShutdown::Registration, std::function<void()>> stops;
    WorkerShutdown::Registration next = 1;
    bool hooked = false;
};

Registry& registry() {
    static Registry* instance = new Registry;  // outlives every static destructor that may still remove
    return *instance;
}

}  // namespace

WorkerShutdown::Registration WorkerShutdown::add(std::function<void()> stopAndJoin) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.hooked) {
        qAddPostRoutine(&WorkerShutdown::stopAll);
        r.hooked = true;
    }
    const Registration id = r.next++;
    r.stops.emplace(id, std::move(stopAndJoin));
    return id;
}

void WorkerShutdown::remove(Registration registration) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.stops.erase(registration);
}

void WorkerShutdown::stopAll() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto& [id, stop] : r.stops) stop();
    r.stops.clear();
    // A later application object (tests make one per process, programs too) hooks again.
    r.hooked = false;
}

}  // namespace core
