// Animated pictures with chosen frame delays, made in memory for the tests of picture decoding and of the
// media framework: a tiny GIF with a delay per frame, and an APNG whose frame delays are rewritten.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstdint>
#include <utility>

namespace testsupport {

// A 1 x 1 GIF89a with one frame per delay (hundredths of a second); frame i shows black for even i and
// white for odd i.
inline QByteArray gifWithDelays(const QList<int>& delaysInHundredths) {
    QByteArray gif("GIF89a");
    gif.append("\x01\x00\x01\x00\x80\x00\x00", 7);  // 1 x 1, global colour table of two entries
    gif.append("\x00\x00\x00\xff\xff\xff", 6);      // black, white
    for (int i = 0; i < delaysInHundredths.size(); ++i) {
        const int delay = delaysInHundredths[i];
        gif.append("\x21\xf9\x04\x00", 4);
        gif.append(char(delay & 0xff));
        gif.append(char((delay >> 8) & 0xff));
        gif.append("\x00\x00", 2);
        gif.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        // LZW, minimum code size 2: clear, the pixel's index, end.
        gif.append(i % 2 == 0 ? QByteArray("\x02\x02\x44\x01\x00", 5) : QByteArray("\x02\x02\x4c\x01\x00", 5));
    }
    gif.append(';');
    return gif;
}

// The CRC-32 that PNG chunks carry over their type and data.
inline quint32 pngCrc(const char* bytes, qsizetype size) {
    quint32 crc = 0xffffffffu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= uchar(bytes[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// `apng` with the delay of its frame k set to delays[k] (numerator, denominator), for as many frames as
// there are delays; the chunks' CRCs are made anew.
inline QByteArray apngWithDelays(QByteArray apng, const QList<std::pair<int, int>>& delays) {
    qsizetype at = 8;
    int frame = 0;
    while (at + 12 <= apng.size() && frame < delays.size()) {
        const quint32 length = qFromBigEndian<quint32>(apng.constData() + at);
        if (apng.mid(at + 4, 4) == "fcTL" && length >= 26) {
            char* data = apng.data() + at + 8;
            qToBigEndian<quint16>(quint16(delays[frame].first), data + 20);
            qToBigEndian<quint16>(quint16(delays[frame].second), data + 22);
            qToBigEndian<quint32>(pngCrc(apng.constData() + at + 4, 4 + qsizetype(length)), data + length);
            ++frame;
        }
        at += 12 + qsizetype(length);
    }
    return apng;
}

// `apng` cut to its first delays.size() frames, frame k lasting delays[k] (numerator, denominator): the later
// frames' control and data chunks are dropped and the animation chunk counts what is left.
inline QByteArray apngOfFrames(const QByteArray& apng, const QList<std::pair<int, int>>& delays) {
    const QByteArray retimed = apngWithDelays(apng, delays);
    QByteArray cut = retimed.left(8);
    qsizetype at = 8;
    int frames = 0;
    while (at + 12 <= retimed.size()) {
        const quint32 length = qFromBigEndian<quint32>(retimed.constData() + at);
        const QByteArray type = retimed.mid(at + 4, 4);
        if (type == "fcTL") ++frames;
        if (frames <= delays.size() || (type != "fcTL" && type != "fdAT")) {
            QByteArray chunk = retimed.mid(at, 12 + qsizetype(length));
            if (type == "acTL" && length >= 8) {
                qToBigEndian<quint32>(quint32(delays.size()), chunk.data() + 8);
                qToBigEndian<quint32>(pngCrc(chunk.constData() + 4, 4 + qsizetype(length)),
                                      chunk.data() + 8 + length);
            }
            cut.append(chunk);
        }
        at += 12 + qsizetype(length);
    }
    return cut;
}

}  // namespace testsupport
