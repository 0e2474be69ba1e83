// Binary property lists built byte by byte in the shape of an expansion attack: `levels` containers, each
// referring `fanout` times to the one below, over a single `false`. Expanded, the tree has
// 1 + fanout + ... + fanout^levels nodes though the file holds levels + 1 objects. `padding` adds a data
// object of that many bytes that nothing refers to (a larger file of the same shape). Shared by the keyed
// archive tests and the expansion benchmark; header-only so that the benchmark needs no test library.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

namespace archivetest {

inline QByteArray expansionPlist(int levels, int fanout, qsizetype padding = 0) {
    auto bigEndian32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToBigEndian(v, b.data());
        return b;
    };
    QByteArray body("bplist00");
    QList<quint32> offsets;
    offsets.append(quint32(body.size()));
    body.append(char(0x08));  // false
    for (int level = 1; level <= levels; ++level) {
        offsets.append(quint32(body.size()));
        if (fanout < 15) {
            body.append(char(0xA0 | fanout));
        } else {
            body.append(char(0xAF));
            body.append(char(0x12));  // a 4-byte count follows
            body.append(bigEndian32(quint32(fanout)));
        }
        for (int i = 0; i < fanout; ++i) body.append(bigEndian32(quint32(level - 1)));
    }
    if (padding > 0) {
        offsets.append(quint32(body.size()));
        body.append(char(0x4F));  // data with a 4-byte length
        body.append(char(0x12));
        body.append(bigEndian32(quint32(padding)));
        body.append(QByteArray(padding, 'x'));
    }
    const quint64 tableAt = quint64(body.size());
    for (quint32 offset : offsets) body.append(bigEndian32(offset));
    QByteArray trailer(32, 0);
    trailer[6] = 4;  // offset size
    trailer[7] = 4;  // reference size
    qToBigEndian(quint64(offsets.size()), trailer.data() + 8);
    qToBigEndian(quint64(levels), trailer.data() + 16);  // the top object: the outermost container
    qToBigEndian(tableAt, trailer.data() + 24);
    return body + trailer;
}

}  // namespace archivetest
