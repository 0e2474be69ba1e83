// core::KeyedUnarchiver on data it must not trust: foreign, damaged, truncated and hostile archives give a
// clear error and never crash or hang; only registered classes come to life; fields of the wrong type read
// as their defaults.
#include "ArchiveTestSupport.h"
#include "ExpansionPlist.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <functional>
#include <random>

using namespace archivetest;
using core::ArchiveErrorCode;

namespace {

// The archive that most tests here damage. It holds a dictionary, an array and three distinct
// clips, because main's `next` is also its first child. The edits look up entries by class name,
// so a change to this shape can leave them without a target.
QByteArray fullArchive() {
    auto clip = makeFullClip(QStringLiteral("main"));
    clip->next = makeFullClip(QStringLiteral("next"));
    clip->children = {clip->next, makeFullClip(QStringLiteral("child"))};
    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(
        QVariantMap{{QStringLiteral("archiveRatio"), qint64(1)},
                    {QStringLiteral("archiveList"), QVariantList{core::variantFromObject(clip)}}});
    EXPECT_TRUE(archived.ok());
    return archived.data;
}

// The archive with `change` applied to its property list.
QByteArray edited(const QByteArray& archive, const std::function<void(plist_t)>& change) {
    // Each call parses the bytes anew, so the caller's archive stays intact and the next case
    // starts from a good one.
    plist_t p = parsePlist(archive);
    change(p);
    // The bytes have to be taken before plist_free releases the tree.
    const QByteArray data = writePlist(p);
    plist_free(p);
    return data;
}

// Checks all that a refusal promises: no root value, the archive error domain, the expected code
// and a message that is not empty.
void expectError(const QByteArray& data, ArchiveErrorCode code, const core::ArchiveClassRegistry& registry) {
    const core::UnarchivingResult r = core::KeyedUnarchiver::unarchive(data, registry);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.root.isValid());
    EXPECT_EQ(r.error.domain, core::kArchiveErrorDomain);
    EXPECT_EQ(r.error.code, int(code)) << r.error.toString().toStdString();
    EXPECT_FALSE(r.error.message.isEmpty());
}

// Replaces the value under `key` if there is one. The dictionary takes ownership of the new node,
// so it is not freed here.
void setUid(plist_t dict, const char* key, uint64_t uid) {
    plist_dict_set_item(dict, key, plist_new_uid(uid));
}

// Gives each test a fresh registry that knows TestClip. Some tests declare a local `registry`,
// which hides this one.
class KeyedUnarchiverSafety : public ::testing::Test {
  protected:
    void SetUp() override { registerTestClip(registry); }
    core::ArchiveClassRegistry registry;
};

}  // namespace

// Covers input that is no keyed archive at all and checks that the error codes tell the kinds
// apart.
TEST_F(KeyedUnarchiverSafety, ForeignDataIsRefusedWithAClearError) {
    // XML property lists are parsed like binary ones, so this input fails as NotKeyedArchive for
    // its content and not as NotPropertyList for its form.
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>a</key>"
        "<integer>1</integer></dict></plist>\n";
    plist_t plainDict = plist_new_dict();
    plist_dict_set_item(plainDict, "a", plist_new_uint(1));
    const QByteArray plainBinary = writePlist(plainDict);
    plist_free(plainDict);

    struct Case {
        const char* name;
        QByteArray data;
        ArchiveErrorCode code;
    };
    // "bplist00" alone has the right start but no trailer, so it counts as Damaged, while plain
    // text is not recognised as a property list at all.
    const QList<Case> cases = {
        {"empty", QByteArray(), ArchiveErrorCode::EmptyData},
        {"text file", QByteArray("this is not an archive\n"), ArchiveErrorCode::NotPropertyList},
        {"XML property list that is no archive", xml, ArchiveErrorCode::NotKeyedArchive},
        {"header only", QByteArray("bplist00"), ArchiveErrorCode::Damaged},
        {"binary property list that is no archive", plainBinary, ArchiveErrorCode::NotKeyedArchive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectError(c.data, c.code, registry);
    }
}

// Breaks one part of the frame at a time, namely $archiver, $version, $top or $objects, and leaves
// the rest valid. Each of these faults must give the same code.
TEST_F(KeyedUnarchiverSafety, BrokenArchiveHeaderIsRefused) {
    const QByteArray good = fullArchive();
    struct Case {
        const char* name;
        std::function<void(plist_t)> change;
    };
    // The cases cover missing entries, wrong values and wrong node types, because a reader that
    // checks only for presence would pass over the last two.
    const QList<Case> cases = {
        {"other archiver", [](plist_t p) { plist_dict_set_item(p, "$archiver", plist_new_string("Other")); }},
        {"archiver as number", [](plist_t p) { plist_dict_set_item(p, "$archiver", plist_new_uint(1)); }},
        {"other version", [](plist_t p) { plist_dict_set_item(p, "$version", plist_new_uint(99)); }},
        {"no top", [](plist_t p) { plist_dict_remove_item(p, "$top"); }},
        {"root not a reference",
         [](plist_t p) { plist_dict_set_item(plist_dict_get_item(p, "$top"), "root", plist_new_uint(1)); }},
        {"objects not an array", [](plist_t p) { plist_dict_set_item(p, "$objects", plist_new_dict()); }},
        {"objects empty", [](plist_t p) { plist_dict_set_item(p, "$objects", plist_new_array()); }},
        {"first object not $null",
         [](plist_t p) { plist_array_set_item(objectsOf(p), plist_new_string("nothing"), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectError(edited(good, c.change), ArchiveErrorCode::NotKeyedArchive, registry);
    }
}

// The frame stays valid here and the fault lies in the object table. References that lead nowhere
// or back to themselves give BadReference; entries of the wrong shape give BadObject.
TEST_F(KeyedUnarchiverSafety, BadReferencesAndCyclesAreRefused) {
    const QByteArray good = fullArchive();
    struct Case {
        const char* name;
        std::function<void(plist_t)> change;
        ArchiveErrorCode code;
    };
    // Looks the clip up in the tree being edited, because each case works on its own parsed copy.
    auto clipAt = [](plist_t p) {
        return plist_array_get_item(objectsOf(p),
                                    uint32_t(indexOfObjectOfClass(p, QStringLiteral("TestClip"))));
    };
    // 1u << 31 is 2147483648, which would turn negative in a signed 32-bit index. A bad reference
    // in the number field `trackID` is an error as well, and not a reason to fall back to the
    // default.
    const QList<Case> cases = {
        {"root outside the table", [](plist_t p) { setUid(plist_dict_get_item(p, "$top"), "root", 100000); },
         ArchiveErrorCode::BadReference},
        {"object field outside the table", [&](plist_t p) { setUid(clipAt(p), "title", 1u << 31); },
         ArchiveErrorCode::BadReference},
        {"number field outside the table", [&](plist_t p) { setUid(clipAt(p), "trackID", 77777); },
         ArchiveErrorCode::BadReference},
        {"class entry outside the table", [&](plist_t p) { setUid(clipAt(p), "$class", 88888); },
         ArchiveErrorCode::BadReference},
        {"object refers to itself",
         [&](plist_t p) {
             const int self = indexOfObjectOfClass(p, QStringLiteral("TestClip"));
             // The clip's `next` now points to the clip itself, so decoding it would need the
             // object that is still being decoded.
             setUid(clipAt(p), "next", uint64_t(self));
         },
         ArchiveErrorCode::BadReference},
        {"array contains itself",
         [](plist_t p) {
             const int array = indexOfObjectOfClass(p, QStringLiteral("NSArray"));
             plist_t refs =
                 plist_dict_get_item(plist_array_get_item(objectsOf(p), uint32_t(array)), "NS.objects");
             // The array gets its own index as an additional element, a loop that involves no
             // registered class.
             plist_array_append_item(refs, plist_new_uid(uint64_t(array)));
         },
         ArchiveErrorCode::BadReference},
        {"class entry without a name",
         [&](plist_t p) {
             uint64_t classUid = 0;
             plist_get_uid_val(plist_dict_get_item(clipAt(p), "$class"), &classUid);
             // Removes the name from the class entry, not from the object, so whatever refers to
             // this entry loses its class.
             plist_dict_remove_item(plist_array_get_item(objectsOf(p), uint32_t(classUid)), "$classname");
         },
         ArchiveErrorCode::BadObject},
        {"array without references",
         [](plist_t p) {
             const int array = indexOfObjectOfClass(p, QStringLiteral("NSArray"));
             plist_dict_set_item(plist_array_get_item(objectsOf(p), uint32_t(array)), "NS.objects",
                                 plist_new_string("x"));
         },
         ArchiveErrorCode::BadObject},
        {"dictionary keys and objects of different lengths",
         [](plist_t p) {
             const int dict = indexOfObjectOfClass(p, QStringLiteral("NSDictionary"));
             // Adds one key without a matching object; the reader must refuse the pair and not cut
             // it to the shorter length.
             plist_array_append_item(
                 plist_dict_get_item(plist_array_get_item(objectsOf(p), uint32_t(dict)), "NS.keys"),
                 plist_new_uid(0));
         },
         ArchiveErrorCode::BadObject},
        {"a date in the object table",
         [&](plist_t p) {
             // The date goes to the end of the table, so existing references keep their meaning,
             // and its index is the new size minus 1.
             plist_array_append_item(objectsOf(p), plist_new_date(0, 0));
             setUid(clipAt(p), "title", plist_array_get_size(objectsOf(p)) - 1);
         },
         ArchiveErrorCode::BadObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectError(edited(good, c.change), c.code, registry);
    }
}

// The class name in the archive only selects among the registered factories. Without a match the
// read fails and does not skip the object.
TEST_F(KeyedUnarchiverSafety, OnlyRegisteredClassesComeToLife) {
    const QByteArray archive = fullArchive();
    core::ArchiveClassRegistry empty;
    expectError(archive, ArchiveErrorCode::UnknownClass, empty);

    // A registered name decodes; the class in the file cannot pick any other factory.
    int made = 0;
    core::ArchiveClassRegistry counting;
    // Wraps the normal decoding to count the calls. The counter and the lambda live in this test,
    // so `counting` must not be used beyond it.
    counting.registerClass(QStringLiteral("TestClip"), [&](core::KeyedUnarchiver& coder) {
        ++made;
        return TestClip::decode(coder);
    });
    const auto r = core::KeyedUnarchiver::unarchive(archive, counting);
    ASSERT_TRUE(r.ok()) << r.error.toString().toStdString();
    EXPECT_EQ(made, 3);  // main, next (shared with a child) and the other child

    // Removing the name takes effect for the next read of the same bytes.
    counting.unregisterClass(QStringLiteral("TestClip"));
    expectError(archive, ArchiveErrorCode::UnknownClass, counting);
}

// A field of an unexpected type gives its default and the read goes on, in contrast to the broken
// references above, which fail it.
TEST_F(KeyedUnarchiverSafety, FieldsOfTheWrongTypeReadAsDefaults) {
    // An object whose fields hold values of other types than the reader asks for.
    class Odd : public core::Codable {
      public:
        QString archivedClassName() const override { return QStringLiteral("Odd"); }
        void encode(core::KeyedArchiver& coder) const override {
            // A word, not digits: asked for as an integer, it reads as 0.
            coder.encodeObject(QStringLiteral("seven"), QStringLiteral("number"));
            coder.encodeObject(QStringLiteral("text"), QStringLiteral("clip"));
            coder.encodeInteger(3, QStringLiteral("rect"));
            // The height is missing. The result is a null rectangle, not one filled with the three
            // numbers that are there.
            coder.encodeObject(QStringLiteral("{{1, 2}, {3}}"), QStringLiteral("badRect"));
            coder.encodeObject(qint64(5), QStringLiteral("time"));
            // A dictionary as a media time would have, but its value is a string and the other
            // parts are absent, so the time reads as invalid.
            coder.encodeObject(QVariantMap{{QStringLiteral("value"), QStringLiteral("x")}},
                               QStringLiteral("badTime"));
            coder.encodeObject(QStringLiteral("not data"), QStringLiteral("nested"));
            // Read as an integer, 2.9 gives 2: the fraction is cut off, not rounded.
            coder.encodeDouble(2.9, QStringLiteral("real"));
            // Written as an object, so the field holds a reference. It is read below both as the
            // integer 1 and as the double 1.0.
            coder.encodeObject(qint64(1), QStringLiteral("objectNumber"));
        }
    };
    // The start values differ from the expected ones, for example -1 where 0 is expected and
    // `missing` true where false is. A factory that never ran would therefore fail the checks.
    struct Seen {
        qint64 number = -1, realAsInteger = -1, objectNumber = -1;
        bool clipIsNull = false, rectIsNull = false, badRectIsNull = false, timeInvalid = false;
        bool badTimeInvalid = false, nestedNull = false, missing = true;
        double integerAsDouble = -1;
    } seen;
    core::ArchiveClassRegistry registry;
    registry.registerClass(QStringLiteral("Odd"), [&](core::KeyedUnarchiver& c) -> core::CodablePtr {
        seen.number = c.decodeIntegerForKey(QStringLiteral("number"));
        seen.clipIsNull = c.decodeObjectOfClassForKey<TestClip>(QStringLiteral("clip")) == nullptr;
        seen.rectIsNull = c.decodeRectForKey(QStringLiteral("rect")).isNull();
        seen.badRectIsNull = c.decodeRectForKey(QStringLiteral("badRect")).isNull();
        seen.timeInvalid = c.decodeCMTimeForKey(QStringLiteral("time")) == core::ArchivedTime{};
        seen.badTimeInvalid = c.decodeCMTimeForKey(QStringLiteral("badTime")) == core::ArchivedTime{};
        // A string where nested archive data is expected gives an invalid value and no error. Data
        // that is present but damaged fails the read, as the next test shows.
        seen.nestedNull = !c.decodeArchivedObjectForKey(QStringLiteral("nested")).isValid();
        seen.realAsInteger = c.decodeIntegerForKey(QStringLiteral("real"));
        seen.objectNumber = c.decodeIntegerForKey(QStringLiteral("objectNumber"));
        seen.integerAsDouble = c.decodeDoubleForKey(QStringLiteral("objectNumber"));
        // Becomes true if any one of the three calls finds something under a key that was never
        // written.
        seen.missing = c.containsValueForKey(QStringLiteral("absent")) ||
                       c.decodeObjectForKey(QStringLiteral("absent")).isValid() ||
                       c.decodeBoolForKey(QStringLiteral("absent"));
        return nullptr;  // reads as nil
    });
    const auto archived =
        core::KeyedArchiver::archivedDataWithRootObject(core::variantFromObject(std::make_shared<Odd>()));
    ASSERT_TRUE(archived.ok());
    const auto r = core::KeyedUnarchiver::unarchive(archived.data, registry);
    ASSERT_TRUE(r.ok()) << r.error.toString().toStdString();
    // The factory returned nullptr, so the root is nil while the read as a whole still succeeds.
    EXPECT_FALSE(r.root.isValid());
    EXPECT_EQ(seen.number, 0);
    EXPECT_TRUE(seen.clipIsNull);
    EXPECT_TRUE(seen.rectIsNull);
    EXPECT_TRUE(seen.badRectIsNull);
    EXPECT_TRUE(seen.timeInvalid);
    EXPECT_TRUE(seen.badTimeInvalid);
    EXPECT_TRUE(seen.nestedNull);
    EXPECT_EQ(seen.realAsInteger, 2);
    EXPECT_EQ(seen.objectNumber, 1);
    EXPECT_EQ(seen.integerAsDouble, 1.0);
    EXPECT_FALSE(seen.missing);
}

// The outer archive is intact and the damage lies in an archive stored as data in one field. The
// error has to surface in the outer result.
TEST_F(KeyedUnarchiverSafety, DamagedNestedArchiveFailsTheWholeRead) {
    class Holder : public core::Codable {
      public:
        QByteArray bytes;
        QString archivedClassName() const override { return QStringLiteral("Holder"); }
        void encode(core::KeyedArchiver& coder) const override {
            coder.encodeObject(bytes, QStringLiteral("areas"));
        }
    };
    core::ArchiveClassRegistry registry;
    registry.registerClass(QStringLiteral("Holder"), [](core::KeyedUnarchiver& c) -> core::CodablePtr {
        // The return value is dropped on purpose of the check: the failure must be recorded by the
        // coder, even though the factory goes on and returns an object.
        c.decodeArchivedObjectForKey(QStringLiteral("areas"));
        return std::make_shared<Holder>();
    });
    auto holder = std::make_shared<Holder>();
    holder->bytes = core::KeyedArchiver::archivedDataWithRootObject(QVariantList{QRectF(1, 2, 3, 4)}).data;
    // A binary property list ends in a 32-byte trailer, so cutting 10 bytes leaves a trailer that
    // no longer fits.
    holder->bytes.chop(10);
    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(core::variantFromObject(holder));
    ASSERT_TRUE(archived.ok());
    const auto r = core::KeyedUnarchiver::unarchive(archived.data, registry);
    EXPECT_FALSE(r.ok());
    // The message names the key of the damaged field, which tells a reader of the error where in
    // the outer archive to look.
    EXPECT_TRUE(r.error.message.contains(QStringLiteral("areas"))) << r.error.message.toStdString();
}

// The arrays lie side by side in the object table and are linked by uid, so the property list
// itself stays shallow. The depth arises only when the references are followed, and that is where
// the limit must act.
TEST_F(KeyedUnarchiverSafety, ObjectsNestedBeyondTheLimitAreRefused) {
    // A chain of arrays, each holding the next, written by hand past the writer's own limit.
    plist_t p = parsePlist(core::KeyedArchiver::archivedDataWithRootObject(QVariantList()).data);
    plist_t objects = objectsOf(p);
    // This is the index of the array object, not of its class entry. The class entry's uid is read
    // from the object's $class field below.
    const uint32_t arrayClass = uint32_t(indexOfObjectOfClass(p, QStringLiteral("NSArray")));
    uint64_t classUid = 0;
    plist_get_uid_val(plist_dict_get_item(plist_array_get_item(objects, arrayClass), "$class"), &classUid);
    // The new entries are appended from here on, so array number i lands at index first + i.
    const uint32_t first = plist_array_get_size(objects);
    const uint32_t chain = 1000;
    for (uint32_t i = 0; i < chain; ++i) {
        plist_t array = plist_new_dict();
        setUid(array, "$class", classUid);
        plist_t refs = plist_new_array();
        // Array 0 refers to first + 1 and array 998 to first + 999. The last one stays empty,
        // which ends the chain without a loop or a bad reference.
        if (i + 1 < chain) plist_array_append_item(refs, plist_new_uid(first + i + 1));
        plist_dict_set_item(array, "NS.objects", refs);
        plist_array_append_item(objects, array);
    }
    // Makes the chain the root only after it is complete. The empty array that was the root before
    // stays in the table without use.
    setUid(plist_dict_get_item(p, "$top"), "root", first);
    const QByteArray data = writePlist(p);
    plist_free(p);
    expectError(data, ArchiveErrorCode::TooDeep, registry);
}

// These checks concern the binary structure and have to come before the parser builds its tree.
TEST_F(KeyedUnarchiverSafety, HostilePropertyListStructureIsRefusedBeforeParsing) {
    // Deep nesting would exhaust the parser's stack.
    expectError(expansionPlist(200000, 1), ArchiveErrorCode::Damaged, registry);
    // Together with the next call this pins the boundary: 33 levels are refused, and 32 pass on to
    // the check for an archive.
    expectError(expansionPlist(33, 1), ArchiveErrorCode::Damaged, registry);
    // Shallow chains and a little sharing are sound property lists (but no archives).
    expectError(expansionPlist(32, 1), ArchiveErrorCode::NotKeyedArchive, registry);
    // Containers may be shared to a small extent; two levels with two references each do not count
    // as damage.
    expectError(expansionPlist(2, 2), ArchiveErrorCode::NotKeyedArchive, registry);

    QByteArray badTrailer = expansionPlist(3, 1);
    // In the 32-byte trailer the object count is a big-endian 64-bit number that starts 24 bytes
    // before the end. A count of 2^60 cannot fit in a file this small and must not be used to
    // reserve memory.
    qToBigEndian(quint64(1) << 60, badTrailer.data() + badTrailer.size() - 24);  // object count
    expectError(badTrailer, ArchiveErrorCode::Damaged, registry);
}

// Containers that refer to the next level many times over expand a small file into a huge tree; the budget
// follows the objects and references the file holds, so padding the file does not buy a larger tree.
TEST_F(KeyedUnarchiverSafety, ExpansionFilesAreRefusedBeforeParsing) {
    // `fanout` is the number of references from each container to the next level, and `padding` is
    // the number of extra bytes in the file.
    struct Case {
        int levels, fanout;
        qsizetype padding;
    };
    // The tree has 1 + f + f^2 and so on up to f^levels nodes. For 3 levels of 3 that is 1 + 3 + 9
    // + 27 = 40, held by 4 containers with 9 references; for 6 levels of 11 it is 1948717.
    const QList<Case> cases = {
        {6, 11, 0},          // 1.9 million nodes from a few hundred bytes
        {6, 11, 1 << 20},    // the same in a 1 MB file
        {3, 3, 0},           // 40 nodes from 13 objects and references
        {12, 3, 0},          // 0.8 million
        {20, 2, 0},          // beyond the absolute limit
        {3, 130, 0},         // wide
        {2, 1500, 64 << 10}  // wide and shallow, 2.25 million
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.levels << " levels of " << c.fanout << ", padding " << c.padding);
        const auto r =
            core::KeyedUnarchiver::unarchive(expansionPlist(c.levels, c.fanout, c.padding), registry);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error.code, int(ArchiveErrorCode::Damaged));
        // Other kinds of damage share the code Damaged, so the word in the message shows that it
        // was the expansion budget that refused the file.
        EXPECT_TRUE(r.error.message.contains(QLatin1String("expand"))) << r.error.message.toStdString();
    }
}

// The counterpart to the expansion cases: a large but ordinary archive must not be refused because
// many of its fields refer to the same entries.
TEST_F(KeyedUnarchiverSafety, LargeSoundArchiveIsWithinTheBudget) {
    // Many objects, many shared strings and numbers (leaves may be shared freely).
    QVariantList clips;
    for (int i = 0; i < 1000; ++i) {
        // i % 10 gives ten different titles, each used by 100 clips, while the clips themselves
        // are 1000 separate objects.
        auto clip = makeFullClip(QStringLiteral("clip %1").arg(i % 10));
        clips.append(core::variantFromObject(clip));
    }
    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(clips);
    ASSERT_TRUE(archived.ok());
    const auto r = core::KeyedUnarchiver::unarchive(archived.data, registry);
    ASSERT_TRUE(r.ok()) << r.error.toString().toStdString();
    EXPECT_EQ(r.root.toList().size(), 1000);
}

// Cuts the archive at every length from 0 to one byte short of complete. The trailer is read from
// the end of the data, so a cut moves other bytes into its place.
TEST_F(KeyedUnarchiverSafety, EveryTruncationFails) {
    const QByteArray archive = fullArchive();
    // The complete archive has to read well first; otherwise the failures below would say nothing
    // about truncation.
    ASSERT_TRUE(core::KeyedUnarchiver::unarchive(archive, registry).ok());
    for (qsizetype length = 0; length < archive.size(); ++length) {
        const auto r = core::KeyedUnarchiver::unarchive(archive.left(length), registry);
        // Stops at the first length that is accepted and names it, so the case can be repeated
        // alone.
        ASSERT_FALSE(r.ok()) << "length " << length;
        ASSERT_FALSE(r.error.message.isEmpty());
    }
}

// A small fuzzer: single-byte and random multi-byte mutations of a valid archive. Each read must answer
// either a value or an error with a message, without crashing (the ASan build checks memory use).
TEST_F(KeyedUnarchiverSafety, MutatedArchivesNeverCrash) {
    const QByteArray archive = fullArchive();
    int failures = 0;
    // A successful read is accepted whatever its value, because a changed byte may lie in a text
    // or a number and leave the archive well formed. Only a failure without a message is wrong.
    auto check = [&](const QByteArray& data) {
        const auto r = core::KeyedUnarchiver::unarchive(data, registry);
        if (!r.ok()) {
            ++failures;
            EXPECT_FALSE(r.error.message.isEmpty());
        }
    };
    // Every other byte (the trailer's every byte), the kind of change taking turns: low bit, high bit,
    // all clear, all set.
    for (qsizetype i = 0; i < archive.size(); i += i < archive.size() - 32 ? 2 : 1) {
        // Starts from the intact archive each time, so this loop tests one changed byte and not a
        // growing pile of changes.
        QByteArray mutated = archive;
        const uchar b = uchar(mutated[i]);
        const uchar changed[] = {uchar(b ^ 0x01), uchar(b ^ 0x80), 0x00, 0xFF};
        // With steps of two, i = 0, 2, 4, 6 picks the changes 0, 1, 2, 3 in turn. In the last 32
        // bytes, where i grows by one, two neighbouring bytes get the same kind.
        mutated[i] = char(changed[(i / 2) % 4]);
        // A byte that already was 0x00 or 0xFF may come out unchanged; such a copy is the valid
        // archive and is skipped.
        if (mutated != archive) check(mutated);
    }
    // The fixed seed makes the generator give the same numbers on every run, so a failure can be
    // repeated.
    std::mt19937 random(12345);
    // The distribution is over int because the standard does not provide for character types; the
    // result is narrowed to a byte where it is used.
    std::uniform_int_distribution<int> byte(0, 255);
    // Both bounds are inclusive, so the upper one is size() - 1.
    std::uniform_int_distribution<qsizetype> position(0, archive.size() - 1);
    for (int round = 0; round < 500; ++round) {
        QByteArray mutated = archive;
        // Up to four bytes change. A position may be drawn twice, or the new byte may equal the
        // old one, and that does no harm because a valid result is accepted too.
        for (int k = 0; k < 4; ++k) mutated[position(random)] = char(byte(random));
        check(mutated);
    }
    EXPECT_GT(failures, 0);  // the mutations did reach the reader's checks
}
