// Archives as files reach the reader: a project written by the first form of this archiver (kept as a
// fixture) still opens, and the XML form of a keyed archive reads as the binary one, behind the same
// structure guard and limits.
#include "ArchiveTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace archivetest;
using core::ArchiveErrorCode;

namespace {

// Reads a fixture whole from the source tree. The open is checked with EXPECT because the ASSERT
// macros return without a value and so cannot stand in a function that returns data. After a
// failed open the bytes come back empty, and the test that asked for them goes on to fail on
// those.
QByteArray fixture(const char* name) {
    QFile file(testsupport::sourceDir() + "/tests/core_archive/fixtures/" + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// What the fixture was written from: a project-like root around a clip that uses every field kind.
struct ClipProject {
    std::shared_ptr<TestClip> main = makeFullClip(QStringLiteral("main"));
    // The same clip stands both as `next` and as the first child, so the archive has to keep one
    // object with two references to it. The second child is a separate clip.
    ClipProject() {
        main->next = makeFullClip(QStringLiteral("next"));
        main->children = {main->next, makeFullClip(QStringLiteral("child"))};
    }
    QVariantMap root() const {
        return {{QStringLiteral("archiveRatio"), qint64(1)},
                {QStringLiteral("archiveList"), QVariantList{core::variantFromObject(main)}},
                {QStringLiteral("frame"), QRectF(0, 0, 1280, 720)},
                {QStringLiteral("origin"), QPointF(-3.5, 8)}};
    }
};

// Every value is compared with a project built afresh, so nothing depends on the objects that were
// archived. The ASSERTs leave only this helper, and the calling test carries on after it.
void expectClipProject(const core::UnarchivingResult& r) {
    ASSERT_TRUE(r.ok()) << r.error.toString().toStdString();
    const ClipProject expected;
    const QVariantMap root = r.root.toMap();
    EXPECT_EQ(root.value(QStringLiteral("archiveRatio")), QVariant(qint64(1)));
    EXPECT_EQ(root.value(QStringLiteral("frame")), QVariant(QRectF(0, 0, 1280, 720)));
    EXPECT_EQ(root.value(QStringLiteral("origin")), QVariant(QPointF(-3.5, 8)));
    const QVariantList list = root.value(QStringLiteral("archiveList")).toList();
    ASSERT_EQ(list.size(), 1);
    const auto main = core::objectFromVariant<TestClip>(list[0]);
    ASSERT_NE(main, nullptr);
    // This compares values only and would also accept two equal copies of a clip. The pointer
    // comparison below is what shows that the shared clip was decoded once.
    EXPECT_TRUE(main->sameFields(*expected.main));
    ASSERT_EQ(main->children.size(), 2);
    EXPECT_EQ(main->children[0], main->next);  // one object, referred to twice
}

// The registry is empty, since this input has to be turned down before any class of the program
// matters. `messagePart` separates refusals that share one code, such as the different kinds of
// Damaged.
void expectRefused(const QByteArray& data, ArchiveErrorCode code, const char* messagePart = "") {
    const auto r = core::KeyedUnarchiver::unarchive(data, core::ArchiveClassRegistry());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error.code, int(code)) << r.error.toString().toStdString();
    EXPECT_TRUE(r.error.message.contains(QLatin1String(messagePart))) << r.error.message.toStdString();
}

// GoogleTest builds this object anew for each test, so a class registered in one test is not seen
// by the next.
class KeyedArchiveFileForms : public ::testing::Test {
  protected:
    void SetUp() override { registerTestClip(registry); }
    core::ArchiveClassRegistry registry;
};

}  // namespace

TEST_F(KeyedArchiveFileForms, ProjectWrittenInTheFirstFormOpens) {
    const QByteArray data = fixture("clip-project-v1.ve");
    // The fixture holds the first forms: geometry texts in place, our own colour and font keys.
    plist_t p = parsePlist(data);
    ASSERT_NE(p, nullptr);
    // The index is that of the first clip in the table, whichever of the three it is. All of them
    // come from makeFullClip, so the fields looked at below are set in each.
    plist_t clip = objectAt(p, uint64_t(indexOfObjectOfClass(p, QStringLiteral("TestClip"))));
    // A string node here means that the text lies in the clip's own dictionary. A reference to a
    // string object would have the UID type instead.
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(clip, "cropFrame")), PLIST_STRING);
    EXPECT_NE(plist_dict_get_item(objectAt(p, uint64_t(uidOf(clip, "color"))), "NS.red"), nullptr);
    EXPECT_NE(plist_dict_get_item(objectAt(p, uint64_t(uidOf(clip, "font"))), "NS.family"), nullptr);
    // The clip and the other nodes looked up above belong to this tree, so it is freed only after
    // the last look at them.
    plist_free(p);

    expectClipProject(core::KeyedUnarchiver::unarchive(data, registry));
}

TEST_F(KeyedArchiveFileForms, ProjectWrittenTodayRoundTripsInBothForms) {
    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(ClipProject().root());
    ASSERT_TRUE(archived.ok());
    expectClipProject(core::KeyedUnarchiver::unarchive(archived.data, registry));

    const QByteArray xml = xmlFromBinary(archived.data);
    // A property list in XML has no element for a UID and writes it as a dictionary with this one
    // key. Finding it shows that the next read really has to turn such dictionaries back into
    // references.
    ASSERT_TRUE(xml.contains("CF$UID"));
    expectClipProject(core::KeyedUnarchiver::unarchive(xml, registry));
    expectClipProject(
        core::KeyedUnarchiver::unarchive(xmlFromBinary(fixture("clip-project-v1.ve")), registry));
}

TEST_F(KeyedArchiveFileForms, XmlArchiveAsThePlatformsToolsWriteItIsRead) {
    // The text begins directly after the opening parenthesis because an XML declaration must be
    // the very first thing in a document. UIDs count the entries of $objects from 0: $null is 0,
    // the dictionary 1, its key 2, the dictionary's class 3, the colour 4 and the colour's class
    // 5. The root, 1, thus maps entry 2 to entry 4.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>$archiver</key>
	<string>NSKeyedArchiver</string>
	<key>$objects</key>
	<array>
		<string>$null</string>
		<dict>
			<key>$class</key>
			<dict><key>CF$UID</key><integer>3</integer></dict>
			<key>NS.keys</key>
			<array><dict><key>CF$UID</key><integer>2</integer></dict></array>
			<key>NS.objects</key>
			<array><dict><key>CF$UID</key><integer>4</integer></dict></array>
		</dict>
		<string>colour &amp; more</string>
		<dict>
			<key>$classes</key>
			<array><string>NSDictionary</string><string>NSObject</string></array>
			<key>$classname</key>
			<string>NSDictionary</string>
		</dict>
		<dict>
			<key>$class</key>
			<dict><key>CF$UID</key><integer>5</integer></dict>
			<key>NSColorSpace</key>
			<integer>1</integer>
			<key>NSRGB</key>
			<data>MSAwLjUgMC4yNQA=</data>
		</dict>
		<dict>
			<key>$classes</key>
			<array><string>NSColor</string><string>NSObject</string></array>
			<key>$classname</key>
			<string>NSColor</string>
		</dict>
	</array>
	<key>$top</key>
	<dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>
	<key>$version</key>
	<integer>100000</integer>
</dict>
</plist>
)";
    const auto r = core::KeyedUnarchiver::unarchive(xml, registry);
    ASSERT_TRUE(r.ok()) << r.error.toString().toStdString();
    // The key is looked up with a plain ampersand, so the entity in the XML must have been
    // resolved.
    EXPECT_EQ(r.root.toMap().value(QStringLiteral("colour & more")),
              QVariant::fromValue(core::ArchivedColor{1, 0.5, 0.25, 1}));
}

TEST_F(KeyedArchiveFileForms, XmlFormIsBehindTheSameGuard) {
    auto nested = [](int depth) {
        QByteArray xml("<?xml version=\"1.0\"?><plist version=\"1.0\">");
        for (int i = 0; i < depth; ++i) xml += "<array>";
        xml += "<true/>";
        for (int i = 0; i < depth; ++i) xml += "</array>";
        return xml + "</plist>";
    };
    // A parser that recursed once per element could run out of stack at this depth, so the guard
    // has to count levels before the tree is built. The 40 levels below show that depth alone is
    // refused, without a huge input, and the 20 after them get past the guard.
    expectRefused(nested(200000), ArchiveErrorCode::Damaged, "nested too deeply");
    expectRefused(nested(40), ArchiveErrorCode::Damaged, "nested too deeply");
    expectRefused(nested(20), ArchiveErrorCode::NotKeyedArchive);  // a sound property list, not an archive

    struct Case {
        const char* name;
        QByteArray data;
        ArchiveErrorCode code;
    };
    // Each case pins the code as well as the refusal. The entity `b` would grow to four times
    // eight characters, yet declaring entities is already Damaged. The HTML is well balanced but
    // no property list, hence its own code. In the last case the root is UID 9 while the table
    // holds only entry 0.
    const QList<Case> cases = {
        {"own entities",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
         "<plist><string>&b;</string></plist>",
         ArchiveErrorCode::Damaged},
        {"comment never closed", "<?xml version=\"1.0\"?><plist><!-- <string>a</string></plist>",
         ArchiveErrorCode::Damaged},
        {"element never closed", "<?xml version=\"1.0\"?><plist><array><string>a</string></plist>",
         ArchiveErrorCode::Damaged},
        {"closing more than opened", "<plist></array></plist>", ArchiveErrorCode::Damaged},
        {"not XML at all", "<html><body>hello</body></html>", ArchiveErrorCode::NotPropertyList},
        {"reference outside the table",
         "<plist><dict><key>$archiver</key><string>NSKeyedArchiver</string><key>$version</key>"
         "<integer>100000</integer><key>$top</key><dict><key>root</key><dict><key>CF$UID</key>"
         "<integer>9</integer></dict></dict><key>$objects</key><array><string>$null</string></array>"
         "</dict></plist>",
         ArchiveErrorCode::BadReference},
    };
    for (const Case& c : cases) {
        // The checks fail inside expectRefused, where the line is the same for all cases. The
        // trace adds the name of the case.
        SCOPED_TRACE(c.name);
        expectRefused(c.data, c.code);
    }

    // Every cut of a good XML archive before its closing tag fails cleanly.
    const QByteArray xml =
        xmlFromBinary(core::KeyedArchiver::archivedDataWithRootObject(ClipProject().root()).data);
    // The whole text must read first, or the failures of its cuts would prove nothing.
    ASSERT_TRUE(core::KeyedUnarchiver::unarchive(xml, registry).ok());
    // Lengths run from empty input up to at most the start of the closing tag, in steps of 7 to
    // keep the number of reads down. The code may differ with the place of the cut, so only a
    // failure with some message is asked for.
    for (qsizetype length = 0; length <= xml.lastIndexOf("</plist>"); length += 7) {
        const auto r = core::KeyedUnarchiver::unarchive(xml.left(length), registry);
        ASSERT_FALSE(r.ok()) << "length " << length;
        ASSERT_FALSE(r.error.message.isEmpty());
    }
}
