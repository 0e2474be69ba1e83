// ZQBlockingQueue: the rendering server's first-in, first-out task queue. Any thread may push; the one
// server thread pops. Once stopped it takes no more tasks; clear() destroys the tasks still held unrun,
// which releases their waiting callers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

template <typename Task>
class ZQBlockingQueue {
public:
    // Appends the task and wakes one waiter; false once the queue is stopped - the task is then dropped
    // here, unrun, which releases its waiting caller.
    bool push(Task task) {
        {
            // The stop flag is read under the lock so that a task cannot slip in after clear().
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopped_.load()) return false;
            tasks_.push_back(std::move(task));
        }
        condition_.notify_one();
        return true;
    }

    // Blocks until a task is there (true) or the queue stops (false; the queue keeps its tasks).
    bool wait_and_pop(Task& task) {
        std::unique_lock<std::mutex> lock(mutex_);
        condition_.wait(lock, [this] { return stopped_.load() || !tasks_.empty(); });
        if (stopped_.load()) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
        return true;
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_.store(true);
        }
        condition_.notify_all();
    }

    bool stopped() const { return stopped_.load(); }

    // Destroys the held tasks unrun (outside the lock: a task's destructor may wake its caller).
    void clear() {
        std::deque<Task> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            dropped.swap(tasks_);
        }
    }

private:
    std::deque<Task> tasks_;
    std::mutex mutex_;
    std::condition_variable condition_;
    std::atomic<bool> stopped_{false};
};
