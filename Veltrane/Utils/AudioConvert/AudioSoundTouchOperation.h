// AudioSoundTouchOperation — a background operation that changes the tempo, pitch and rate of a file of
// raw 16-bit signed little-endian interleaved PCM with SoundTouch and writes the result as a WAV file.
// `create` answers the core::QueueOperation to add to a core::OperationQueue (and to cancel); the work runs
// on the queue's thread and its result reaches `action` on the main thread: the output path when the WAV
// file was written, an empty string otherwise; nothing at all once the operation is cancelled.
//
// Every input frame reaches the output: the processor is flushed at the end, and samples are counted per
// channel. A source that cannot be read is a failure and leaves no file.
#pragma once

#include "platform/core/Error.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace core {
class QueueOperation;
}

class AudioSoundTouchOperation {
  public:
    using Action = std::function<void(const QString& outputPath)>;

    struct Settings {
        QString srcPath;
        QString outputPath;
        int32_t audioSampleRate = 44100;  // Hz
        int32_t audioTempoChange = 0;     // percent; above -100
        int32_t audioPitch = 0;           // semitones
        int32_t audioRate = 0;            // percent; above -100
        int32_t audioChannels = 1;        // 1 to 16
    };

    static std::shared_ptr<core::QueueOperation> create(Action action, const QString& sourcePath,
                                                        const QString& audioOutputPath,
                                                        int32_t audioSampleRate, int32_t audioTempoChange,
                                                        int32_t audioPitch, int32_t audioRate,
                                                        int32_t audioChannels);

    // The processing itself on the calling thread: reads, changes, writes the WAV file (replacing one there,
    // atomically). `isCancelled`, when given, is polled between blocks; a cancelled run writes nothing.
    static core::Error process(const Settings& settings, const std::function<bool()>& isCancelled = {});
};
