/*
 * Flattens a value tree into a table of property-list nodes in which a node's index is its UID,
 * then wraps that table in the archive header and serialises it to binary. archive() sets up one
 * archiver and has ValueWriter write the root; containers and objects reserve their slot first and
 * then write their children, referring to them by UID. An object's encode() comes back in through
 * the public encode calls, which work on the same State and store into the dictionary on top of
 * the `fields` stack. The first error is kept, later values then come out as reference 0, and the
 * table is thrown away at the end.
 */
#include "platform/core/KeyedArchiver.h"

#include "platform/core/ArchiveFormat.h"
#include "platform/core/ArchiveGeometry.h"
#include "platform/core/ArchivePlist.h"
#include "platform/core/ArchiveValueForms.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <limits>
#include <vector>

namespace core {

using namespace archive;

namespace {

Error archivingError(ArchiveErrorCode code, const QString& message) {
    return Error(kArchiveErrorDomain, int(code), message);
}

// A key that begins with "$" would clash with the archive's own keys, so it is stored with one more "$".
QByteArray storedKey(const QString& key) {
    return (key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key).toUtf8();
}

}  // namespace

struct KeyedArchiver::State {
    // "$objects", filled by reserved slots; nullptr until an object's dictionary is complete.
    std::vector<plist_t> objects;
    // Keyed by address, so identity counts and not equality: two equal objects held by different
    // pointers are written twice. This is also why keepAlive is needed. An encode() may pass a
    // temporary object, and if that were freed, a later object at the same address would be taken
    // for it.
    QHash<const Codable*, quint64> objectUids;
    // Objects whose encode() is still running. Meeting one of these again means a cycle, while
    // meeting a finished one is ordinary sharing.
    QSet<const Codable*> inProgress;
    std::vector<CodablePtr> keepAlive;  // so that no address is reused while the archive is written
    // Strings are shared by their text, whether they serve as dictionary keys, values or the text
    // of a point. Numbers, booleans and data are not shared: a list of "a", "a" adds one string
    // entry, a list of 5, 5 adds two number entries.
    QHash<QString, quint64> stringUids;
    QHash<QString, quint64> classUids;
    // These pointers are borrowed; the dictionaries belong to `objects`.
    std::vector<plist_t> fields;  // the dictionaries of the objects being written, innermost last
    int depth = 0;
    Error error;

    // Frees what the table still owns, which matters when archiving fails. After success archive()
    // has set the slots to nullptr, because the finished property list owns the nodes by then and
    // they must not be freed twice.
    ~State() {
        for (plist_t node : objects)
            if (node) plist_free(node);
    }

    // Takes the next UID before the content is known, so that a container comes before its
    // children in the table. The slot must be filled later: archive() reports an error if one is
    // still nullptr at the end.
    quint64 reserve() {
        objects.push_back(nullptr);
        return objects.size() - 1;
    }
    quint64 add(plist_t node) {
        objects.push_back(node);
        return objects.size() - 1;
    }
    void fail(ArchiveErrorCode code, const QString& message) {
        if (error.isNull()) error = archivingError(code, message);
    }
};

KeyedArchiver::KeyedArchiver() : d_(std::make_unique<State>()) {
    // The null object must take index 0 before anything else is added. The writers return 0 for
    // nil and for failure, and the reader takes UID 0 as nil without looking at the entry.
    d_->add(plist_new_string(kNullObject));
}

// Defined here because State is an incomplete type in the header, and unique_ptr needs the full
// type to delete it.
KeyedArchiver::~KeyedArchiver() = default;

namespace archive {

// Writes values into the archiver's object table. Kept apart from the public coder calls.
class ValueWriter {
  public:
    explicit ValueWriter(KeyedArchiver& coder, KeyedArchiver::State& s) : coder_(coder), s_(s) {}

    quint64 write(const QVariant& value);
    quint64 writeTime(const ArchivedTime& time);
    quint64 writeTimeRange(const ArchivedTimeRange& range);

  private:
    // Whether values `levels` below the current one stay within the depth limit the reader applies (so
    // that nothing is written that could not be read back).
    bool room(int levels) {
        if (s_.depth + levels <= kMaxObjectDepth) return true;
        s_.fail(ArchiveErrorCode::TooDeep, QStringLiteral("objects nested too deeply to archive"));
        return false;
    }
    quint64 writeString(const QString& text);
    quint64 writeClass(const QString& name, const QStringList& superclasses);
    // A new object dictionary of `className` in a reserved slot; the caller fills it.
    plist_t newObject(quint64 uid, const char* className, const char* superclass = nullptr);
    quint64 writeArray(const QVariantList& items);
    quint64 writeDictionary(const QVariantMap& map);
    quint64 writeUrl(const QUrl& url);
    // A value object of `kind` with its fields in place.
    quint64 writeValue(int kind, std::initializer_list<std::pair<const char*, plist_t>> fields);
    // A point, size or rectangle value object: its text as a string object.
    quint64 writeGeometry(int kind, const char* field, const QString& text);
    quint64 writeFont(const ArchivedFont& font);
    quint64 writeColor(const ArchivedColor& color);
    quint64 writeCodable(const CodablePtr& object);
    quint64 writeNumberDictionary(const QList<std::pair<QString, qint64>>& entries);

    KeyedArchiver& coder_;
    KeyedArchiver::State& s_;
};

quint64 ValueWriter::write(const QVariant& value) {
    // Once an error is recorded, nothing more is written below this point. The 0 returned then
    // only keeps the callers going until archive() discards the result.
    if (!s_.error.isNull() || !value.isValid()) return 0;
    if (!room(1)) return 0;
    // Lowers the depth again on whichever return is taken. The check before it has made sure that
    // the raised value still lies within the limit.
    struct DepthScope {
        int& depth;
        explicit DepthScope(int& d) : depth(++d) {}
        ~DepthScope() { --depth; }
    } scope(s_.depth);

    const QMetaType type = value.metaType();
    switch (type.id()) {
        case QMetaType::Nullptr:
            return 0;
        case QMetaType::QString:
            return writeString(value.toString());
        case QMetaType::Bool:
            return s_.add(plist_new_bool(value.toBool()));
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // Signed values are stored as their 64-bit pattern, so -1 goes in as
            // 18446744073709551615.
            return s_.add(plist_new_uint(quint64(value.toLongLong())));
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong v = value.toULongLong();
            // Above 9223372036854775807 an unsigned value would have the same bits as a negative
            // number stored by the case above. It leaves the switch instead, matches none of the
            // types tested below and ends as UnsupportedValue.
            if (v > qulonglong(std::numeric_limits<qint64>::max())) break;
            return s_.add(plist_new_uint(v));
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return s_.add(plist_new_real(value.toDouble()));
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return s_.add(plist_new_data(bytes.constData(), quint64(bytes.size())));
        }
        case QMetaType::QUrl:
            return writeUrl(value.toUrl());
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            return writeArray(value.toList());
        case QMetaType::QVariantMap:
            return writeDictionary(value.toMap());
        case QMetaType::QPointF:
        case QMetaType::QPoint:
            return writeGeometry(kPointValue, kPointField, stringFromPoint(value.toPointF()));
        case QMetaType::QSizeF:
        case QMetaType::QSize:
            return writeGeometry(kSizeValue, kSizeField, stringFromSize(value.toSizeF()));
        case QMetaType::QRectF:
        case QMetaType::QRect:
            return writeGeometry(kRectValue, kRectField, stringFromRect(value.toRectF()));
        default:
            break;
    }
    if (type == QMetaType::fromType<CodablePtr>()) return writeCodable(value.value<CodablePtr>());
    if (type == QMetaType::fromType<ArchivedTime>())
        return writeValue(kTimeValue, {{kTimeField, plist_new_uid(writeTime(value.value<ArchivedTime>()))}});
    if (type == QMetaType::fromType<ArchivedTimeRange>())
        return writeValue(
            kTimeRangeValue,
            {{kTimeRangeField, plist_new_uid(writeTimeRange(value.value<ArchivedTimeRange>()))}});
    if (type == QMetaType::fromType<ArchivedRange>()) {
        const auto range = value.value<ArchivedRange>();
        return writeValue(kRangeValue, {{kRangeLocationField, plist_new_uint(range.location)},
                                        {kRangeLengthField, plist_new_uint(range.length)}});
    }
    if (type == QMetaType::fromType<ArchivedFont>()) return writeFont(value.value<ArchivedFont>());
    if (type == QMetaType::fromType<ArchivedColor>()) return writeColor(value.value<ArchivedColor>());

    s_.fail(ArchiveErrorCode::UnsupportedValue,
            QStringLiteral("a value of type %1 has no archived form").arg(QLatin1String(type.name())));
    return 0;
}

quint64 ValueWriter::writeString(const QString& text) {
    if (const auto it = s_.stringUids.constFind(text); it != s_.stringUids.constEnd()) return it.value();
    const quint64 uid = s_.add(plist_new_string(text.toUtf8().constData()));
    s_.stringUids.insert(text, uid);
    return uid;
}

// The first call for a class name fixes its entry; superclasses passed later under the same name
// are not looked at. The root class is appended unless the chain already ends with it, so a class
// without superclasses gets a list of two names.
quint64 ValueWriter::writeClass(const QString& name, const QStringList& superclasses) {
    if (const auto it = s_.classUids.constFind(name); it != s_.classUids.constEnd()) return it.value();
    plist_t entry = plist_new_dict();
    plist_t classes = plist_new_array();
    QStringList chain = QStringList{name} + superclasses;
    if (chain.last() != QLatin1String(kRootClass)) chain.append(QLatin1String(kRootClass));
    for (const QString& c : chain) plist_array_append_item(classes, plist_new_string(c.toUtf8().constData()));
    plist_dict_set_item(entry, kClassesKey, classes);
    plist_dict_set_item(entry, kClassNameKey, plist_new_string(name.toUtf8().constData()));
    const quint64 uid = s_.add(entry);
    s_.classUids.insert(name, uid);
    return uid;
}

plist_t ValueWriter::newObject(quint64 uid, const char* className, const char* superclass) {
    const QStringList supers = superclass ? QStringList{QLatin1String(superclass)} : QStringList{};
    const quint64 classUid = writeClass(QLatin1String(className), supers);
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, kClassKey, plist_new_uid(classUid));
    // Indexes the table again instead of holding a reference to the slot, since writeClass() may
    // have grown the vector and moved its storage. The table owns the dictionary from here; the
    // caller only adds fields to it.
    s_.objects[uid] = dict;
    return dict;
}

// Archiving the list "a", "b" as the root gives: 0 the null object, 1 the array, 2 "a", 3 "b", 4
// the class entry. A null item becomes reference 0, so the positions of the others do not shift.
// `refs` has no owner until it is put into the dictionary, so do not return in between.
quint64 ValueWriter::writeArray(const QVariantList& items) {
    const quint64 uid = s_.reserve();
    plist_t refs = plist_new_array();
    for (const QVariant& item : items) plist_array_append_item(refs, plist_new_uid(write(item)));
    plist_t dict = newObject(uid, kArrayClass);
    plist_dict_set_item(dict, kObjectsField, refs);
    return uid;
}

quint64 ValueWriter::writeDictionary(const QVariantMap& map) {
    // The keys go through writeString(), which does not check the depth, so the level below is
    // checked here. An empty map has nothing below it and is allowed at the limit itself.
    if (!map.isEmpty() && !room(1)) return 0;
    const quint64 uid = s_.reserve();
    plist_t keys = plist_new_array();
    plist_t values = plist_new_array();
    // QVariantMap iterates in key order, so the entries come out sorted by key. Both lists are
    // filled in the same pass because the reader pairs them by position.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        plist_array_append_item(keys, plist_new_uid(writeString(it.key())));
        plist_array_append_item(values, plist_new_uid(write(it.value())));
    }
    plist_t dict = newObject(uid, kDictionaryClass);
    plist_dict_set_item(dict, kKeysField, keys);
    plist_dict_set_item(dict, kObjectsField, values);
    return uid;
}

quint64 ValueWriter::writeUrl(const QUrl& url) {
    if (url.isEmpty()) return 0;  // an empty URL is nil
    if (!room(1)) return 0;
    const quint64 uid = s_.reserve();
    const quint64 relative = writeString(QString::fromUtf8(url.toEncoded()));
    plist_t dict = newObject(uid, kUrlClass);
    // The whole percent-encoded address goes into the relative field, so the base is nil here even
    // though the reader also accepts a base.
    plist_dict_set_item(dict, kUrlBaseField, plist_new_uid(0));
    plist_dict_set_item(dict, kUrlRelativeField, plist_new_uid(relative));
    return uid;
}

// The payload nodes are created by the caller and pass to the new dictionary, which frees them
// with itself.
quint64 ValueWriter::writeValue(int kind, std::initializer_list<std::pair<const char*, plist_t>> fields) {
    const quint64 uid = s_.reserve();
    plist_t dict = newObject(uid, kValueClass);
    plist_dict_set_item(dict, kSpecialField, plist_new_uint(quint64(kind)));
    for (const auto& [field, payload] : fields) plist_dict_set_item(dict, field, payload);
    return uid;
}

quint64 ValueWriter::writeGeometry(int kind, const char* field, const QString& text) {
    const quint64 uid = s_.reserve();  // the value object comes before its text, as the platform writes it
    const quint64 textUid = writeString(text);
    plist_t dict = newObject(uid, kValueClass);
    plist_dict_set_item(dict, kSpecialField, plist_new_uint(quint64(kind)));
    plist_dict_set_item(dict, field, plist_new_uid(textUid));
    return uid;
}

// Takes a list of pairs and not a map, so that the keys are written in the order the caller gives.
// Each number gets an entry of its own, while the key strings are shared between all times in the
// archive.
quint64 ValueWriter::writeNumberDictionary(const QList<std::pair<QString, qint64>>& entries) {
    const quint64 uid = s_.reserve();
    plist_t keys = plist_new_array();
    plist_t values = plist_new_array();
    for (const auto& [key, number] : entries) {
        plist_array_append_item(keys, plist_new_uid(writeString(key)));
        plist_array_append_item(values, plist_new_uid(s_.add(plist_new_uint(quint64(number)))));
    }
    plist_t dict = newObject(uid, kDictionaryClass);
    plist_dict_set_item(dict, kKeysField, keys);
    plist_dict_set_item(dict, kObjectsField, values);
    return uid;
}

quint64 ValueWriter::writeTime(const ArchivedTime& time) {
    if (!room(2)) return 0;  // the dictionary, then its keys and numbers
    return writeNumberDictionary({{QLatin1String(kTimeValueKey), time.value},
                                  {QLatin1String(kTimeTimescaleKey), time.timescale},
                                  {QLatin1String(kTimeFlagsKey), qint64(time.flags)},
                                  {QLatin1String(kTimeEpochKey), time.epoch}});
}

quint64 ValueWriter::writeTimeRange(const ArchivedTimeRange& range) {
    // Three levels lie below the current one: the range's dictionary, the two time dictionaries,
    // and their keys and numbers. The depth counter is not raised on the way, so writeTime()
    // checks only two levels from the same starting point and the third has to be covered here.
    if (!room(3)) return 0;
    const quint64 uid = s_.reserve();
    plist_t keys = plist_new_array();
    plist_t values = plist_new_array();
    plist_array_append_item(keys, plist_new_uid(writeString(QLatin1String(kRangeStartKey))));
    plist_array_append_item(values, plist_new_uid(writeTime(range.start)));
    plist_array_append_item(keys, plist_new_uid(writeString(QLatin1String(kRangeDurationKey))));
    plist_array_append_item(values, plist_new_uid(writeTime(range.duration)));
    plist_t dict = newObject(uid, kDictionaryClass);
    plist_dict_set_item(dict, kKeysField, keys);
    plist_dict_set_item(dict, kObjectsField, values);
    return uid;
}

quint64 ValueWriter::writeFont(const ArchivedFont& font) {
    if (!room(1)) return 0;
    const quint64 uid = s_.reserve();
    const quint64 name = writeString(font.family);
    plist_t dict = newObject(uid, kFontClass);
    plist_dict_set_item(dict, kFontNameField, plist_new_uid(name));
    plist_dict_set_item(dict, kFontSizeField, plist_new_real(font.size));
    plist_dict_set_item(dict, kFontFlagsField, plist_new_uint(kFontFlags));
    plist_dict_set_item(dict, kFontTraitsField, plist_new_uint(font.traits));
    return uid;
}

// The components are stored as bytes inside the dictionary, so apart from its class entry a colour
// needs no further object.
quint64 ValueWriter::writeColor(const ArchivedColor& color) {
    const quint64 uid = s_.reserve();
    plist_t dict = newObject(uid, kColorClass);
    const QByteArray rgb = colorComponentsText({color.red, color.green, color.blue, color.alpha});
    plist_dict_set_item(dict, kColorSpaceField, plist_new_uint(kCalibratedRgbSpace));
    plist_dict_set_item(dict, kColorRgbField, plist_new_data(rgb.constData(), quint64(rgb.size())));
    return uid;
}

// Writes an object once and answers the same UID when it comes up again. An object with a single
// string field, archived as the root, gives: 1 the object, 2 its class entry, 3 the string.
quint64 ValueWriter::writeCodable(const CodablePtr& object) {
    if (!object) return 0;
    const Codable* key = object.get();
    if (const auto it = s_.objectUids.constFind(key); it != s_.objectUids.constEnd()) {
        if (s_.inProgress.contains(key))
            s_.fail(ArchiveErrorCode::UnsupportedValue,
                    QStringLiteral("object of class %1 contains itself").arg(object->archivedClassName()));
        return it.value();
    }
    const QString className = object->archivedClassName();
    if (className.isEmpty()) {
        s_.fail(ArchiveErrorCode::UnsupportedValue, QStringLiteral("an object without a class name"));
        return 0;
    }
    const quint64 uid = s_.reserve();
    // Both registrations must come before encode(). Otherwise an object that reaches itself would
    // be written again from inside its own encode() instead of being refused as a cycle.
    s_.objectUids.insert(key, uid);
    s_.inProgress.insert(key);
    s_.keepAlive.push_back(object);

    const quint64 classUid = writeClass(className, object->archivedSuperclassNames());
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, kClassKey, plist_new_uid(classUid));
    // Unlike the containers, the dictionary enters the table before its content is written,
    // because the encode calls fill it field by field.
    s_.objects[uid] = dict;
    // A nested object pushes its own dictionary and pops it when done, so after writing a child
    // the top of the stack is this object's dictionary again. encodeObject() relies on that when
    // it stores the reference.
    s_.fields.push_back(dict);
    object->encode(coder_);
    s_.fields.pop_back();
    s_.inProgress.remove(key);
    return uid;
}

}  // namespace archive

ArchivingResult KeyedArchiver::archivedDataWithRootObject(const QVariant& root) {
    return archive(root, 0);
}

ArchivingResult KeyedArchiver::archive(const QVariant& root, int outerDepth) {
    KeyedArchiver coder;
    State& s = *coder.d_;
    s.depth = outerDepth;
    const quint64 rootUid = ValueWriter(coder, s).write(root);
    // Catches a slot that was reserved and never filled, which would otherwise go into the array
    // as a null node. fail() leaves an earlier error in place.
    for (plist_t node : s.objects)
        if (!node) s.fail(ArchiveErrorCode::UnsupportedValue, QStringLiteral("an object was left unwritten"));
    if (!s.error.isNull()) return {QByteArray(), s.error};

    // `top` owns the whole tree; the nodes created below are attached to it and need no freeing of
    // their own.
    PlistPtr top(plist_new_dict());
    plist_dict_set_item(top.get(), kVersionKey, plist_new_uint(kVersion));
    plist_dict_set_item(top.get(), kArchiverKey, plist_new_string(kArchiverName));
    plist_t topDict = plist_new_dict();
    plist_dict_set_item(topDict, kRootKey, plist_new_uid(rootUid));
    plist_dict_set_item(top.get(), kTopKey, topDict);
    plist_t objects = plist_new_array();
    for (plist_t& node : s.objects) {
        plist_array_append_item(objects, node);  // the array owns it from here
        node = nullptr;
    }
    plist_dict_set_item(top.get(), kObjectsKey, objects);

    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(top.get(), &bytes, &length);
    if (!bytes)
        return {QByteArray(), archivingError(ArchiveErrorCode::UnsupportedValue,
                                             QStringLiteral("the property list could not be written"))};
    // Copies the bytes, as the library's buffer is released on the next line.
    QByteArray data(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return {data, Error()};
}

// Has no effect when no object is being written. An invalid value still stores the key, with
// reference 0, so containsValueForKey() finds it when reading.
void KeyedArchiver::encodeObject(const QVariant& object, const QString& key) {
    if (d_->fields.empty()) return;
    const quint64 uid = ValueWriter(*this, *d_).write(object);
    plist_dict_set_item(d_->fields.back(), storedKey(key).constData(), plist_new_uid(uid));
}

// The number sits in the object's own dictionary and takes no table entry. Negative values are
// stored as their 64-bit pattern, as in ValueWriter::write().
void KeyedArchiver::encodeInteger(qint64 value, const QString& key) {
    if (d_->fields.empty()) return;
    plist_dict_set_item(d_->fields.back(), storedKey(key).constData(), plist_new_uint(quint64(value)));
}

void KeyedArchiver::encodeDouble(double value, const QString& key) {
    if (d_->fields.empty()) return;
    plist_dict_set_item(d_->fields.back(), storedKey(key).constData(), plist_new_real(value));
}

void KeyedArchiver::encodeBool(bool value, const QString& key) {
    if (d_->fields.empty()) return;
    plist_dict_set_item(d_->fields.back(), storedKey(key).constData(), plist_new_bool(value));
}

void KeyedArchiver::encodePoint(const QPointF& point, const QString& key) {
    encodeObject(stringFromPoint(point), key);
}

void KeyedArchiver::encodeSize(const QSizeF& size, const QString& key) {
    encodeObject(stringFromSize(size), key);
}

void KeyedArchiver::encodeRect(const QRectF& rect, const QString& key) {
    encodeObject(stringFromRect(rect), key);
}

// The field refers directly to the time's dictionary. Passing the same time to encodeObject()
// would put a value object in between.
void KeyedArchiver::encodeCMTime(const ArchivedTime& time, const QString& key) {
    if (d_->fields.empty()) return;
    const quint64 uid = ValueWriter(*this, *d_).writeTime(time);
    plist_dict_set_item(d_->fields.back(), storedKey(key).constData(), plist_new_uid(uid));
}

void KeyedArchiver::encodeCMTimeRange(const ArchivedTimeRange& range, const QString& key) {
    if (d_->fields.empty()) return;
    const quint64 uid = ValueWriter(*this, *d_).writeTimeRange(range);
    plist_dict_set_item(d_->fields.back(), storedKey(key).constData(), plist_new_uid(uid));
}

// The inner archive has its own State, so an object that occurs both outside and inside is written
// in both. A cycle that runs through inner archives is therefore not seen by `inProgress`; passing
// the current depth on makes it end at the depth limit.
void KeyedArchiver::encodeArchivedObject(const QVariant& root, const QString& key) {
    if (d_->fields.empty()) return;
    const ArchivingResult nested = archive(root, d_->depth);
    if (!nested.ok()) {
        // The key is put before the message at each level, so a failure two archives down reads:
        // archive under "a": archive under "b": and then the cause.
        failWithError(Error(nested.error.domain, nested.error.code,
                            QStringLiteral("archive under \"%1\": %2").arg(key, nested.error.message)));
        return;
    }
    encodeObject(nested.data, key);
}

// Does not stop the running encode(); its further calls still return normally, and archive() gives
// back the error in place of data.
void KeyedArchiver::failWithError(const Error& error) {
    if (d_->error.isNull()) d_->error = error;
}

}  // namespace core
