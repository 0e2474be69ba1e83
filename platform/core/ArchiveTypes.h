// The values a keyed archive holds, as C++ types. core::KeyedArchiver writes and core::KeyedUnarchiver reads
// them; everything travels in a QVariant:
//   QString, bool, signed integers (int, qint64...; read back as qint64), double (float written as double),
//   QByteArray (data), QUrl, QVariantList / QStringList (arrays), QVariantMap (dictionaries with string
//   keys), QPointF / QSizeF / QRectF (and their integer forms; value objects), core::ArchivedTime and
//   core::ArchivedTimeRange (value objects holding a media time or range), core::ArchivedRange (a range
//   value), core::ArchivedFont, core::ArchivedColor, and objects of the application as
//   std::shared_ptr<core::Codable>.
// A null QVariant is the archive's nil.
//
// core::Codable is what a class implements to be archived as an object of its own: it names its class (and
// the classes it descends from) and writes its fields; reading goes through a factory registered by class
// name (core::ArchiveClassRegistry). Plain value types: use them from any thread.
#pragma once

#include "platform/core/Error.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace core {

class KeyedArchiver;

// An object that archives itself under keys, like the platform's keyed coding protocol.
class Codable {
  public:
    virtual ~Codable() = default;
    // The class name recorded in the archive; the registered factory of this name reads it back.
    virtual QString archivedClassName() const = 0;
    // The names of the classes it descends from, nearest first (the archive appends "NSObject").
    virtual QStringList archivedSuperclassNames() const { return {}; }
    // Writes the fields through the coder's encode* calls. Runs on the archiving thread.
    virtual void encode(KeyedArchiver& coder) const = 0;
};

using CodablePtr = std::shared_ptr<Codable>;

// A media time as plain numbers (the media library converts it to and from its own time type).
// All zero is the invalid time.
struct ArchivedTime {
    qint64 value = 0;
    qint32 timescale = 0;
    quint32 flags = 0;
    qint64 epoch = 0;
    bool operator==(const ArchivedTime&) const = default;
};

struct ArchivedTimeRange {
    ArchivedTime start;
    ArchivedTime duration;
    bool operator==(const ArchivedTimeRange&) const = default;
};

// A range of indexes (location and length), as a range value of the platform holds one.
struct ArchivedRange {
    quint64 location = 0;
    quint64 length = 0;
    bool operator==(const ArchivedRange&) const = default;
};

// A font by name (a family, or a font name such as "Helvetica-Bold"), point size and traits
// (kItalicTrait | kBoldTrait).
struct ArchivedFont {
    enum Trait : quint32 { kItalicTrait = 1u << 0, kBoldTrait = 1u << 1 };
    QString family;
    double size = 0;
    quint32 traits = 0;
    bool operator==(const ArchivedFont&) const = default;
};

// An RGBA colour, each component 0...1.
struct ArchivedColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const ArchivedColor&) const = default;
};

// What KeyedArchiver::archivedDataWithRootObject answers: the archive, or why there is none.
struct ArchivingResult {
    QByteArray data;
    Error error;
    bool ok() const { return error.isNull(); }
};

// What KeyedUnarchiver::unarchive answers: the root value (null for a nil root), or why there is none.
struct UnarchivingResult {
    QVariant root;
    Error error;
    bool ok() const { return error.isNull(); }
};

// Error domain and codes of both the archiver and the unarchiver.
inline const QString kArchiveErrorDomain = QStringLiteral("core.KeyedArchive");
enum class ArchiveErrorCode : int {
    EmptyData = 1,         // no bytes at all
    NotPropertyList = 2,   // neither a binary nor an XML property list
    Damaged = 3,           // the property list cannot be read, or breaks a structural or size limit
    NotKeyedArchive = 4,   // a property list, but not a keyed archive
    BadReference = 5,      // a reference outside the object table, or a cycle of references
    TooDeep = 6,           // objects nested beyond the depth limit
    UnknownClass = 7,      // a class that is neither built in nor registered
    BadObject = 8,         // an object whose fields do not have the types its class needs
    UnsupportedValue = 9,  // archiving: a value that has no archived form
    Refused = 10,          // a Codable's own decode or encode reported failure
};

}  // namespace core

// Declared before any use below, so that no compiler sees the metatype instantiated before it is declared.
Q_DECLARE_METATYPE(core::CodablePtr)
Q_DECLARE_METATYPE(core::ArchivedTime)
Q_DECLARE_METATYPE(core::ArchivedTimeRange)
Q_DECLARE_METATYPE(core::ArchivedRange)
Q_DECLARE_METATYPE(core::ArchivedFont)
Q_DECLARE_METATYPE(core::ArchivedColor)

namespace core {

// A Codable held in a QVariant, and back (nullptr when the variant holds no object of class T).
template <class T>
QVariant variantFromObject(const std::shared_ptr<T>& object) {
    return QVariant::fromValue(std::static_pointer_cast<Codable>(object));
}

template <class T>
std::shared_ptr<T> objectFromVariant(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<CodablePtr>()) return nullptr;
    return std::dynamic_pointer_cast<T>(value.value<CodablePtr>());
}

// A list of objects as an archivable array, and back (entries that are no object of class T are left out).
template <class T>
QVariantList variantListFromObjects(const QList<std::shared_ptr<T>>& objects) {
    QVariantList list;
    list.reserve(objects.size());
    for (const auto& object : objects) list.append(variantFromObject(object));
    return list;
}

template <class T>
QList<std::shared_ptr<T>> objectsFromVariantList(const QVariantList& values) {
    QList<std::shared_ptr<T>> objects;
    for (const QVariant& value : values)
        if (auto object = objectFromVariant<T>(value)) objects.append(std::move(object));
    return objects;
}

}  // namespace core
