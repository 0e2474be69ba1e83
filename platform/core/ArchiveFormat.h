// The layout of a keyed archive, shared by core::KeyedArchiver and core::KeyedUnarchiver.
//
// Container: a property list (written in binary; read in binary or in the XML form, where a reference is
// a dictionary {"CF$UID": integer}), a dictionary
//   "$archiver" "NSKeyedArchiver", "$version" 100000, "$top" {"root": UID}, "$objects" [...]
// "$objects"[0] is the string "$null" (UID 0 is nil). Strings, numbers and data are stored as they are in
// "$objects"; every other object is a dictionary with "$class": UID of a class entry
// {"$classname": name, "$classes": [name, superclasses..., "NSObject"]} plus its keyed fields. A field
// written by encodeObject holds a UID; encodeInteger/Double/Bool are stored in place, the text of
// encodePoint/Size/Rect as a UID of a string object (read in place too, as files written before hold it).
// A key beginning with "$" is stored with one more "$" in front.
//
// Built-in classes (a class the program registers under the same name takes precedence when reading):
//   NSArray / NSMutableArray         "NS.objects": [UID...]
//   NSDictionary / NSMutableDictionary "NS.keys": [UID of string...], "NS.objects": [UID...]
//   NSURL                            "NS.base": UID ($null or a base NSURL), "NS.relative": UID of the
//                                    encoded URL string; a file URL is written whole with a $null base
//   NSValue                          "NS.special" 1 point ("NS.pointval" "{x, y}"), 2 size ("NS.sizeval"
//                                    "{w, h}"), 3 rect ("NS.rectval" "{{x, y}, {w, h}}"), each text a UID
//                                    of a string (read in place too); 4 range ("NS.rangeval.location",
//                                    "NS.rangeval.length" integers); our own choice for media times:
//                                    16 time ("NS.timeval": UID of a time dictionary) and 17 time range
//                                    ("NS.timerangeval": UID of a range dictionary). Any other kind reads
//                                    as nil, failing only the field that holds it.
//   NSFont                           "NSName": UID of string, "NSSize": real, "NSfFlags": integer (the
//                                    platform's own flags, written as 16 and not read), and ours beside
//                                    them, "NS.traits": integer (1 italic, 2 bold). Without "NS.traits"
//                                    the traits come from the name's style ("Helvetica-BoldOblique").
//                                    Read too: the first form of ours, "NS.family": UID of string,
//                                    "NS.size": real, "NS.traits".
//   NSColor                          "NSColorSpace": 1 or 2 RGB ("NSRGB"), 3 or 4 white ("NSWhite"),
//                                    5 CMYK ("NSCMYK"), each data holding the components as text
//                                    ("1 0.5 0.25 0.75", alpha last and optional, a NUL may end it), or
//                                    "NSComponents" holding the same; 6 a named colour, read as its
//                                    "NSColor" fallback. Written: space 1 with "NSRGB" "r g b a". A
//                                    space this reader does not know reads as nil. Read too: the first
//                                    form of ours, "NS.red", "NS.green", "NS.blue", "NS.alpha" reals.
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
inline constexpr const char* kRangeLocationField = "NS.rangeval.location";
inline constexpr const char* kRangeLengthField = "NS.rangeval.length";

inline constexpr const char* kFontNameField = "NSName";
inline constexpr const char* kFontSizeField = "NSSize";
inline constexpr const char* kFontFlagsField = "NSfFlags";
inline constexpr unsigned kFontFlags = 16;
inline constexpr const char* kFontTraitsField = "NS.traits";
inline constexpr const char* kFirstFontFamilyField = "NS.family";
inline constexpr const char* kFirstFontSizeField = "NS.size";

inline constexpr const char* kColorSpaceField = "NSColorSpace";
inline constexpr const char* kColorRgbField = "NSRGB";
inline constexpr const char* kColorWhiteField = "NSWhite";
inline constexpr const char* kColorCmykField = "NSCMYK";
inline constexpr const char* kColorComponentsField = "NSComponents";
inline constexpr const char* kColorFallbackField = "NSColor";
enum ColorSpace : int {
    kCalibratedRgbSpace = 1,
    kDeviceRgbSpace = 2,
    kCalibratedWhiteSpace = 3,
    kDeviceWhiteSpace = 4,
    kCmykSpace = 5,
    kNamedColorSpace = 6
};
inline constexpr const char* kFirstRedField = "NS.red";
inline constexpr const char* kFirstGreenField = "NS.green";
inline constexpr const char* kFirstBlueField = "NS.blue";
inline constexpr const char* kFirstAlphaField = "NS.alpha";

enum ValueKind : int {
    kPointValue = 1,
    kSizeValue = 2,
    kRectValue = 3,
    kRangeValue = 4,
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
// The property list itself: a keyed archive is flat, so containers never nest deeply.
inline constexpr int kMaxPlistDepth = 32;
// Its expanded tree. A keyed archive shares objects through UIDs, never containers (the writers we know share
// none), so its tree has one node per object and reference of the file; a tree larger than
// kPlistExpansionFactor times that (or than kMaxPlistNodes) comes from containers shared on purpose to make a
// small file expand, and is refused before it is built, whatever the file's size.
inline constexpr quint64 kPlistExpansionFactor = 2;
inline constexpr quint64 kMaxPlistNodes = 2'000'000;

}  // namespace core::archive
