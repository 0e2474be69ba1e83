// The layout of a keyed archive, shared by core::KeyedArchiver and core::KeyedUnarchiver.
//
// Container: a binary property list, a dictionary
//   "$archiver" "NSKeyedArchiver", "$version" 100000, "$top" {"root": UID}, "$objects" [...]
// "$objects"[0] is the string "$null" (UID 0 is nil). Strings, numbers and data are stored as they are in
// "$objects"; every other object is a dictionary with "$class": UID of a class entry
// {"$classname": name, "$classes": [name, superclasses..., "NSObject"]} plus its keyed fields. A field
// written by encodeObject holds a UID; encodeInteger/Double/Bool and the point/size/rect forms are stored
// in place. A key beginning with "$" is stored with one more "$" in front.
//
// Built-in classes:
//   NSArray / NSMutableArray         "NS.objects": [UID...]
//   NSDictionary / NSMutableDictionary "NS.keys": [UID of string...], "NS.objects": [UID...]
//   NSURL                            "NS.base": UID ($null or a base NSURL), "NS.relative": UID of the
//                                    encoded URL string; a file URL is written whole with a $null base
//   NSValue                          "NS.special" 1 point ("NS.pointval" "{x, y}"), 2 size ("NS.sizeval"
//                                    "{w, h}"), 3 rect ("NS.rectval" "{{x, y}, {w, h}}"); our own
//                                    choice for media times: 16 time ("NS.timeval": UID of a time
//                                    dictionary) and 17 time range ("NS.timerangeval": UID of a range
//                                    dictionary)
//   NSFont (our own form)            "NS.family": UID of string, "NS.size": real, "NS.traits": integer
//                                    (1 italic, 2 bold)
//   NSColor (our own form)           "NS.red", "NS.green", "NS.blue", "NS.alpha": reals 0...1
// A media time written by encodeCMTime is an NSDictionary {"value", "timescale", "flags", "epoch"} of
// integers; a range written by encodeCMTimeRange is an NSDictionary {"start", "duration"} of two such.
#pragma once

#include <QtGlobal>

namespace core::archive {

inline constexpr const char* kArchiverKey = "$archiver";
inline constexpr const char* kArchiverName = "NSKeyedArchiver";
inline constexpr const char* kVersionKey = "$version";
inline constexpr unsigned kVersion = 100000;
inline constexpr const char* kTopKey = "$top";
inline constexpr const char* kRootKey = "root";
inline constexpr const char* kObjectsKey = "$objects";
inline constexpr const char* kNullObject = "$null";
inline constexpr const char* kClassKey = "$class";
inline constexpr const char* kClassNameKey = "$classname";
inline constexpr const char* kClassesKey = "$classes";
inline constexpr const char* kRootClass = "NSObject";

inline constexpr const char* kArrayClass = "NSArray";
inline constexpr const char* kMutableArrayClass = "NSMutableArray";
inline constexpr const char* kDictionaryClass = "NSDictionary";
inline constexpr const char* kMutableDictionaryClass = "NSMutableDictionary";
inline constexpr const char* kUrlClass = "NSURL";
inline constexpr const char* kValueClass = "NSValue";
inline constexpr const char* kFontClass = "NSFont";
inline constexpr const char* kColorClass = "NSColor";

inline constexpr const char* kObjectsField = "NS.objects";
inline constexpr const char* kKeysField = "NS.keys";
inline constexpr const char* kUrlBaseField = "NS.base";
inline constexpr const char* kUrlRelativeField = "NS.relative";
inline constexpr const char* kSpecialField = "NS.special";
inline constexpr const char* kPointField = "NS.pointval";
inline constexpr const char* kSizeField = "NS.sizeval";
inline constexpr const char* kRectField = "NS.rectval";
inline constexpr const char* kTimeField = "NS.timeval";
inline constexpr const char* kTimeRangeField = "NS.timerangeval";
inline constexpr const char* kFontFamilyField = "NS.family";
inline constexpr const char* kFontSizeField = "NS.size";
inline constexpr const char* kFontTraitsField = "NS.traits";
inline constexpr const char* kRedField = "NS.red";
inline constexpr const char* kGreenField = "NS.green";
inline constexpr const char* kBlueField = "NS.blue";
inline constexpr const char* kAlphaField = "NS.alpha";

enum ValueKind : int {
    kPointValue = 1,
    kSizeValue = 2,
    kRectValue = 3,
    kTimeValue = 16,
    kTimeRangeValue = 17
};

inline constexpr const char* kTimeValueKey = "value";
inline constexpr const char* kTimeTimescaleKey = "timescale";
inline constexpr const char* kTimeFlagsKey = "flags";
inline constexpr const char* kTimeEpochKey = "epoch";
inline constexpr const char* kRangeStartKey = "start";
inline constexpr const char* kRangeDurationKey = "duration";

// Limits of the reader. Objects may nest this deep (counting the archives nested inside data too).
inline constexpr int kMaxObjectDepth = 128;
// The property list itself: a keyed archive is flat, so containers never nest deeply; the node limit keeps
// a small file from expanding into a huge tree through shared references.
inline constexpr int kMaxPlistDepth = 32;
inline constexpr quint64 kMaxPlistNodes = 2'000'000;

}  // namespace core::archive
