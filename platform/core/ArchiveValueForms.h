// Reading the built-in value objects of a keyed archive whose forms go beyond a field or two: value objects
// (NSValue), colours (NSColor) and fonts (NSFont), in the platform's forms and in the first forms this
// program wrote (the layouts are in ArchiveFormat.h), and the dictionary forms of media times. Used by
// core::KeyedUnarchiver and core::KeyedArchiver only; pure functions over one object's fields.
#pragma once

#include "platform/core/ArchivePlist.h"
#include "platform/core/ArchiveTypes.h"

#include <QByteArray>
#include <QVariant>

#include <initializer_list>
#include <optional>

namespace core::archive {

// The fields of the object being read.
class ObjectFields {
  public:
    virtual ~ObjectFields() = default;
    // The field's node with a reference followed (nullptr when the field is absent or nil).
    virtual plist_t node(const char* key) = 0;
    // The field as a value: a reference is read as an object, a plain value taken as it is.
    virtual QVariant value(const char* key) = 0;
};

// What reading one built-in object gives: its value; or nil without a reason, for a kind of value this
// program does not know (only the field that holds it reads as nil); or nil and why the object is broken.
struct BuiltInValue {
    QVariant value;
    const char* brokenBecause = nullptr;
};

BuiltInValue readValueObject(ObjectFields& fields);
BuiltInValue readColorObject(ObjectFields& fields);
BuiltInValue readFontObject(ObjectFields& fields);

// The text under which colours keep their components ("NSRGB" and its kin): numbers parted by blanks, each
// in its shortest form that reads back exactly, and a closing NUL.
QByteArray colorComponentsText(std::initializer_list<double> components);

// A media time or range from its dictionary form; std::nullopt when the value has another form.
std::optional<ArchivedTime> timeFromVariant(const QVariant& value);
std::optional<ArchivedTimeRange> timeRangeFromVariant(const QVariant& value);

}  // namespace core::archive
