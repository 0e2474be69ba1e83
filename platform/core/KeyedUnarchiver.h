// core::KeyedUnarchiver — reads a keyed archive written by core::KeyedArchiver (or any writer of the same
// form, the platform's own included; see ArchiveFormat.h), in the binary or the XML property-list form,
// back into the values of ArchiveTypes.h. Objects of the program come to life only through factories
// registered by class name (core::ArchiveClassRegistry); a factory reads its fields through the
// decode*ForKey calls below, which resemble the platform's keyed coder.
//
// Untrusted input is expected: the property list's structure is checked before it is parsed (nesting, and an
// expanded size in proportion to the file's); every value's type is checked; references outside the object
// table, cycles, nesting deeper than kMaxObjectDepth (ArchiveFormat.h), unknown classes and broken objects
// make the whole read fail with a core::Error (domain kArchiveErrorDomain) instead of a partial result. A
// built-in value object of a kind this reader does not know (an NSValue of edge insets) reads as nil, so
// only the field holding it is lost. A field of the wrong type read through a typed call
// (decodeIntegerForKey on a string) answers that call's default, like a missing field. An object referred
// to twice comes back as one shared object.
//
//   core::UnarchivingResult r = core::KeyedUnarchiver::unarchive(fileBytes);
//   if (!r.ok()) ...; const QVariantMap root = r.root.toMap();
//
// One unarchiver per call, on the calling thread; it is handed to the factories only.
#pragma once

#include "platform/core/ArchiveClassRegistry.h"
#include "platform/core/ArchiveTypes.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <memory>

namespace core {

namespace archive {
class ValueReader;
}

class KeyedUnarchiver {
  public:
    // The root value of the archive in `data`, objects made through `registry`.
    static UnarchivingResult unarchive(const QByteArray& data,
                                       const ArchiveClassRegistry& registry = ArchiveClassRegistry::shared());

    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;
    ~KeyedUnarchiver();

    // Field readers for factories: each reads one field of the object being read. A missing field gives
    // the default (nil, 0, NO, zero geometry, the invalid time).
    bool containsValueForKey(const QString& key) const;
    QVariant decodeObjectForKey(const QString& key);
    template <class T>
    std::shared_ptr<T> decodeObjectOfClassForKey(const QString& key) {
        return objectFromVariant<T>(decodeObjectForKey(key));
    }
    // Numbers convert among themselves (a real is cut toward zero for an integer); a number written as an
    // object is read as well.
    qint64 decodeIntegerForKey(const QString& key);
    double decodeDoubleForKey(const QString& key);
    bool decodeBoolForKey(const QString& key);
    QPointF decodePointForKey(const QString& key);
    QSizeF decodeSizeForKey(const QString& key);
    QRectF decodeRectForKey(const QString& key);
    ArchivedTime decodeCMTimeForKey(const QString& key);
    ArchivedTimeRange decodeCMTimeRangeForKey(const QString& key);
    // The root of the keyed archive held as data under `key`, read with the same registry and limits; a
    // damaged nested archive fails the whole read.
    QVariant decodeArchivedObjectForKey(const QString& key);
    // Makes the whole read fail with `error` (the first failure wins).
    void failWithError(const Error& error);
    const Error& error() const;

  private:
    friend class archive::ValueReader;
    KeyedUnarchiver(const ArchiveClassRegistry& registry, int outerDepth);
    // `outerDepth`: how deep the archive holding this one already is.
    static UnarchivingResult unarchiveNested(const QByteArray& data, const ArchiveClassRegistry& registry,
                                             int outerDepth);
    struct State;
    std::unique_ptr<State> d_;
};

}  // namespace core
