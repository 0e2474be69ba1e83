// media::SilentAudioSink — an AudioOutput without a device: it plays nothing and its played time is the
// time that has passed on a clock since start() — by default core::MainQueue::now(), so a test that
// installs a core::VirtualClock moves playback exactly as far as it moves the clock. Whenever the played
// time is read it passes over the source's frames up to that point, as a device would consume them.
//
// Owned by one player; main thread (the clock function must be callable there).
#pragma once

#include "platform/media/AudioOutput.h"

#include <functional>

namespace media {

class SilentAudioSink : public AudioOutput {
  public:
    using Clock = std::function<double()>;  // seconds, never going back
    explicit SilentAudioSink(const AudioFormat& format = AudioFormat{}, Clock clock = {});

    AudioFormat format() const override { return format_; }
    QString kindName() const override { return QStringLiteral("silent"); }
    void start(std::shared_ptr<AudioOutputSource> source) override;
    void stop() override;
    bool isStarted() const override { return started_; }
    int64_t playedMicroseconds() override;

  private:
    AudioFormat format_;
    Clock clock_;
    std::shared_ptr<AudioOutputSource> source_;
    bool started_ = false;
    double startedAt_ = 0;
    int64_t consumedFrames_ = 0;
};

}  // namespace media
