// core::KeyedArchiver — writes a value tree as a keyed archive (binary property list; layout and the
// encodings of each built-in class in ArchiveFormat.h). The values it takes are those of ArchiveTypes.h;
// objects of the program implement core::Codable and write their fields through the encode* calls below,
// which resemble the platform's keyed coder. An object reached twice through the same shared_ptr is written
// once and referred to twice; a cycle of objects is refused, as is a value that has no archived form.
//
//   core::ArchivingResult r = core::KeyedArchiver::archivedDataWithRootObject(QVariantMap{
//       {"archiveRatio", 0}, {"archiveList", tracks}});
//   if (!r.ok()) log(r.error.message);
//
// One archiver per call; it lives on the calling thread and is handed to Codable::encode only.
#pragma once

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
class ValueWriter;
}

class KeyedArchiver {
  public:
    // The archive of `root` (a null QVariant archives a nil root), or an error (domain kArchiveErrorDomain).
    static ArchivingResult archivedDataWithRootObject(const QVariant& root);

    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;
    ~KeyedArchiver();

    // Field writers for Codable::encode: each stores one value of the object being written under `key`.
    // A value written as an object (a reference into the object table).
    void encodeObject(const QVariant& object, const QString& key);
    // Plain values stored in place.
    void encodeInteger(qint64 value, const QString& key);
    void encodeDouble(double value, const QString& key);
    void encodeBool(bool value, const QString& key);
    // The text forms "{x, y}", "{w, h}" and "{{x, y}, {w, h}}", each stored as a string object.
    void encodePoint(const QPointF& point, const QString& key);
    void encodeSize(const QSizeF& size, const QString& key);
    void encodeRect(const QRectF& rect, const QString& key);
    // A media time or range as its dictionary form.
    void encodeCMTime(const ArchivedTime& time, const QString& key);
    void encodeCMTimeRange(const ArchivedTimeRange& range, const QString& key);
    // Data holding a separate keyed archive of `root` (read back with decodeArchivedObjectForKey).
    void encodeArchivedObject(const QVariant& root, const QString& key);
    // Makes the whole archiving fail with `error` (the first failure wins).
    void failWithError(const Error& error);

  private:
    friend class archive::ValueWriter;
    KeyedArchiver();
    // `outerDepth`: how deep the object whose field holds this archive lies (see encodeArchivedObject).
    static ArchivingResult archive(const QVariant& root, int outerDepth);
    struct State;
    std::unique_ptr<State> d_;
};

}  // namespace core
