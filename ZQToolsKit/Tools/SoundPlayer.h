// kit::SoundPlayer — plays a short WAV file once without waiting for its end (the export-finished chime,
// the kit's named sounds). Silent, never an error, when the file is missing or the machine has no audio
// output (tests, headless). The effect being played is kept until it ends. Main thread only.
#pragma once

#include <QString>

#include <functional>

namespace kit::SoundPlayer {

// Answers whether playing was started.
bool play(const QString& wavPath);
// Whether the system offers an audio output at all.
bool hasAudioOutput();

// For tests: while set, every play request goes to the recorder (with the path as asked) instead of the
// audio output, and play answers true. An empty function restores the audio output.
void setPlayRecorderForTesting(std::function<void(const QString& wavPath)> recorder);

}  // namespace kit::SoundPlayer
