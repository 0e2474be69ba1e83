// media::PicturePrefetch — renders an export's pictures on a thread of its own, a few frames ahead of the
// encoder, so decoding and compositing overlap with encoding and the audio mix. The queue is short
// (each picture is a full BGRA frame), so memory stays flat however long the export is.
// Owned by one export run: `next()` is called from that run's thread only; destruction stops the producer.
#pragma once

#include "platform/media/FrameSource.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace media {

class PicturePrefetch {
  public:
    // Pictures at start + i * frameDuration for every i with i * frameDuration < duration.
    PicturePrefetch(std::shared_ptr<FrameSource> source, const Time& start, const Time& duration,
                    const Time& frameDuration, const QSize& size, const std::atomic<bool>& cancelRequested);
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // The next picture in order; an empty optional once every picture has been handed out. A picture with
    // an error ends the sequence.
    std::optional<FrameSource::Picture> next();

  private:
    void produce();

    static constexpr size_t kAhead = 3;
    std::shared_ptr<FrameSource> source_;
    const Time start_, duration_, frameDuration_;
    const QSize size_;
    const std::atomic<bool>& cancelRequested_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<FrameSource::Picture> ready_;
    bool finished_ = false;  // the producer handed out its last picture
    bool stopping_ = false;  // the consumer is gone
    std::thread thread_;
};

}  // namespace media
