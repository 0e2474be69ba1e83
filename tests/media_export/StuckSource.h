// A source whose pictures (or, for `sound`, whose audio spans) wait from the `stopAt`-th on until
// `release`: its export's worker is stuck, as one held in a read of a mount that stopped answering.
#pragma once

#include "platform/media/AssetFrameSource.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace mediatest {

class StuckSource : public media::AssetFrameSource {
  public:
    StuckSource(std::shared_ptr<const media::Asset> asset, int stopAt, bool sound = false)
        : AssetFrameSource(std::move(asset)), stopAt_(stopAt), sound_(sound) {}
    Picture videoFrameAt(const media::Time& time, const QSize& size) override {
        if (!sound_) holdFrom(frames_++);
        return AssetFrameSource::videoFrameAt(time, size);
    }
    core::Error audioSamples(const media::Time& start, int frameCount, const media::AudioFormat& format,
                             float* out) override {
        if (sound_) holdFrom(spans_++);
        return AssetFrameSource::audioSamples(start, frameCount, format, out);
    }
    bool waitUntilStuck() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return stuck_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    void holdFrom(int call) {
        if (call < stopAt_) return;
        std::unique_lock lock(mutex_);
        stuck_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }

    const int stopAt_;
    const bool sound_;
    int frames_ = 0, spans_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stuck_ = false, released_ = false;
};

}  // namespace mediatest
