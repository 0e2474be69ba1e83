// media::AudioOutput — where a player's sound goes, and the clock it plays by. Two sinks implement it:
// AudioSinkDevice, a Qt Multimedia sink on the default output device, and SilentAudioSink, which plays
// nothing and runs by the main queue's clock (tests, headless machines, CI). Both pull their samples from
// an AudioOutputSource and count the sound they have played: while a player plays, that count is its
// clock (audio is the master clock).
//
// A device can go away while it plays (unplugged, its sound server gone): the sink then answers isLost(),
// its played count stands still, and the player carries on by a silent sink from where the sound stopped.
//
// AudioOutput::create chooses the sink. The environment variable VT_AUDIO_SINK=silent (or the kind
// Silent) forces the silent sink; otherwise a device sink is tried and the silent sink is used whenever
// there is no application object, no multimedia backend or no output device, so choosing never fails.
//
// Owned by one player; its control calls (start, stop, playedMicroseconds) belong to the main thread. The
// source may be read on the sink's own thread.
#pragma once

#include "platform/media/AudioDecoderFormat.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace media {

// What a sink plays: interleaved 32-bit float frames in the sink's format, read in order.
class AudioOutputSource {
  public:
    virtual ~AudioOutputSource() = default;
    // Copies up to `maxFrames` frames that are ready into `out` and answers how many; never waits.
    virtual int readFrames(float* out, int maxFrames) = 0;
    // Passes over `frames` frames unheard (a sink without a device keeps time without playing them).
    virtual void skipFrames(int64_t frames) = 0;
};

enum class AudioOutputKind {
    Automatic,  // the silent sink when VT_AUDIO_SINK=silent or no device can be opened, else the device
    Device,     // the device sink, falling back to the silent sink when there is none
    Silent,
};

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;

    // Never null: the silent sink stands in for a device that cannot be had.
    static std::unique_ptr<AudioOutput> create(AudioOutputKind kind = AudioOutputKind::Automatic,
                                               const AudioFormat& wanted = AudioFormat{});
    // True when VT_AUDIO_SINK asks for the silent sink.
    static bool silentSinkForced();

    // The format the source must deliver (always Float32 samples; rate and channels are the sink's).
    virtual AudioFormat format() const = 0;
    // "silent" or "device".
    virtual QString kindName() const = 0;

    // Starts pulling from `source` (held until stop) and restarts the played count at 0.
    virtual void start(std::shared_ptr<AudioOutputSource> source) = 0;
    // Stops at once: what is buffered and not yet heard is dropped.
    virtual void stop() = 0;
    virtual bool isStarted() const = 0;
    // Microseconds of sound played since start(); the player's clock while it plays. 0 while stopped; a
    // device waiting for samples that are not ready holds it still.
    virtual int64_t playedMicroseconds() = 0;
    // The device failed while started: nothing more is played and the played count no longer moves.
    virtual bool isLost() const { return false; }
};

}  // namespace media
