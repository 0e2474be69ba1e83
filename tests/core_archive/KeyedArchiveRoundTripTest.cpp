// Values and objects written by core::KeyedArchiver come back unchanged from core::KeyedUnarchiver, and the
// archive has the keyed-archive layout.
#include "ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <QRect>

#include <cmath>
#include <limits>

using namespace archivetest;

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// write the read still runs on the data it was given, and the caller sees that result's error too.
core::UnarchivingResult roundTrip(const QVariant& root, const core::ArchiveClassRegistry& registry) {
    const core::ArchivingResult archived = core::KeyedArchiver::archivedDataWithRootObject(root);
    EXPECT_TRUE(archived.ok()) << archived.error.toString().toStdString();
    return core::KeyedUnarchiver::unarchive(archived.data, registry);
}

// One row of the value table. `name` goes into the failure trace, so it should tell the rows
// apart.
struct ValueCase {
    const char* name;
    QVariant written;
    QVariant expected;  // what reading gives back (a null QVariant: the same as written)
};

}  // namespace

// Writes and reads each row alone as the root of an archive, then compares type and value. A new
// kind of value is covered by adding a row.
TEST(KeyedArchiveRoundTrip, EveryValueTypeComesBackAsWritten) {
    // The two ends of the signed 64-bit range, where a detour through double or a narrower integer
    // would lose digits or wrap.
    const qint64 minInt = std::numeric_limits<qint64>::min();
    const qint64 maxInt = std::numeric_limits<qint64>::max();
    // Rows with an explicit third member are those whose type widens: int and uint to qint64,
    // float to double, QRect to QRectF, QStringList to QVariantList. The unsigned row uses
    // 4000000000 because it is above 2147483647 and would turn negative in a signed 32-bit
    // integer.
    const QList<ValueCase> cases = {
        {"string", QStringLiteral("héllo ✓ \"quoted\""), {}},
        {"empty string", QString(""), {}},
        {"zero", qint64(0), {}},
        {"negative integer", qint64(-5), {}},
        {"smallest integer", minInt, {}},
        {"largest integer", maxInt, {}},
        {"32-bit int reads as 64-bit", int(-7), qint64(-7)},
        {"unsigned int", uint(4000000000u), qint64(4000000000)},
        {"double", 1.1, {}},
        {"tiny double", 5e-324, {}},
        {"infinity", std::numeric_limits<double>::infinity(), {}},
        {"float widens to double", 0.5f, 0.5},
        {"true", true, {}},
        {"false", false, {}},
        {"data with zero bytes", QByteArray("a\0b\xff", 4), {}},
        {"empty data", QByteArray(), {}},
        {"file URL with blanks and #", QUrl::fromLocalFile(QStringLiteral("/tmp/My Movies/a #1%.mp4")), {}},
        {"web URL", QUrl(QStringLiteral("https://example.org/a?b=c&d=e")), {}},
        {"point", QPointF(-1.5, 2.25), {}},
        {"size", QSizeF(1920, 1080), {}},
        {"rect", QRectF(0.1, -0.2, 30, 40.5), {}},
        {"integer rect reads as rect", QRect(1, 2, 3, 4), QRectF(1, 2, 3, 4)},
        {"media time", QVariant::fromValue(core::ArchivedTime{-3, 600, 1, 7}), {}},
        {"infinite media time", QVariant::fromValue(core::ArchivedTime{0, 0, 1 | 4, 0}), {}},
        {"media time range",
         QVariant::fromValue(core::ArchivedTimeRange{{600, 600, 1, 0}, {1234567890123, 90000, 1, 0}}),
         {}},
        {"range", QVariant::fromValue(core::ArchivedRange{5, 12}), {}},
        {"font", QVariant::fromValue(core::ArchivedFont{QStringLiteral("DejaVu Sans"), 12.5, 3}), {}},
        {"font named with its style, no traits",
         QVariant::fromValue(core::ArchivedFont{QStringLiteral("Helvetica-Bold"), 9, 0}),
         {}},
        {"colour", QVariant::fromValue(core::ArchivedColor{0.1, 0.2, 0.3, 0.4}), {}},
        {"colour out of range", QVariant::fromValue(core::ArchivedColor{-0.5, 1.25, 1e-17, 0}), {}},
        {"empty array", QVariantList(), {}},
        {"string list reads as array", QStringList{QStringLiteral("a"), QStringLiteral("b")},
         QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
        {"mixed array", QVariantList{qint64(1), QStringLiteral("x"), QVariant(), QVariantList{true}}, {}},
        {"empty dictionary", QVariantMap(), {}},
        {"nested dictionary",
         QVariantMap{{QStringLiteral("archiveRatio"), qint64(2)},
                     {QStringLiteral("$class"), QStringLiteral("a key that looks like the archive's own")},
                     {QStringLiteral("inner"), QVariantMap{{QStringLiteral("r"), QRectF(1, 2, 3, 4)}}}},
         {}},
    };
    // Left empty on purpose of the test: the value types in the table are read without any
    // registered class.
    core::ArchiveClassRegistry registry;
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        const core::UnarchivingResult r = roundTrip(c.written, registry);
        // Fatal for the whole test, so rows after a failed read are not tried.
        ASSERT_TRUE(r.ok()) << r.error.toString().toStdString();
        // An empty third member is an invalid QVariant, which selects the written value as the
        // expectation.
        const QVariant expected = c.expected.isValid() ? c.expected : c.written;
        // QVariant equality converts between number types, so int(-7) would equal qint64(-7). The
        // type is therefore compared on its own.
        EXPECT_EQ(r.root.metaType(), expected.metaType()) << r.root.metaType().name();
        EXPECT_EQ(r.root, expected);
    }
}

// NaN is unequal to itself, so the table's comparison cannot cover it. A nil root is a success
// with an invalid variant, which means that callers must ask ok() and not the root's validity
// whether a read worked.
TEST(KeyedArchiveRoundTrip, NilRootAndNotANumberRoundTrip) {
    core::ArchiveClassRegistry registry;
    const core::UnarchivingResult nil = roundTrip(QVariant(), registry);
    ASSERT_TRUE(nil.ok());
    EXPECT_FALSE(nil.root.isValid());

    const core::UnarchivingResult nan = roundTrip(std::nan(""), registry);
    ASSERT_TRUE(nan.ok());
    EXPECT_TRUE(std::isnan(nan.root.toDouble()));
}

// Looks at the written bytes through libplist instead of the unarchiver, so an error shared by
// writer and reader would still show.
TEST(KeyedArchiveRoundTrip, ArchiveHasTheKeyedArchiveLayout) {
    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(QVariantList{QStringLiteral("x")});
    ASSERT_TRUE(archived.ok());
    EXPECT_TRUE(archived.data.startsWith("bplist00"));
    // The tree belongs to this test and is released by plist_free at the end. Nodes fetched from
    // it are borrowed and must not be freed one by one.
    plist_t p = parsePlist(archived.data);
    ASSERT_NE(p, nullptr);
    // plist_get_string_val allocates a copy that the caller has to free. The null start value
    // keeps free() harmless if the node holds no string.
    char* archiver = nullptr;
    plist_get_string_val(plist_dict_get_item(p, "$archiver"), &archiver);
    EXPECT_STREQ(archiver, "NSKeyedArchiver");
    free(archiver);
    uint64_t version = 0;
    plist_get_uint_val(plist_dict_get_item(p, "$version"), &version);
    EXPECT_EQ(version, 100000u);
    plist_t root = plist_dict_get_item(plist_dict_get_item(p, "$top"), "root");
    // The root must be a reference into $objects and not the value itself; the uid is read from
    // this node further down.
    ASSERT_EQ(plist_get_node_type(root), PLIST_UID);
    char* null = nullptr;
    // Entry 0 is reserved for "$null", so a reference with the value 0 stands for nil.
    plist_get_string_val(plist_array_get_item(objectsOf(p), 0), &null);
    EXPECT_STREQ(null, "$null");
    free(null);
    // The root is the array object; its class entry names NSArray and its ancestry.
    uint64_t rootUid = 0;
    plist_get_uid_val(root, &rootUid);
    EXPECT_EQ(int(rootUid), indexOfObjectOfClass(p, QStringLiteral("NSArray")));
    plist_free(p);
}

// Takes an object with linked objects through both directions and compares the fields on the
// decoded side.
TEST(KeyedArchiveRoundTrip, CodableObjectKeepsEveryFieldKind) {
    core::ArchiveClassRegistry registry;
    registerTestClip(registry);
    auto clip = makeFullClip(QStringLiteral("main"));
    clip->next = makeFullClip(QStringLiteral("next"));
    // The null pointer between two children checks that an object list with a nil entry can be
    // written and read.
    clip->children = {makeFullClip(QStringLiteral("child 1")), nullptr,
                      makeFullClip(QStringLiteral("child 2"))};

    const core::UnarchivingResult r = roundTrip(core::variantFromObject(clip), registry);
    ASSERT_TRUE(r.ok()) << r.error.toString().toStdString();
    const auto decoded = core::objectFromVariant<TestClip>(r.root);
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(decoded->sameFields(*clip));
    // The field is a variant, so the concrete type it holds after reading is checked separately.
    EXPECT_EQ(decoded->defaultSize.metaType(), QMetaType::fromType<QSizeF>());
    EXPECT_EQ(decoded->gaussAreas.size(), 2);
}

// Follows the reference from the object's $class field to its class entry and reads the ancestry
// stored there.
TEST(KeyedArchiveRoundTrip, ClassEntryRecordsClassAndAncestry) {
    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(
        core::variantFromObject(makeFullClip(QStringLiteral("c"))));
    ASSERT_TRUE(archived.ok());
    plist_t p = parsePlist(archived.data);
    const int index = indexOfObjectOfClass(p, QStringLiteral("TestClip"));
    // Entry 0 is "$null", so a real object has an index above 0. The check is fatal because the
    // index is used for the lookup below.
    ASSERT_GT(index, 0);
    plist_t object = plist_array_get_item(objectsOf(p), uint32_t(index));
    uint64_t classUid = 0;
    plist_get_uid_val(plist_dict_get_item(object, "$class"), &classUid);
    plist_t classes = plist_dict_get_item(plist_array_get_item(objectsOf(p), uint32_t(classUid)), "$classes");
    QStringList names;
    for (uint32_t i = 0; i < plist_array_get_size(classes); ++i) {
        char* text = nullptr;
        plist_get_string_val(plist_array_get_item(classes, i), &text);
        names.append(QString::fromUtf8(text));
        free(text);
    }
    // The order matters: the class itself comes first, then its bases, ending at NSObject.
    EXPECT_EQ(names, (QStringList{"TestClip", "TestBase", "NSObject"}));
    // Plain numbers are stored in place, objects by reference.
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(object, "muted")), PLIST_BOOLEAN);
    // Although it is a number, `speed` is written as an object of its own, so the field holds a
    // reference, unlike `muted`.
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(object, "speed")), PLIST_UID);
    plist_free(p);
}

// Identity decides what is shared, not equality. One clip is reached through list entries 0 and 2
// and through the holder's `next`, and a second clip with the same fields must stay separate.
TEST(KeyedArchiveRoundTrip, SharedObjectIsWrittenOnceAndReadBackShared) {
    core::ArchiveClassRegistry registry;
    registerTestClip(registry);
    auto shared = makeFullClip(QStringLiteral("shared"));
    auto holder = makeFullClip(QStringLiteral("holder"));
    holder->next = shared;
    auto lookalike = makeFullClip(QStringLiteral("shared"));  // equal fields, another object
    const QVariantList root{core::variantFromObject(shared), core::variantFromObject(holder),
                            core::variantFromObject(shared), core::variantFromObject(lookalike)};

    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(root);
    ASSERT_TRUE(archived.ok());
    plist_t p = parsePlist(archived.data);
    // The four list entries name three objects: shared, holder and lookalike. The repeated entry
    // and the holder's `next` add references, not objects.
    EXPECT_EQ(countObjectsOfClass(p, QStringLiteral("TestClip")), 3);
    plist_free(p);

    const auto r = core::KeyedUnarchiver::unarchive(archived.data, registry);
    ASSERT_TRUE(r.ok()) << r.error.toString().toStdString();
    const QVariantList list = r.root.toList();
    ASSERT_EQ(list.size(), 4);
    const auto first = core::objectFromVariant<TestClip>(list[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, core::objectFromVariant<TestClip>(list[2]));
    // The sharing holds across levels: the object inside the holder is the one that stands
    // directly in the list.
    EXPECT_EQ(first, core::objectFromVariant<TestClip>(list[1])->next);
    EXPECT_NE(first, core::objectFromVariant<TestClip>(list[3]));
    EXPECT_TRUE(first->sameFields(*shared));
}

// Builds the loop clip, child, `next`, clip. The archiver meets the clip again while it is still
// encoding it and has to stop there.
TEST(KeyedArchiveRoundTrip, ObjectThatContainsItselfIsRefused) {
    auto clip = makeFullClip(QStringLiteral("loop"));
    clip->children = {makeFullClip(QStringLiteral("child"))};
    clip->children[0]->next = clip;
    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(core::variantFromObject(clip));
    clip->children.clear();  // break the cycle of shared pointers
    EXPECT_FALSE(archived.ok());
    // A failed write hands out no partial archive.
    EXPECT_TRUE(archived.data.isEmpty());
    EXPECT_EQ(archived.error.domain, core::kArchiveErrorDomain);
    // The code is UnsupportedValue and not TooDeep, so the loop is recognised as such and not
    // merely stopped by the nesting limit.
    EXPECT_EQ(archived.error.code, int(core::ArchiveErrorCode::UnsupportedValue));
}

// One value that cannot be archived fails the whole write, even when it stands in a list after a
// valid string.
TEST(KeyedArchiveRoundTrip, ValueWithoutArchivedFormIsRefused) {
    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(
        QVariantList{QStringLiteral("fine"), QVariant::fromValue(std::pair<int, int>(1, 2))});
    EXPECT_FALSE(archived.ok());
    EXPECT_EQ(archived.error.code, int(core::ArchiveErrorCode::UnsupportedValue));
    // 1 << 63 is 9223372036854775808, one more than the largest qint64. It is refused and not
    // wrapped to a negative number.
    EXPECT_FALSE(core::KeyedArchiver::archivedDataWithRootObject(qulonglong(1) << 63).ok());
}

TEST(KeyedArchiveRoundTrip, NestingUpToTheLimitRoundTripsAndBeyondIsRefused) {
    core::ArchiveClassRegistry registry;
    // Wraps the leaf in `depth` lists: nested(2) is a list holding a list holding "leaf".
    auto nested = [](int depth) {
        QVariant v = QStringLiteral("leaf");
        for (int i = 0; i < depth; ++i) v = QVariantList{v};
        return v;
    };
    const auto ok = roundTrip(nested(100), registry);
    ASSERT_TRUE(ok.ok()) << ok.error.toString().toStdString();
    EXPECT_EQ(ok.root, nested(100));

    // Only the write is tried here, because the archiver enforces the limit itself. Reading a
    // chain that is too deep needs a handmade archive.
    const auto refused = core::KeyedArchiver::archivedDataWithRootObject(nested(1000));
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error.code, int(core::ArchiveErrorCode::TooDeep));
}

// Near the depth limit, whatever the archiver accepts the unarchiver reads back, including the values that
// lie below an object (its media times, font, URL and the archive nested in its data).
TEST(KeyedArchiveRoundTrip, WhatIsWrittenNearTheDepthLimitCanBeRead) {
    core::ArchiveClassRegistry registry;
    registerTestClip(registry);
    // Counts both outcomes, so that the test can tell at the end whether the loop really crossed
    // the limit.
    int written = 0, refused = 0;
    // Covers the depths 110 to 134. The range has to contain the point where writing starts to
    // fail, so a changed limit means moving it.
    for (int depth = 110; depth < 135; ++depth) {
        SCOPED_TRACE(depth);
        QVariant v = core::variantFromObject(makeFullClip(QStringLiteral("deep")));
        for (int i = 0; i < depth; ++i) v = QVariantList{v};
        const auto archived = core::KeyedArchiver::archivedDataWithRootObject(v);
        if (!archived.ok()) {
            ++refused;
            // Near the limit, depth is the only accepted reason for a refusal.
            EXPECT_EQ(archived.error.code, int(core::ArchiveErrorCode::TooDeep));
            continue;
        }
        ++written;
        const auto r = core::KeyedUnarchiver::unarchive(archived.data, registry);
        EXPECT_TRUE(r.ok()) << r.error.toString().toStdString();
    }
    // If every depth were written, or every one refused, the loop would have missed the limit and
    // shown nothing about it.
    EXPECT_GT(written, 0);
    EXPECT_GT(refused, 0);
}

// An object reports trouble through the coder, since encode() returns nothing. The error has to
// travel from inside a list up to the result.
TEST(KeyedArchiveRoundTrip, FailureReportedByAnObjectFailsTheArchive) {
    class Refusing : public core::Codable {
      public:
        QString archivedClassName() const override { return QStringLiteral("Refusing"); }
        void encode(core::KeyedArchiver& coder) const override {
            // One field is encoded before the failure, so the refusal comes in the middle of an
            // object.
            coder.encodeInteger(1, QStringLiteral("a"));
            coder.failWithError(core::Error(QStringLiteral("test"), 9, QStringLiteral("cannot")));
        }
    };
    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(
        QVariantList{core::variantFromObject(std::make_shared<Refusing>())});
    EXPECT_FALSE(archived.ok());
    // The whole error is compared: the object's own domain, code and message arrive without being
    // replaced by an archive error.
    EXPECT_EQ(archived.error, core::Error(QStringLiteral("test"), 9, QStringLiteral("cannot")));
}
