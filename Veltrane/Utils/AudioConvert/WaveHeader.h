// createWaveHeader — the 44-byte header of a PCM WAV file ("RIFF"/"WAVE", a 16-byte "fmt " chunk, the
// "data" chunk's size), every number little-endian. Stateless; any thread.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace AudioConvert {

inline constexpr int kWaveHeaderSize = 44;

QByteArray createWaveHeader(quint32 dataLength, quint16 channels, quint32 sampleRate, quint16 bitsPerSample);

}  // namespace AudioConvert
