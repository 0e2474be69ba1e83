// Holds a thread at a test hook of the code under test until the case opens the gate: the thread that
// reaches the hook waits inside it, and the case waits for it to get there. The gate installs itself
// through the hook's setter as it is made and, opened first, removes itself as it goes.
//
//   HookGate gate([](auto hook) { ExportSession::setBeforeCompletionForTesting(std::move(hook)); });
//   ASSERT_TRUE(gate.waitEntered());  ... gate.open();
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

class HookGate {
  public:
    using Setter = std::function<void(std::function<void()>)>;

    explicit HookGate(Setter setHook) : setHook_(std::move(setHook)) {
        setHook_([this] {
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
        });
    }
    ~HookGate() {
        open();
        setHook_(nullptr);
    }
    HookGate(const HookGate&) = delete;
    HookGate& operator=(const HookGate&) = delete;

    // Whether a thread reached the hook within the limit.
    bool waitEntered(std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return entered_; });
    }
    // Lets the held thread, and every later one, through.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    Setter setHook_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false, open_ = false;
};
