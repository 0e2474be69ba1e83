// AudioAmrConverter — converts between WAV and AMR-NB files ("#!AMR\n" followed by 20 ms frames of 8 kHz
// mono speech) with opencore-amr. `wavToAmr` takes any audio the media layer reads (a WAV in practice),
// mixed to mono at 8 kHz, and encodes it at 12.2 kbit/s; the last frame is padded with silence, so the AMR
// file is at most one frame (160 samples) longer. `amrToWav` decodes every frame into a 16-bit mono 8 kHz
// WAV. Files are written whole under a temporary name and renamed into place, so a failure leaves no
// half-written file. Stateless; any thread (the work runs on the calling thread).
#pragma once

#include "platform/core/Error.h"

#include <QString>

class AudioAmrConverter {
  public:
    static constexpr int kSampleRate = 8000;
    static constexpr int kFrameSamples = 160;  // 20 ms

    static core::Error wavToAmr(const QString& wavPath, const QString& amrPath);
    // A file without the AMR-NB magic, with a frame of an unknown type, or cut inside a frame is refused.
    static core::Error amrToWav(const QString& amrPath, const QString& wavPath);
};
