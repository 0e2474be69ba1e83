// A program that ends while a process-wide worker pool is busy: each of the pool's threads runs an item that
// waits for the end, and one more item waits to read a process-wide object made after the pool (as the
// first reader of a shared cache makes it). main returns at once. The program prints what became of the
// waiting item: "dropped", "read it alive" or "read it after its destruction" (which AddressSanitizer also
// reports).
//
//   worker_pool_end_child global   the global pool
//   worker_pool_end_child own      a static pool of the program's own that ends with the application
#include "platform/core/WorkerPool.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Bounds every wait, so that a broken end makes the program finish instead of hang.
constexpr auto kHangGuard = std::chrono::seconds(20);

// What the threads and the exit handlers share. Never destroyed: it outlives every exit handler.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool itemRan = false;
    bool itemLetGo = false;  // the waiting item ran or was dropped, and its capture is gone
    bool witnessGone = false;

    void set(bool Shared::*flag) {
        std::lock_guard lock(mutex);
        this->*flag = true;
        changed.notify_all();
    }
    bool isSet(bool Shared::*flag) {
        std::lock_guard lock(mutex);
        return this->*flag;
    }
    // Until the waiting item is let go or the witness is gone.
    void waitForTheEnd() {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, kHangGuard, [&] { return itemLetGo || witnessGone; });
    }
    void waitForTheItem() {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, kHangGuard, [&] { return itemLetGo; });
    }
};

Shared& shared() {
    static Shared* const instance = new Shared;
    return *instance;
}

void say(const char* line) {
    std::puts(line);
    std::fflush(stdout);
}

// The process-wide object. Its destructor frees what a reader reads, then holds the exit handlers until the
// waiting item is let go: an item that a worker starts now reads it after its end, every time.
class Witness {
  public:
    static Witness& instance() {
        static Witness witness;
        return witness;
    }
    ~Witness() {
        delete[] values_;
        shared().set(&Shared::witnessGone);
        shared().waitForTheItem();
    }
    int read() const { return values_[0]; }

  private:
    Witness() = default;
    int* const values_ = new int[4]{1, 2, 3, 4};
};

// Tells when the waiting item is let go, and whether it ran.
struct LetGo {
    ~LetGo() {
        if (!shared().isSet(&Shared::itemRan)) say("dropped");
        shared().set(&Shared::itemLetGo);
    }
};

core::WorkerPool& ownPool() {
    static core::WorkerPool pool(2, core::WorkerPool::Ending::WithApplication);
    return pool;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const bool own = argc > 1 && std::strcmp(argv[1], "own") == 0;
    core::WorkerPool& pool = own ? ownPool() : core::WorkerPool::global();
    Witness& witness = Witness::instance();  // made after the pool, so destroyed before it
    for (int i = 0; i < pool.threadCount(); ++i) pool.async([] { shared().waitForTheEnd(); });
    pool.async([&witness, letGo = std::make_shared<LetGo>()] {
        shared().set(&Shared::itemRan);
        say(shared().isSet(&Shared::witnessGone) ? "read it after its destruction" : "read it alive");
        if (witness.read() != 1) say("and found another value");
    });
    return 0;
}
