// Shared pieces of the keyed-archive tests: a Codable test class that uses every kind of field, libplist
// helpers to open an archive's property list, change it and write it back, and a keyed archive built by
// hand, entry by entry, as another writer (the platform's) lays it out.
#pragma once

#include "platform/core/ArchiveClassRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <plist/plist.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUrl>

#include <initializer_list>
#include <memory>
#include <utility>

namespace archivetest {

// A timeline-item-like object with one field of each kind the archive offers.
class TestClip : public core::Codable {
  public:
    QString title;
    qint64 trackID = 0;
    double speed = 0;
    bool muted = false;
    QUrl url;
    QRectF cropFrame;                   // encodeRect (text in place)
    QSizeF scaleSize;                   // encodeSize
    QPointF anchor;                     // encodePoint
    QVariant defaultSize;               // an NSValue object (QSizeF)
    core::ArchivedTime start;           // encodeCMTime
    core::ArchivedTimeRange timeRange;  // encodeCMTimeRange
    core::ArchivedFont font;
    core::ArchivedColor color;
    QVariantList gaussAreas;  // an archive nested in data
    std::shared_ptr<TestClip> next;
    QList<std::shared_ptr<TestClip>> children;

    QString archivedClassName() const override { return QStringLiteral("TestClip"); }
    QStringList archivedSuperclassNames() const override { return {QStringLiteral("TestBase")}; }
    void encode(core::KeyedArchiver& coder) const override;
    static core::CodablePtr decode(core::KeyedUnarchiver& coder);

    // Field by field, `next` and `children` compared by their own fields.
    bool sameFields(const TestClip& other) const;
};

// A clip with every field set to something other than its default.
std::shared_ptr<TestClip> makeFullClip(const QString& title);
void registerTestClip(core::ArchiveClassRegistry& registry);

// The archive's property list (nullptr when libplist cannot read it); the caller frees it.
plist_t parsePlist(const QByteArray& archive);
QByteArray writePlist(plist_t plist);
plist_t objectsOf(plist_t archive);
// Index in "$objects" of the first object whose class entry is named `className`, or -1.
int indexOfObjectOfClass(plist_t archive, const QString& className);
int countObjectsOfClass(plist_t archive, const QString& className);
// The object at `uid` of the archive's "$objects" (not owned).
plist_t objectAt(plist_t archive, uint64_t uid);
// The UID a field holds, or -1 when it holds no UID.
qint64 uidOf(plist_t object, const char* key);
// The same archive in the XML form.
QByteArray xmlFromBinary(const QByteArray& archive);

// A keyed archive written entry by entry. "$objects" begins with "$null"; each add answers the new entry's
// UID.
class HandArchive {
  public:
    using Fields = std::initializer_list<std::pair<const char*, plist_t>>;
    HandArchive();
    ~HandArchive();
    HandArchive(const HandArchive&) = delete;
    HandArchive& operator=(const HandArchive&) = delete;

    uint64_t add(plist_t node);
    uint64_t addString(const char* text) { return add(plist_new_string(text)); }
    // An object of `className` (its class entry made once per name) with `fields`.
    uint64_t addObject(const char* className, Fields fields);
    // The binary archive with `root` as its root object.
    QByteArray archive(uint64_t root) const;

  private:
    plist_t objects_;
    QHash<QByteArray, uint64_t> classes_;
};

// Helpers for hand-made fields.
plist_t uidNode(uint64_t uid);
plist_t dataNode(const char* bytes, qsizetype length);

}  // namespace archivetest
