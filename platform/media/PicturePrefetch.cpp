/*
 * A worker thread fetches pictures at successive frame times into a bounded queue, and next()
 * hands them out in that order. One mutex guards the queue and both flags; one condition variable
 * wakes either side.
 */
#include "platform/media/PicturePrefetch.h"

namespace media {

// The thread enters produce() at once, so thread_ must be declared after every member that
// produce() uses.
PicturePrefetch::PicturePrefetch(std::shared_ptr<FrameSource> source, const Time& start, const Time& duration,
                                 const Time& frameDuration, const QSize& size,
                                 const std::atomic<bool>& cancelRequested)
    : source_(std::move(source)),
      start_(start),
      duration_(duration),
      frameDuration_(frameDuration),
      size_(size),
      cancelRequested_(cancelRequested),
      thread_([this] { produce(); }) {}

PicturePrefetch::~PicturePrefetch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Waits out a videoFrameAt() call in progress, since stopping_ is read only between pictures.
    thread_.join();
}

void PicturePrefetch::produce() {
    for (int32_t i = 0;; ++i) {
        const Time at = frameDuration_.multiply(i);
        // The end is exclusive: 1 s at 1/25 s a frame stops at i = 25, after 25 pictures.
        if (at >= duration_ || cancelRequested_.load()) break;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || ready_.size() < kAhead; });
            if (stopping_) break;
        }
        // Runs unlocked so next() can take queued pictures meanwhile; only this thread adds, so
        // the room found above remains.
        FrameSource::Picture picture = source_->videoFrameAt(start_ + at, size_);
        const bool failed = !picture.error.isNull();
        {
            std::lock_guard lock(mutex_);
            ready_.push_back(std::move(picture));
        }
        changed_.notify_all();
        // The failed picture is already queued, so the caller receives its error before the end.
        if (failed) break;
    }
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

std::optional<FrameSource::Picture> PicturePrefetch::next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
    // Empty here means finished_ is set; pictures queued before the end are handed out first.
    if (ready_.empty()) return std::nullopt;
    FrameSource::Picture picture = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return picture;
}

}  // namespace media
