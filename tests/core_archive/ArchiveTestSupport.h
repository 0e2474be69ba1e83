// Shared pieces of the keyed-archive tests: a Codable test class that uses every kind of field, and
// libplist helpers to open an archive's property list, change it and write it back.
#pragma once

#include "platform/core/ArchiveClassRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <plist/plist.h>

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <memory>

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

}  // namespace archivetest
