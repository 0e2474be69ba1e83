// MD5 digests as lowercase hexadecimal text, as used for cache file and folder names.
#pragma once

#include <QByteArray>
#include <QString>

namespace core {

QString md5Hex(const QByteArray& bytes);
// The digest of the text's UTF-8 bytes.
QString md5Hex(const QString& text);

}  // namespace core
