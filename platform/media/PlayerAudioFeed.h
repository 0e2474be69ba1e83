// media::PlayerAudioFeed — the player's sound on its way to the AudioOutput: a worker thread mixes the
// item's audio through its CompositionReader a short way ahead of the sink into a ring of sample frames
// numbered by composition time (frame n is time n / sampleRate), and the sink reads them in order. A
// restart drops everything mixed and starts again at a new frame, so pause and seek are heard at once;
// frames a silent sink passes over are never mixed late. The volume is applied as frames are read, so a
// change is heard with the next read.
//
// Owned by one Player. setReader, restart, stop and setVolume belong to the player's thread (main);
// readFrames and skipFrames to the sink (any one thread at a time).
#pragma once

#include "platform/media/AudioOutput.h"
#include "platform/media/CompositionReader.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/WorkerShutdown.h"
#include <vector>

namespace media {

class PlayerAudioFeed : public AudioOutputSource {
  public:
    // How far ahead of the sink the feed mixes.
    static constexpr double kLeadSeconds = 0.5;

    explicit PlayerAudioFeed(const AudioFormat& format);
    ~PlayerAudioFeed() override;
    PlayerAudioFeed(const PlayerAudioFeed&) = delete;
    PlayerAudioFeed& operator=(const PlayerAudioFeed&) = delete;

    const AudioFormat& format() const { return format_; }
    // The reader to mix from (null: silence). Takes effect at the next restart.
    void setReader(std::shared_ptr<CompositionReader> reader);
    // Drops what was mixed and mixes on from `frame`; `audible` false feeds silence (the clock still runs).
    void restart(int64_t frame, bool audible);
    // Drops what was mixed and mixes nothing until the next restart.
    void stop();
    void setVolume(float volume) { volume_.store(volume); }

    int readFrames(float* out, int maxFrames) override;
    void skipFrames(int64_t frames) override;

  private:
    void run();
    void halt();  // ends and joins the worker thread; harmless when it has ended
    bool wantsMore() const;

    AudioFormat format_;
    int capacity_;             // frames in the ring
    std::vector<float> ring_;  // frame n at (n % capacity_) * channels
    std::atomic<float> volume_{1.0f};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<CompositionReader> nextReader_;
    std::shared_ptr<CompositionReader> reader_;
    bool active_ = false;
    bool audible_ = true;
    uint64_t generation_ = 0;
    int64_t readPos_ = 0;   // next frame the sink reads
    int64_t writePos_ = 0;  // next frame to mix; readPos_ <= writePos_ <= readPos_ + capacity_
    bool stopping_ = false;
    std::thread thread_;
    core::WorkerShutdown::Registration shutdown_ = 0;
};

}  // namespace media
