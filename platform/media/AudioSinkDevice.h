// media::AudioSinkDevice — the AudioOutput of a real sound device: a Qt Multimedia QAudioSink on the
// default output, pulling 32-bit float frames (converted to 16-bit when the device takes no float) from
// its source. Its played time is the sink's processed time less the silence it had to fill in while its
// source had nothing ready, so a feed that runs dry holds the player's clock still instead of skipping
// sound.
//
// Made by AudioOutput::create; owned by one player; main thread (the sink pulls on the main thread's
// event loop, from a source that only copies what is ready). Qt Multimedia stays out of this header, so
// users of vt_media need not link it.
#pragma once

#include "platform/media/AudioOutput.h"

#include <memory>

namespace media {

class AudioSinkDevice : public AudioOutput {
  public:
    // Null when there is no application object, no multimedia backend or no output device.
    static std::unique_ptr<AudioSinkDevice> create(const AudioFormat& wanted);
    ~AudioSinkDevice() override;

    AudioFormat format() const override { return format_; }
    QString kindName() const override { return QStringLiteral("device"); }
    void start(std::shared_ptr<AudioOutputSource> source) override;
    void stop() override;
    bool isStarted() const override { return started_; }
    int64_t playedMicroseconds() override;
    // The sink stopped with an error of its own while started (the device went away or cannot be written).
    bool isLost() const override;

  private:
    struct Device;
    explicit AudioSinkDevice(std::unique_ptr<Device> device);

    std::unique_ptr<Device> device_;
    AudioFormat format_;
    bool started_ = false;
};

}  // namespace media
