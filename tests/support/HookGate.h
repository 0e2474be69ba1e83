// Holds a thread at a test hook of the code under test until the case opens the gate: the thread that
// reaches the hook waits inside it, and the case waits for it to get there. The gate installs itself
// through the hook's setter as it is made and, opened first, removes itself as it goes.
//
// A held thread waits at most `holdLimit`, then lets itself and every later one through, and the gate
// remembers it: a fault that keeps the case from opening the gate (a thread that waits for the held one
// before it does what the case waits for) ends as a failed case, not as a hang until CTest's limit.
//
//   HookGate gate([](auto hook) { ExportSession::setBeforeCompletionForTesting(std::move(hook)); });
//   ASSERT_TRUE(gate.waitEntered());  ... gate.open();  EXPECT_FALSE(gate.openedByLimit());
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

class HookGate {
  public:
    using Setter = std::function<void(std::function<void()>)>;

    explicit HookGate(Setter setHook, std::chrono::seconds holdLimit = std::chrono::seconds(60))
        : setHook_(std::move(setHook)), holdLimit_(holdLimit) {
        setHook_([this] {
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            if (!changed_.wait_for(lock, holdLimit_, [this] { return open_; })) {
                openedByLimit_ = true;
                open_ = true;
                changed_.notify_all();
            }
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
    // Whether a held thread went on by itself, the gate not opened within the hold limit.
    bool openedByLimit() {
        std::lock_guard lock(mutex_);
        return openedByLimit_;
    }

  private:
    Setter setHook_;
    const std::chrono::seconds holdLimit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false, open_ = false, openedByLimit_ = false;
};
