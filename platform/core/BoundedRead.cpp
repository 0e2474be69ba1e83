#include "platform/core/BoundedRead.h"

#include <algorithm>

namespace core {

QByteArray readAtMost(QIODevice& device, qint64 limit) {
    constexpr qint64 kPiece = 1 << 20;
    QByteArray data;
    const qint64 expected = device.bytesAvailable();
    if (expected > 0) data.reserve(qsizetype(std::min(expected, limit) + 1));
    while (data.size() <= limit) {
        const QByteArray more = device.read(std::min(kPiece, limit + 1 - qint64(data.size())));
        if (more.isEmpty()) break;
        data += more;
    }
    return data;
}

}  // namespace core
