#include "platform/core/BoundedRead.h"

#include <algorithm>

namespace core {

QByteArray readAtMost(QIODevice& device, qint64 limit) {
    // Read straight into the result: the first piece is what the device says it holds and one byte more
    // (to see whether there is more), later ones a mebibyte each, until a read gives less than asked for
    // (for a file, its end).
    constexpr qint64 kPiece = 1 << 20;
    const qint64 available = device.bytesAvailable();
    qint64 piece = available > 0 ? available + 1 : kPiece;
    QByteArray data;
    qint64 size = 0;
    while (size <= limit) {
        const qint64 want = std::min(piece, limit + 1 - size);
        data.resize(qsizetype(size + want));
        const qint64 got = device.read(data.data() + size, want);
        if (got <= 0) break;
        size += got;
        if (got < want) break;
        piece = kPiece;
    }
    data.resize(qsizetype(size));
    return data;
}

}  // namespace core
