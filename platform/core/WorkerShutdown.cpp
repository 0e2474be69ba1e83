#include "platform/core/WorkerShutdown.h"

#include <QCoreApplication>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace core {

namespace {

struct Registry {
    std::mutex mutex;
    std::condition_variable stopped;
    std::map<WorkerShutdown::Registration, std::function<void()>> stops;
    WorkerShutdown::Registration next = 1;
    bool hooked = false;
    // The registration whose stop function is running, and the thread running the shutdown.
    WorkerShutdown::Registration running = 0;
    std::thread::id runner;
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
    std::unique_lock lock(r.mutex);
    r.stops.erase(registration);
    // Only the stop function of this very registration is waited for: a worker that a stop function
    // ends may destroy other registered objects on its way out, and they must not wait for the shutdown.
    if (r.runner != std::this_thread::get_id())
        r.stopped.wait(lock, [&] { return r.running != registration; });
}

void WorkerShutdown::stopAll() {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    r.runner = std::this_thread::get_id();
    // One at a time, without the lock while a stop function runs: joining a thread can end objects that
    // remove their own registrations.
    while (!r.stops.empty()) {
        auto first = r.stops.begin();
        r.running = first->first;
        const std::function<void()> stop = std::move(first->second);
        r.stops.erase(first);
        lock.unlock();
        stop();
        lock.lock();
        r.running = 0;
        r.stopped.notify_all();
    }
    r.runner = {};
    // A later application object (tests make one per process, programs too) hooks again.
    r.hooked = false;
}

}  // namespace core
