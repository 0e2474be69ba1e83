/*
 * Builds the fixed header field by field at its byte offsets, with `put32` and `put16` storing
 * numbers little-endian on any host.
 */
#include "Veltrane/Utils/AudioConvert/WaveHeader.h"

#include <QtEndian>

#include <cstring>

namespace AudioConvert {

namespace {

void put32(char* at, quint32 value) {
    qToLittleEndian<quint32>(value, at);
}
void put16(char* at, quint16 value) {
    qToLittleEndian<quint16>(value, at);
}

}  // namespace

QByteArray createWaveHeader(quint32 dataLength, quint16 channels, quint32 sampleRate, quint16 bitsPerSample) {
    QByteArray header(kWaveHeaderSize, '\0');
    char* h = header.data();
    // Bytes per frame: 2 channels of 16 bits give 4, and at 44100 Hz a byte rate of 176400.
    const quint16 blockAlign = quint16(channels * bitsPerSample / 8);
    memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36; `dataLength` must leave
    // room for that in 32 bits.
    put32(h + 4, dataLength + 36);
    memcpy(h + 8, "WAVE", 4);
    memcpy(h + 12, "fmt ", 4);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, channels);
    put32(h + 24, sampleRate);
    put32(h + 28, quint32(blockAlign) * sampleRate);
    put16(h + 32, blockAlign);
    put16(h + 34, bitsPerSample);
    memcpy(h + 36, "data", 4);
    put32(h + 40, dataLength);
    return header;
}

}  // namespace AudioConvert
