// media::Prefetch — one stage of an export's pipeline: calls `make(0)`, `make(1)`, ... on a thread of its
// own and keeps up to `ahead` results waiting, so the stage works while the next one uses what it made.
// Stages chain by calling the previous stage's `next()` inside `make` (compose → convert → encode); the
// queues are short, so memory stays flat however long the export is. `make` answers nothing to end the
// sequence (an error it wants to report travels inside its last result). Results come out in the order
// they were made, each exactly once.
// `next()` is called from one thread at a time; destruction stops the thread after its current `make`.
//
//   media::Prefetch<Picture> pictures(3, [&](int64_t i) -> std::optional<Picture> { ... });
//   while (auto picture = pictures.next()) encode(*picture);
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace media {

template <class T>
class Prefetch {
  public:
    using Make = std::function<std::optional<T>(int64_t index)>;

    Prefetch(size_t ahead, Make make) : ahead_(ahead == 0 ? 1 : ahead), make_(std::move(make)) {
        thread_ = std::thread([this] { produce(); });
    }
    ~Prefetch() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Prefetch(const Prefetch&) = delete;
    Prefetch& operator=(const Prefetch&) = delete;

    // The next result in order; waits for it. Nothing once the sequence has ended.
    std::optional<T> next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
        if (ready_.empty()) return std::nullopt;
        T result = std::move(ready_.front());
        ready_.pop_front();
        lock.unlock();
        changed_.notify_all();
        return result;
    }

  private:
    void produce() {
        for (int64_t i = 0;; ++i) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || ready_.size() < ahead_; });
                if (stopping_) break;
            }
            std::optional<T> result = make_(i);
            if (!result) break;
            {
                std::lock_guard lock(mutex_);
                ready_.push_back(std::move(*result));
            }
            changed_.notify_all();
        }
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_all();
    }

    const size_t ahead_;
    const Make make_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> ready_;
    bool finished_ = false;  // make answered nothing, or the stage was stopped
    bool stopping_ = false;  // the consumer is gone
    std::thread thread_;
};

}  // namespace media
