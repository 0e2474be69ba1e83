// media::Waveform — the loudness outline of a file's sound: per channel, `pointCount` peak values in [0, 1]
// (0 silence, 1 full scale), each the largest absolute sample of its equal stretch of the file. No
// channels and 0 points for a file without readable sound. A plain value; any thread.
#pragma once

#include <QList>
#include <QVector>

namespace media {

struct Waveform {
    QList<QVector<float>> channels;
    int pointCount = 0;

    bool isEmpty() const { return pointCount == 0 || channels.isEmpty(); }
    // Bytes the values take, for cache bounds.
    qsizetype byteSize() const { return qsizetype(channels.size()) * pointCount * qsizetype(sizeof(float)); }
};

}  // namespace media
