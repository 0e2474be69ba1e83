/*
 * Builds and inspects keyed archives for tests. A sample clip writes itself through the archiver,
 * comes back through a registered decoder and is compared field by field. Archives can also be put
 * together by hand, object by object, and the bytes parsed with libplist to look into the $objects
 * array, where a UID is an index. Ownership of nodes matters throughout: a parsed tree belongs to
 * the caller, nodes looked up in it are borrowed, and a node put into a container belongs to that
 * container.
 */
#include "ArchiveTestSupport.h"

#include <cstdlib>

namespace archivetest {

// Each key must match the one in decode. trackID and speed go in as objects but are read with the
// integer and double calls, so a round trip also covers that crossing.
void TestClip::encode(core::KeyedArchiver& coder) const {
    coder.encodeObject(title, QStringLiteral("title"));
    coder.encodeObject(trackID, QStringLiteral("trackID"));
    coder.encodeObject(speed, QStringLiteral("speed"));
    coder.encodeBool(muted, QStringLiteral("muted"));
    coder.encodeObject(url, QStringLiteral("url"));
    coder.encodeRect(cropFrame, QStringLiteral("cropFrame"));
    coder.encodeSize(scaleSize, QStringLiteral("scaleSize"));
    coder.encodePoint(anchor, QStringLiteral("anchor"));
    coder.encodeObject(defaultSize, QStringLiteral("defaultSize"));
    coder.encodeCMTime(start, QStringLiteral("start"));
    coder.encodeCMTimeRange(timeRange, QStringLiteral("timeRange"));
    coder.encodeObject(QVariant::fromValue(font), QStringLiteral("font"));
    coder.encodeObject(QVariant::fromValue(color), QStringLiteral("color"));
    coder.encodeArchivedObject(gaussAreas, QStringLiteral("gaussAreas"));
    coder.encodeObject(core::variantFromObject(next), QStringLiteral("next"));
    coder.encodeObject(core::variantListFromObjects(children), QStringLiteral("children"));
}

core::CodablePtr TestClip::decode(core::KeyedUnarchiver& coder) {
    auto clip = std::make_shared<TestClip>();
    clip->title = coder.decodeObjectForKey(QStringLiteral("title")).toString();
    clip->trackID = coder.decodeIntegerForKey(QStringLiteral("trackID"));
    clip->speed = coder.decodeDoubleForKey(QStringLiteral("speed"));
    clip->muted = coder.decodeBoolForKey(QStringLiteral("muted"));
    clip->url = coder.decodeObjectForKey(QStringLiteral("url")).toUrl();
    clip->cropFrame = coder.decodeRectForKey(QStringLiteral("cropFrame"));
    clip->scaleSize = coder.decodeSizeForKey(QStringLiteral("scaleSize"));
    clip->anchor = coder.decodePointForKey(QStringLiteral("anchor"));
    clip->defaultSize = coder.decodeObjectForKey(QStringLiteral("defaultSize"));
    clip->start = coder.decodeCMTimeForKey(QStringLiteral("start"));
    clip->timeRange = coder.decodeCMTimeRangeForKey(QStringLiteral("timeRange"));
    clip->font = coder.decodeObjectForKey(QStringLiteral("font")).value<core::ArchivedFont>();
    clip->color = coder.decodeObjectForKey(QStringLiteral("color")).value<core::ArchivedColor>();
    clip->gaussAreas = coder.decodeArchivedObjectForKey(QStringLiteral("gaussAreas")).toList();
    clip->next = coder.decodeObjectOfClassForKey<TestClip>(QStringLiteral("next"));
    for (const QVariant& child : coder.decodeObjectForKey(QStringLiteral("children")).toList())
        clip->children.append(core::objectFromVariant<TestClip>(child));
    return clip;
}

bool TestClip::sameFields(const TestClip& o) const {
    // Both must have a next or neither, which makes *o.next valid once next is set. The comparison
    // follows next and children down, so a cycle of equal clips would recurse without end.
    if (bool(next) != bool(o.next) || (next && !next->sameFields(*o.next))) return false;
    if (children.size() != o.children.size()) return false;
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (bool(children[i]) != bool(o.children[i])) return false;
        if (children[i] && !children[i]->sameFields(*o.children[i])) return false;
    }
    return title == o.title && trackID == o.trackID && speed == o.speed && muted == o.muted && url == o.url &&
           cropFrame == o.cropFrame && scaleSize == o.scaleSize && anchor == o.anchor &&
           defaultSize == o.defaultSize && start == o.start && timeRange == o.timeRange && font == o.font &&
           color == o.color && gaussAreas == o.gaussAreas;
}

std::shared_ptr<TestClip> makeFullClip(const QString& title) {
    auto clip = std::make_shared<TestClip>();
    clip->title = title;
    clip->trackID = -42;
    clip->speed = 1.1;
    clip->muted = true;
    // fromLocalFile escapes the #, which in a URL would otherwise begin a fragment and cut the
    // path short.
    clip->url = QUrl::fromLocalFile(QStringLiteral("/home/user/Movies/my clip #1.mp4"));
    clip->cropFrame = QRectF(10.5, -4, 640, 360.25);
    clip->scaleSize = QSizeF(1.5, 2);
    clip->anchor = QPointF(-0.125, 3e-5);
    clip->defaultSize = QSizeF(1920, 1080);
    clip->start = core::ArchivedTime{1200, 600, 1, 0};
    // The second time ends in 3 and 2 where the others end in 1 and 0, so a decoder that put in
    // fixed values would fail sameFields.
    clip->timeRange = core::ArchivedTimeRange{{300, 600, 1, 0}, {44100, 44100, 3, 2}};
    clip->font = core::ArchivedFont{QStringLiteral("Helvetica"), 24.5, core::ArchivedFont::kBoldTrait};
    clip->color = core::ArchivedColor{1, 0.5, 0.25, 0.75};
    clip->gaussAreas = {QRectF(0, 0, 10, 10), QRectF(5, 5, 2.5, 7)};
    return clip;
}

void registerTestClip(core::ArchiveClassRegistry& registry) {
    registry.registerClass(QStringLiteral("TestClip"), &TestClip::decode);
}

// The caller frees the result with plist_free. It stays null if the bytes do not parse.
plist_t parsePlist(const QByteArray& archive) {
    plist_t plist = nullptr;
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &plist);
    return plist;
}

// Copies the bytes before libplist's buffer is freed; the tree stays the caller's.
QByteArray writePlist(plist_t plist) {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(plist, &bytes, &length);
    QByteArray data(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return data;
}

plist_t objectsOf(plist_t archive) {
    return plist_dict_get_item(archive, "$objects");
}

namespace {

// Follows the object's $class UID to the class entry and reads its $classname: an object with
// $class UID 1, where entry 1 names TestClip, gives "TestClip". The answer is empty for an entry
// without a class, such as the "$null" string or a class entry itself.
QString classNameOf(plist_t objects, plist_t object) {
    if (plist_get_node_type(object) != PLIST_DICT) return {};
    plist_t ref = plist_dict_get_item(object, "$class");
    if (!ref || plist_get_node_type(ref) != PLIST_UID) return {};
    uint64_t uid = 0;
    plist_get_uid_val(ref, &uid);
    plist_t entry = plist_array_get_item(objects, uint32_t(uid));
    plist_t name = entry ? plist_dict_get_item(entry, "$classname") : nullptr;
    if (!name) return {};
    char* text = nullptr;
    plist_get_string_val(name, &text);
    const QString result = QString::fromUtf8(text);
    free(text);
    return result;
}

}  // namespace

// Answers the first match, or -1. The index is also the object's UID, so it can go to objectAt.
int indexOfObjectOfClass(plist_t archive, const QString& className) {
    plist_t objects = objectsOf(archive);
    for (uint32_t i = 0; i < plist_array_get_size(objects); ++i)
        if (classNameOf(objects, plist_array_get_item(objects, i)) == className) return int(i);
    return -1;
}

plist_t objectAt(plist_t archive, uint64_t uid) {
    return plist_array_get_item(objectsOf(archive), uint32_t(uid));
}

// -1 stands for a missing key or a node that is no UID, since 0 is a real UID: that of "$null".
qint64 uidOf(plist_t object, const char* key) {
    plist_t node = plist_dict_get_item(object, key);
    if (!node || plist_get_node_type(node) != PLIST_UID) return -1;
    uint64_t uid = 0;
    plist_get_uid_val(node, &uid);
    return qint64(uid);
}

QByteArray xmlFromBinary(const QByteArray& archive) {
    plist_t p = parsePlist(archive);
    char* text = nullptr;
    uint32_t length = 0;
    plist_to_xml(p, &text, &length);
    plist_free(p);
    QByteArray xml(text, qsizetype(length));
    plist_to_xml_free(text);
    return xml;
}

// "$null" takes index 0, so UID 0 can stand for nil and the first node added gets 1.
HandArchive::HandArchive() : objects_(plist_new_array()) {
    plist_array_append_item(objects_, plist_new_string("$null"));
}

HandArchive::~HandArchive() {
    plist_free(objects_);
}

// The array takes the node over, so the caller must not free it. The answer is its index: the size
// after appending, less one.
uint64_t HandArchive::add(plist_t node) {
    plist_array_append_item(objects_, node);
    return plist_array_get_size(objects_) - 1;
}

// The class entry is made once per name and shared. In a new archive the first object puts its
// class at 1 and itself at 2; a second of the same class lands at 3.
uint64_t HandArchive::addObject(const char* className, Fields fields) {
    if (!classes_.contains(className)) {
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "$classname", plist_new_string(className));
        plist_t classes = plist_new_array();
        plist_array_append_item(classes, plist_new_string(className));
        plist_array_append_item(classes, plist_new_string("NSObject"));
        plist_dict_set_item(entry, "$classes", classes);
        classes_.insert(className, add(entry));
    }
    plist_t object = plist_new_dict();
    plist_dict_set_item(object, "$class", plist_new_uid(classes_.value(className)));
    // The nodes in fields now belong to the object, so a set of fields serves one call only.
    for (const auto& [key, value] : fields) plist_dict_set_item(object, key, value);
    return add(object);
}

QByteArray HandArchive::archive(uint64_t root) const {
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(top, "$version", plist_new_uint(100000));
    plist_t topDict = plist_new_dict();
    plist_dict_set_item(topDict, "root", plist_new_uid(root));
    plist_dict_set_item(top, "$top", topDict);
    // A copy, because top owns what is put in it and is freed below. With objects_ itself, the
    // destructor would free it a second time and archive could not be called again.
    plist_dict_set_item(top, "$objects", plist_copy(objects_));
    const QByteArray data = writePlist(top);
    plist_free(top);
    return data;
}

plist_t uidNode(uint64_t uid) {
    return plist_new_uid(uid);
}

plist_t dataNode(const char* bytes, qsizetype length) {
    return plist_new_data(bytes, uint64_t(length));
}

// Class entries are not counted, as they have a $classname but no $class.
int countObjectsOfClass(plist_t archive, const QString& className) {
    plist_t objects = objectsOf(archive);
    int count = 0;
    for (uint32_t i = 0; i < plist_array_get_size(objects); ++i)
        if (classNameOf(objects, plist_array_get_item(objects, i)) == className) ++count;
    return count;
}

}  // namespace archivetest
