// kit::SoundPlayer — plays a short WAV file once without waiting for its end (the export-finished chime,
// the kit's named sounds). Silent, never an error, when the file is missing or the machine has no audio
// output (tests, headless). The effect being played is kept until it ends. Main thread only.
#pragma once

#include <QString>

namespace kit::SoundPlayer {

// Answers whether playing was started.
bool play(const QString& wavPath);
// Whether the system offers an audio output at all.
bool hasAudioOutput();

}  // namespace kit::SoundPlayer
