// ZQAVItemArchiveKeys — small helpers the item classes share to write and read their "avitem.property."
// keys: numbers are written as number objects, and doubles read back through their single-precision value.
// Stateless; used on the archiving thread only.
#pragma once

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace ZQAVItemArchiveKeys {

inline QString key(const char* field) {
    return QStringLiteral("avitem.property.") + QLatin1String(field);
}

inline void writeDouble(core::KeyedArchiver& coder, double value, const char* field) {
    coder.encodeObject(value, key(field));
}
inline void writeBool(core::KeyedArchiver& coder, bool value, const char* field) {
    coder.encodeObject(value, key(field));
}
inline void writeInteger(core::KeyedArchiver& coder, qint64 value, const char* field) {
    coder.encodeObject(value, key(field));
}
// A string object, or nil for a null string.
inline void writeString(core::KeyedArchiver& coder, const QString& value, const char* field) {
    coder.encodeObject(value.isNull() ? QVariant() : QVariant(value), key(field));
}

inline double readFloat(core::KeyedUnarchiver& coder, const char* field) {
    return double(float(coder.decodeDoubleForKey(key(field))));
}
inline bool readBool(core::KeyedUnarchiver& coder, const char* field) {
    return coder.decodeBoolForKey(key(field));
}
inline qint64 readInteger(core::KeyedUnarchiver& coder, const char* field) {
    return coder.decodeIntegerForKey(key(field));
}
// The string, or a null string when the value is missing or of another type.
inline QString readString(core::KeyedUnarchiver& coder, const char* field) {
    const QVariant value = coder.decodeObjectForKey(key(field));
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}
inline QUrl readUrl(core::KeyedUnarchiver& coder, const char* field) {
    const QVariant value = coder.decodeObjectForKey(key(field));
    return value.metaType() == QMetaType::fromType<QUrl>() ? value.toUrl() : QUrl();
}
// A value object of type T (QSizeF, QRectF, core::ArchivedTimeRange...), or nullopt.
template <class T>
std::optional<T> readValue(core::KeyedUnarchiver& coder, const char* field) {
    const QVariant value = coder.decodeObjectForKey(key(field));
    if (value.metaType() != QMetaType::fromType<T>()) return std::nullopt;
    return value.value<T>();
}

}  // namespace ZQAVItemArchiveKeys
