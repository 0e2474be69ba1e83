/*
 * Hashes bytes with Qt's one-shot MD5 and spells the 16-byte digest as 32 characters.
 */
#include "platform/core/Md5.h"

#include <QCryptographicHash>

namespace core {

QString md5Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString md5Hex(const QString& text) { return md5Hex(text.toUtf8()); }

}  // namespace core
