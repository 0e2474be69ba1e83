// core::WorkerShutdown — stops long-lived worker threads before the application object goes away.
// Objects that live for the whole process (the engine's one player, a shared player manager) are never
// destroyed, so their worker threads would still be rendering while the exit handlers tear Qt and the
// codec libraries down. A worker registers a stop function that ends and joins its thread; every stop
// function runs once when the QCoreApplication is destroyed. Objects that are destroyed earlier remove
// their registration first. Register and remove from any thread; stop functions must not register.
#pragma once

#include <cstdint>
#include <functional>

namespace core {

class WorkerShutdown {
  public:
    using Registration = uint64_t;

    static Registration add(std::function<void()> stopAndJoin);
    // Waits while this registration's stop function runs, so the caller may destroy its worker afterwards.
    // Other registrations, even those stopping during a shutdown, are removed at once.
    static void remove(Registration registration);
    // Runs every registered stop function (once); called when the application object is destroyed.
    static void stopAll();
};

}  // namespace core
