/*
 * Parses a keyed archive, checks its header and turns the object table back into values, starting
 * at the root's UID. ValueReader reads an entry when it is first referred to and caches the
 * result, so two references to one entry yield the same object. For a registered class it pushes
 * the entry's dictionary on the `fields` stack and calls the class's factory, whose decode calls
 * look up keys in the top dictionary and may lead back into ValueReader. The first error is kept,
 * stops further object reads and replaces the result.
 */
#include "platform/core/KeyedUnarchiver.h"

#include "platform/core/ArchiveFormat.h"
#include "platform/core/ArchiveGeometry.h"
#include "platform/core/ArchivePlist.h"
#include "platform/core/ArchivePlistInput.h"
#include "platform/core/ArchiveValueForms.h"

#include <QUrl>

#include <limits>
#include <optional>
#include <vector>

namespace core {

using namespace archive;

namespace {

Error unarchivingError(ArchiveErrorCode code, const QString& message) {
    return Error(kArchiveErrorDomain, int(code), message);
}

// Must mirror the archiver's key rule, or such fields are not found: "$x" is looked up as "$$x".
QByteArray storedKey(const QString& key) {
    return (key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key).toUtf8();
}

}  // namespace

// `plist` owns the parsed tree, and `objects` and `fields` only point into it. `progress` and
// `cache` run parallel to `objects`, so a UID checked against one of them is a valid index for all
// three.
struct KeyedUnarchiver::State {
    State(const ArchiveClassRegistry& r, int outer) : registry(r), depth(outer) {}

    // Held by reference, so the registry has to outlive the call to unarchive().
    const ArchiveClassRegistry& registry;
    // Starts at the depth of the enclosing archive, or 0, so that inner archives count towards the
    // same limit.
    int depth;
    PlistPtr plist;
    std::vector<plist_t> objects;  // "$objects", by UID
    enum Progress : uchar { kUnread, kReading, kRead };
    std::vector<uchar> progress;
    std::vector<QVariant> cache;
    std::vector<plist_t> fields;  // the dictionaries of the objects being read, innermost last
    Error error;

    void fail(ArchiveErrorCode code, const QString& message) {
        if (error.isNull()) error = unarchivingError(code, message);
    }
    // Answers nullptr both for a missing key and when no object is being read.
    plist_t field(const QString& key) const {
        if (fields.empty()) return nullptr;
        return plist_dict_get_item(fields.back(), storedKey(key).constData());
    }
    // The object a reference points at (nullptr for nil); any other node as it is.
    plist_t resolve(plist_t node) {
        if (!isType(node, PLIST_UID)) return node;
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        if (uid == 0) return nullptr;
        // A table of three entries has the UIDs 0 to 2, so reference 3 fails here.
        if (uid >= objects.size()) {
            fail(ArchiveErrorCode::BadReference,
                 QStringLiteral("reference %1 outside the object table").arg(uid));
            return nullptr;
        }
        return objects[uid];
    }
};

namespace archive {

// Turns entries of the object table into values, each entry once.
class ValueReader {
  public:
    explicit ValueReader(KeyedUnarchiver& coder) : coder_(coder), s_(*coder.d_) {}

    QVariant read(quint64 uid);
    // A field's value: a reference is followed; a plain value in place is taken as it is.
    QVariant readField(plist_t node);

  private:
    QVariant readNode(plist_t node);
    QVariant readObject(plist_t dict);
    std::optional<QString> className(plist_t dict);
    std::optional<std::vector<quint64>> references(plist_t dict, const char* field);
    QVariant readArray(plist_t dict);
    QVariant readDictionary(plist_t dict);
    QVariant readUrl(plist_t dict);
    // A built-in object whose form ArchiveValueForms.h reads.
    QVariant readBuiltIn(const QString& className, plist_t dict, BuiltInValue (*reader)(ObjectFields&));
    QVariant broken(const QString& className, const char* why) {
        s_.fail(ArchiveErrorCode::BadObject,
                QStringLiteral("%1 object: %2").arg(className, QLatin1String(why)));
        return {};
    }

    KeyedUnarchiver& coder_;
    KeyedUnarchiver::State& s_;
};

QVariant ValueReader::read(quint64 uid) {
    // UID 0 is nil and gives an invalid QVariant without an error.
    if (!s_.error.isNull() || uid == 0) return {};
    if (uid >= s_.objects.size()) {
        s_.fail(ArchiveErrorCode::BadReference,
                QStringLiteral("reference %1 outside the object table").arg(uid));
        return {};
    }
    if (s_.progress[uid] == KeyedUnarchiver::State::kRead) return s_.cache[uid];
    // The entry is still being read further up the call stack. Without this state a cycle would
    // recurse until the depth check stopped it and be reported as TooDeep.
    if (s_.progress[uid] == KeyedUnarchiver::State::kReading) {
        s_.fail(ArchiveErrorCode::BadReference, QStringLiteral("object %1 contains itself").arg(uid));
        return {};
    }
    // The entry is read at depth + 1, so the deepest level allowed is kMaxObjectDepth itself, the
    // same bound that the archiver's room(1) applies.
    if (s_.depth >= kMaxObjectDepth) {
        s_.fail(ArchiveErrorCode::TooDeep,
                QStringLiteral("objects nested more than %1 deep").arg(kMaxObjectDepth));
        return {};
    }
    ++s_.depth;
    // Has to be set before readNode(), which may come back to this entry through its children.
    s_.progress[uid] = KeyedUnarchiver::State::kReading;
    QVariant value = readNode(s_.objects[uid]);
    s_.progress[uid] = KeyedUnarchiver::State::kRead;
    // For a program object the cache holds the shared pointer, so a later reference gets the same
    // instance and not a copy.
    s_.cache[uid] = value;
    --s_.depth;
    return value;
}

QVariant ValueReader::readField(plist_t node) {
    if (!node || !s_.error.isNull()) return {};
    if (isType(node, PLIST_UID)) {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return read(uid);
    }
    // Lists and dictionaries count as values only as entries of the object table. Found in place
    // they read as nothing, and no error is recorded.
    if (isType(node, PLIST_DICT) || isType(node, PLIST_ARRAY)) return {};  // not a value of its own
    return readNode(node);
}

QVariant ValueReader::readNode(plist_t node) {
    switch (node ? plist_get_node_type(node) : PLIST_NONE) {
        case PLIST_STRING:
            return stringOf(node);
        case PLIST_BOOLEAN:
            return *integerOf(node) != 0;
        case PLIST_UINT:
            return *integerOf(node);
        case PLIST_REAL:
            return *doubleOf(node);
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            // This constructor copies the bytes, so the value stays valid after the property list
            // is freed.
            return QByteArray(bytes, qsizetype(length));
        }
        case PLIST_DICT:
            return readObject(node);
        // Also reached for a null node, and for an entry that is itself a bare reference or an
        // array.
        default:
            s_.fail(ArchiveErrorCode::BadObject, QStringLiteral("an entry of the object table is no object"));
            return {};
    }
}

// Only the class's own name is returned. The list of superclasses may be absent, and if present it
// must be an array, but its names are not used to find a reader.
std::optional<QString> ValueReader::className(plist_t dict) {
    plist_t ref = plist_dict_get_item(dict, kClassKey);
    if (!isType(ref, PLIST_UID)) return std::nullopt;
    plist_t entry = s_.resolve(ref);
    if (!isType(entry, PLIST_DICT)) return std::nullopt;
    plist_t name = plist_dict_get_item(entry, kClassNameKey);
    plist_t classes = plist_dict_get_item(entry, kClassesKey);
    if (!isType(name, PLIST_STRING) || (classes && !isType(classes, PLIST_ARRAY))) return std::nullopt;
    return stringOf(name);
}

QVariant ValueReader::readObject(plist_t dict) {
    const std::optional<QString> name = className(dict);
    if (!s_.error.isNull()) return {};
    if (!name) {
        s_.fail(ArchiveErrorCode::BadObject, QStringLiteral("an object without a readable class entry"));
        return {};
    }
    // A class the program registers reads its objects itself, built-in name or not.
    if (const ArchiveClassRegistry::Factory factory = s_.registry.factory(*name)) {
        // Must surround the factory call, since the decode calls take their fields from the top of
        // this stack. Objects read inside the factory push and pop their own dictionaries, so its
        // later calls see the right one again.
        s_.fields.push_back(dict);
        const CodablePtr object = factory(coder_);
        s_.fields.pop_back();
        // A factory that returns null without reporting an error yields nil, and unarchiving goes
        // on.
        if (!s_.error.isNull() || !object) return {};
        return QVariant::fromValue(object);
    }
    if (*name == QLatin1String(kArrayClass) || *name == QLatin1String(kMutableArrayClass))
        return readArray(dict);
    if (*name == QLatin1String(kDictionaryClass) || *name == QLatin1String(kMutableDictionaryClass))
        return readDictionary(dict);
    if (*name == QLatin1String(kUrlClass)) return readUrl(dict);
    if (*name == QLatin1String(kValueClass)) return readBuiltIn(*name, dict, &readValueObject);
    if (*name == QLatin1String(kFontClass)) return readBuiltIn(*name, dict, &readFontObject);
    if (*name == QLatin1String(kColorClass)) return readBuiltIn(*name, dict, &readColorObject);
    s_.fail(ArchiveErrorCode::UnknownClass, QStringLiteral("class %1 is not registered").arg(*name));
    return {};
}

// nullopt means that the field is missing, is no array or holds something other than references.
// An empty list is valid and gives an empty vector, so empty arrays and dictionaries can be read.
std::optional<std::vector<quint64>> ValueReader::references(plist_t dict, const char* field) {
    plist_t array = plist_dict_get_item(dict, field);
    if (!isType(array, PLIST_ARRAY)) return std::nullopt;
    const std::vector<plist_t> items = arrayItems(array);
    std::vector<quint64> uids;
    uids.reserve(items.size());
    for (plist_t item : items) {
        if (!isType(item, PLIST_UID)) return std::nullopt;
        uint64_t uid = 0;
        plist_get_uid_val(item, &uid);
        uids.push_back(uid);
    }
    return uids;
}

QVariant ValueReader::readArray(plist_t dict) {
    const auto uids = references(dict, kObjectsField);
    if (!uids) return broken(QLatin1String(kArrayClass), "no reference list");
    QVariantList list;
    list.reserve(qsizetype(uids->size()));
    for (quint64 uid : *uids) {
        // A nil item is appended as an invalid QVariant, which keeps the positions of the items
        // after it.
        list.append(read(uid));
        if (!s_.error.isNull()) return {};
    }
    return list;
}

QVariant ValueReader::readDictionary(plist_t dict) {
    const auto keys = references(dict, kKeysField);
    const auto values = references(dict, kObjectsField);
    if (!keys || !values || keys->size() != values->size())
        return broken(QLatin1String(kDictionaryClass), "keys and objects do not pair up");
    QVariantMap map;
    for (size_t i = 0; i < keys->size(); ++i) {
        const QVariant key = read((*keys)[i]);
        if (!s_.error.isNull()) return {};
        // A nil key gives an invalid QVariant and is refused here too.
        if (key.metaType().id() != QMetaType::QString)
            return broken(QLatin1String(kDictionaryClass), "a key is no string");
        // If a key occurs twice, the later value replaces the earlier one.
        map.insert(key.toString(), read((*values)[i]));
        if (!s_.error.isNull()) return {};
    }
    return map;
}

QVariant ValueReader::readUrl(plist_t dict) {
    const QVariant relative = readField(plist_dict_get_item(dict, kUrlRelativeField));
    // The base is a URL object read through the table, so it may have a base of its own.
    const QVariant base = readField(plist_dict_get_item(dict, kUrlBaseField));
    if (!s_.error.isNull()) return {};
    if (relative.metaType().id() != QMetaType::QString) return broken(QLatin1String(kUrlClass), "no address");
    const QUrl url(relative.toString(), QUrl::TolerantMode);
    if (!base.isValid()) return url;
    if (base.metaType().id() != QMetaType::QUrl)
        return broken(QLatin1String(kUrlClass), "a base that is no URL");
    // The usual rules for relative references apply: a base with the path /a/b and the relative
    // part "c" give /a/c.
    return base.toUrl().resolved(url);
}

// Lends the form readers access to one dictionary. node() only follows a reference to the raw
// node, while value() goes through read() for references and so gets caching and the cycle and
// depth checks. The form reader returns the reason for a broken object, and broken() turns it into
// a BadObject error that names the class.
QVariant ValueReader::readBuiltIn(const QString& className, plist_t dict,
                                  BuiltInValue (*reader)(ObjectFields&)) {
    class Fields : public ObjectFields {
      public:
        Fields(ValueReader& r, plist_t d) : reader_(r), dict_(d) {}
        plist_t node(const char* key) override { return reader_.s_.resolve(plist_dict_get_item(dict_, key)); }
        QVariant value(const char* key) override {
            return reader_.readField(plist_dict_get_item(dict_, key));
        }

      private:
        ValueReader& reader_;
        plist_t dict_;
    } fields(*this, dict);
    const BuiltInValue read = reader(fields);
    if (!s_.error.isNull()) return {};
    if (read.brokenBecause) return broken(className, read.brokenBecause);
    return read.value;
}

}  // namespace archive

KeyedUnarchiver::KeyedUnarchiver(const ArchiveClassRegistry& registry, int outerDepth)
    : d_(std::make_unique<State>(registry, outerDepth)) {}

KeyedUnarchiver::~KeyedUnarchiver() = default;

namespace {

// Why `top` is not a keyed archive, or empty; fills `rootUid` and `objects` when it is one.
QString keyedArchiveProblem(plist_t top, uint64_t& rootUid, plist_t& objects) {
    if (!isType(top, PLIST_DICT)) return QStringLiteral("the property list is no dictionary");
    plist_t archiver = plist_dict_get_item(top, kArchiverKey);
    if (!isType(archiver, PLIST_STRING) || stringOf(archiver) != QLatin1String(kArchiverName))
        return QStringLiteral("no \"%1\" archiver").arg(QLatin1String(kArchiverName));
    plist_t version = plist_dict_get_item(top, kVersionKey);
    // A version that is missing or not an integer leaves v at 0, which is then compared like any
    // other version.
    uint64_t v = 0;
    if (isType(version, PLIST_UINT)) plist_get_uint_val(version, &v);
    if (v != kVersion) return QStringLiteral("archive version is not %1").arg(kVersion);
    plist_t topDict = plist_dict_get_item(top, kTopKey);
    plist_t root = isType(topDict, PLIST_DICT) ? plist_dict_get_item(topDict, kRootKey) : nullptr;
    if (!isType(root, PLIST_UID)) return QStringLiteral("no root object");
    // The root may be UID 0; such an archive is valid and has a nil root.
    plist_get_uid_val(root, &rootUid);
    objects = plist_dict_get_item(top, kObjectsKey);
    if (!isType(objects, PLIST_ARRAY) || plist_array_get_size(objects) == 0)
        return QStringLiteral("no object table");
    // The reader treats UID 0 as nil without opening the entry, so a table with something else in
    // first place would lose that object unnoticed.
    plist_t null = plist_array_get_item(objects, 0);
    if (!isType(null, PLIST_STRING) || stringOf(null) != QLatin1String(kNullObject))
        return QStringLiteral("the object table does not begin with \"%1\"").arg(QLatin1String(kNullObject));
    return {};
}

}  // namespace

UnarchivingResult KeyedUnarchiver::unarchive(const QByteArray& data, const ArchiveClassRegistry& registry) {
    return unarchiveNested(data, registry, 0);
}

UnarchivingResult KeyedUnarchiver::unarchiveNested(const QByteArray& data,
                                                   const ArchiveClassRegistry& registry, int outerDepth) {
    auto failure = [](ArchiveErrorCode code, const QString& message) {
        return UnarchivingResult{QVariant(), unarchivingError(code, message)};
    };
    PlistInput input = readArchivePlist(data);
    if (!input.plist) return failure(input.code, input.problem);
    PlistPtr top = std::move(input.plist);

    uint64_t rootUid = 0;
    plist_t objects = nullptr;
    if (const QString problem = keyedArchiveProblem(top.get(), rootUid, objects); !problem.isEmpty())
        return failure(ArchiveErrorCode::NotKeyedArchive,
                       QStringLiteral("not a keyed archive: %1").arg(problem));

    KeyedUnarchiver coder(registry, outerDepth);
    State& s = *coder.d_;
    // `objects` points into the tree that `top` owned. Moving the ownership leaves the nodes where
    // they are, so the pointer is still good on the next line.
    s.plist = std::move(top);
    s.objects = arrayItems(objects);
    s.progress.assign(s.objects.size(), State::kUnread);
    s.cache.resize(s.objects.size());
    // The coder lives only for this call, so a factory must not keep the reference it is given.
    QVariant root = ValueReader(coder).read(rootUid);
    if (!s.error.isNull()) return {QVariant(), s.error};
    return {root, Error()};
}

// Tells a field stored as nil from a missing one: the first counts as present, while
// decodeObjectForKey() gives an invalid QVariant for both.
bool KeyedUnarchiver::containsValueForKey(const QString& key) const {
    return d_->field(key) != nullptr;
}

QVariant KeyedUnarchiver::decodeObjectForKey(const QString& key) {
    return ValueReader(*this).readField(d_->field(key));
}

// Accepts a number in place or behind a reference. A field that yields no integer gives 0 without
// an error; a reference outside the table does record one.
qint64 KeyedUnarchiver::decodeIntegerForKey(const QString& key) {
    return integerOf(d_->resolve(d_->field(key))).value_or(0);
}

double KeyedUnarchiver::decodeDoubleForKey(const QString& key) {
    return doubleOf(d_->resolve(d_->field(key))).value_or(0.0);
}

bool KeyedUnarchiver::decodeBoolForKey(const QString& key) {
    // Goes through the integer form, so a stored number works as well: 0 is false and 2 is true.
    return integerOf(d_->resolve(d_->field(key))).value_or(0) != 0;
}

// A missing field, one that is no string or a text that cannot be parsed gives the default point,
// and none of these records an error. Sizes and rectangles behave alike.
QPointF KeyedUnarchiver::decodePointForKey(const QString& key) {
    plist_t node = d_->resolve(d_->field(key));
    return isType(node, PLIST_STRING) ? pointFromString(stringOf(node)).value_or(QPointF()) : QPointF();
}

QSizeF KeyedUnarchiver::decodeSizeForKey(const QString& key) {
    plist_t node = d_->resolve(d_->field(key));
    return isType(node, PLIST_STRING) ? sizeFromString(stringOf(node)).value_or(QSizeF()) : QSizeF();
}

QRectF KeyedUnarchiver::decodeRectForKey(const QString& key) {
    plist_t node = d_->resolve(d_->field(key));
    return isType(node, PLIST_STRING) ? rectFromString(stringOf(node)).value_or(QRectF()) : QRectF();
}

// The stored dictionary is first read as an ordinary value, with its cache entry and checks, and
// then interpreted. If it does not describe a time the default is returned.
ArchivedTime KeyedUnarchiver::decodeCMTimeForKey(const QString& key) {
    return timeFromVariant(decodeObjectForKey(key)).value_or(ArchivedTime{});
}

ArchivedTimeRange KeyedUnarchiver::decodeCMTimeRangeForKey(const QString& key) {
    return timeRangeFromVariant(decodeObjectForKey(key)).value_or(ArchivedTimeRange{});
}

// Parses the inner archive anew at each call, as the result is not cached; decoding the same key
// twice gives separate objects. A field that holds no data reads as an invalid QVariant without an
// error.
QVariant KeyedUnarchiver::decodeArchivedObjectForKey(const QString& key) {
    plist_t node = d_->resolve(d_->field(key));
    if (!isType(node, PLIST_DATA) || !d_->error.isNull()) return {};
    uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(node, &length);
    const UnarchivingResult nested =
        unarchiveNested(QByteArray::fromRawData(bytes, qsizetype(length)), d_->registry, d_->depth);
    if (!nested.ok()) {
        failWithError(Error(nested.error.domain, nested.error.code,
                            QStringLiteral("archive under \"%1\": %2").arg(key, nested.error.message)));
        return {};
    }
    return nested.root;
}

// The factory that calls this runs on, but object reads after it give invalid values and the whole
// result is dropped.
void KeyedUnarchiver::failWithError(const Error& error) {
    if (d_->error.isNull()) d_->error = error;
}

// Lets a factory notice during decoding that an earlier read has failed; the error is null as long
// as none has.
const Error& KeyedUnarchiver::error() const {
    return d_->error;
}

}  // namespace core
