// ZQUserDefaultKit: reads with defaults through the stored value's text, and archived arrays.
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "platform/core/UserDefaults.h"
#include "tests/app_kit/KitTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using Kit = ZQUserDefaultKit;

// Checks what comes back from the settings store after values are saved, both through the
// ZQUserDefaultKit statics and the plain ZQUserDefaults functions. Numbers, booleans and strings
// are read through the text of whatever is stored, and the caller's default stands in when the key
// is absent. Arrays take another way: they are saved as archive data and unpacked on reading, with
// the default for anything that cannot be unpacked. The tests share
// core::UserDefaults::standard(), and reopened() reads its file afresh to show what really reached
// the disk.
class UserDefaultKitTest : public appkit::KitFixture {
  protected:
    // A fresh store on the same file: what the next run of the program reads.
    core::UserDefaults reopened() const {
        return core::UserDefaults(core::UserDefaults::standard().filePath());
    }
};

TEST_F(UserDefaultKitTest, AbsentKeysGiveTheDefault) {
    EXPECT_EQ(Kit::getFromUserDefaults_IntegerWithDefaultValue("KFrameRatio", -1), -1);
    EXPECT_TRUE(Kit::getFromUserDefaults_BOOLWithDefaultValue("KExitProgram", true));
    EXPECT_EQ(Kit::getFromUserDefaults_NSStringWithDefaultValue("KSaveTime", "5"), "5");
    EXPECT_DOUBLE_EQ(Kit::getFromUserDefaults_DoubleWithDefaultValue("d", 2.5), 2.5);
    EXPECT_EQ(Kit::getFromUserDefaults_ArrayWithDefaultValue("FileLists", QVariantList{"x"}),
              QVariantList{"x"});
    // The reads that take no default answer an invalid variant and 0, so a 0 from them can mean an
    // absent key or a stored zero.
    EXPECT_FALSE(Kit::getFromUserDefaults_Object("KFrameRatio").isValid());
    EXPECT_EQ(Kit::getFromUserDefaults_Integer("KFrameRatio"), 0);
    Kit::saveToUserDefaultsForKeyIngeterValue("KFrameRatio", 2);
    EXPECT_EQ(Kit::getFromUserDefaults_IntegerWithDefaultValue("KFrameRatio", -1), 2);
    Kit::saveToUserDefaultsForKeyIngeterValue("KFrameRatio", -1);
    // The default of 99 differs from the saved -1, so a value missing from the file could not pass
    // for the right one.
    EXPECT_EQ(reopened().integerForKey("KFrameRatio", 99), -1);  // on disk before the call returned
}

TEST_F(UserDefaultKitTest, ValuesOfAnotherTypeReadThroughTheirText) {
    Kit::saveToUserDefaultsForKeyNSStringValue("KSaveTime", "15");
    EXPECT_EQ(Kit::getFromUserDefaults_NSStringWithDefaultValue("KSaveTime", "5"), "15");
    EXPECT_EQ(Kit::getFromUserDefaults_IntegerWithDefaultValue("KSaveTime", 5), 15);
    EXPECT_DOUBLE_EQ(Kit::getFromUserDefaults_DoubleWithDefaultValue("KSaveTime", 5), 15.0);

    // A key that holds unusable text still counts as present. The defaults below (-1, true, 7) are
    // picked so that falling back to them would fail the checks.
    Kit::saveToUserDefaultsForKeyNSStringValue("KFrameRatio", "abc");
    EXPECT_EQ(Kit::getFromUserDefaults_IntegerWithDefaultValue("KFrameRatio", -1), 0);  // not the default
    EXPECT_FALSE(Kit::getFromUserDefaults_BOOLWithDefaultValue("KFrameRatio", true));
    EXPECT_DOUBLE_EQ(Kit::getFromUserDefaults_DoubleWithDefaultValue("KFrameRatio", 7), 0.0);

    // The conversion works the other way too: a stored integer is read as its decimal text.
    Kit::saveToUserDefaultsForKeyIngeterValue("playVolum", 80);
    EXPECT_EQ(Kit::getFromUserDefaults_NSStringWithDefaultValue("playVolum", ""), "80");

    struct TextCase {
        const char* text;
        qint32 integer;
        bool boolean;
    };
    // Integers skip leading blanks, read digits up to the first other character and stop at the
    // 32-bit limits, so "99999999999" becomes 2147483647. Booleans follow their own rule: "YES"
    // and "true" are true although their integer is 0, and "0009" is true because a non-zero digit
    // follows the zeros. The lowest value is written as a subtraction because 2147483648 does not
    // fit an int.
    const TextCase cases[] = {{"  42abc", 42, true},
                              {"-7", -7, true},
                              {"0009", 9, true},
                              {"YES", 0, true},
                              {"no", 0, false},
                              {"true", 0, true},
                              {"99999999999", 2147483647, true},
                              {"-99999999999", -2147483647 - 1, true},
                              {"", 0, false}};
    for (const auto& c : cases) {
        Kit::saveToUserDefaultsForKeyNSStringValue("text", c.text);
        EXPECT_EQ(Kit::getFromUserDefaults_IntegerWithDefaultValue("text", 1234), c.integer) << c.text;
        // The default is the opposite of the expected answer, so a read that fell back to it would
        // fail in each row.
        EXPECT_EQ(Kit::getFromUserDefaults_BOOLWithDefaultValue("text", !c.boolean), c.boolean) << c.text;
    }
}

TEST_F(UserDefaultKitTest, BooleansSurviveARestart) {
    Kit::saveToUserDefaultsForKeyBOOLValue("finstLunch ", false);
    EXPECT_FALSE(Kit::getFromUserDefaults_BOOLWithDefaultValue("finstLunch ", true));
    Kit::saveToUserDefaultsForKeyBOOLValue("KExitProgram", true);
    // A new store object on the file, as the next run makes.
    const QString file = core::UserDefaults::standard().filePath();
    // Going over to another file and back makes standard() build its store again. Without the
    // detour the reads could be answered from memory and would say nothing about the file. Both
    // reads pass the opposite of the saved value as default.
    core::UserDefaults::setStandardFilePath(QDir(root()).filePath("Config/other.conf"));
    core::UserDefaults::standard();
    core::UserDefaults::setStandardFilePath(file);
    EXPECT_FALSE(Kit::getFromUserDefaults_BOOLWithDefaultValue("finstLunch ", true));
    EXPECT_TRUE(Kit::getFromUserDefaults_BOOLWithDefaultValue("KExitProgram", false));
}

TEST_F(UserDefaultKitTest, ArraysAreStoredAsArchives) {
    // The second path has a letter outside ASCII, to show that text survives the archive
    // unchanged.
    const QStringList recent{"/p/one.ve", QString::fromUtf8("/p/zwei ü.ve")};
    Kit::saveToUserDefaultsForKeyArrayValue("FileLists", recent);
    EXPECT_EQ(Kit::getFromUserDefaults_ArrayWithDefaultValue("FileLists", QVariantList()).toStringList(),
              recent);
    // the plain read answers the stored archive data, not the array
    const QVariant raw = Kit::getFromUserDefaults_Array("FileLists");
    EXPECT_EQ(raw.typeId(), QMetaType::QByteArray);
    // "bplist00" is the header of a binary property list, so code using the plain read gets bytes
    // it must unpack itself.
    EXPECT_TRUE(raw.toByteArray().startsWith("bplist00"));

    Kit::saveToUserDefaultsForKeyArrayValue("FileLists", QVariantList());
    const QVariant empty =
        Kit::getFromUserDefaults_ArrayWithDefaultValue("FileLists", QVariantList{"default"});
    EXPECT_TRUE(empty.toList().isEmpty());  // the archive of an empty array, not the default
}

TEST_F(UserDefaultKitTest, ArrayReadsOfOtherValuesGiveTheDefault) {
    // Unlike numbers, an array read gives the default for a present key too, when its value is a
    // string, empty data or a damaged archive. The damaged one begins with the right header, so
    // checking the header alone would not be enough.
    const QVariantList fallback{"fallback"};
    Kit::saveToUserDefaultsForKeyNSStringValue("FileLists", "/p/one.ve");
    EXPECT_EQ(Kit::getFromUserDefaults_ArrayWithDefaultValue("FileLists", fallback), fallback);
    core::UserDefaults::standard().setData("FileLists", QByteArray());
    EXPECT_EQ(Kit::getFromUserDefaults_ArrayWithDefaultValue("FileLists", fallback), fallback);
    core::UserDefaults::standard().setData("FileLists", "bplist00 but broken");
    EXPECT_EQ(Kit::getFromUserDefaults_ArrayWithDefaultValue("FileLists", fallback), fallback);
    EXPECT_TRUE(Kit::getFromUserDefaults_Data("KSaveTime").isNull());
}

TEST_F(UserDefaultKitTest, PlainFunctionsStoreAndReadBack) {
    EXPECT_TRUE(ZQUserDefaultsSaveRect(QRectF(1, 2, 30.5, 40), "frame"));
    EXPECT_EQ(ZQUserDefaultsRect("frame", QRectF()), QRectF(1, 2, 30.5, 40));
    EXPECT_EQ(ZQUserDefaultsRect("none", QRectF(0, 0, 1, 1)), QRectF(0, 0, 1, 1));
    // 5000000000 is above the 32-bit limit of 2147483647. The plain integer functions keep it
    // whole, whereas the kit's integer read stops at that limit.
    EXPECT_TRUE(ZQUserDefaultsSaveInteger(5000000000LL, "big"));
    EXPECT_EQ(ZQUserDefaultsInteger("big", 0), 5000000000LL);
    EXPECT_TRUE(ZQUserDefaultsSaveDouble(0.25, "d"));
    EXPECT_DOUBLE_EQ(ZQUserDefaultsDouble("d", 1), 0.25);
    EXPECT_TRUE(ZQUserDefaultsSaveBool(true, "b"));
    EXPECT_TRUE(ZQUserDefaultsBool("b", false));
    EXPECT_TRUE(ZQUserDefaultsSaveObject(QByteArray("raw"), "data"));
    EXPECT_EQ(ZQUserDefaultsData("data", {}), "raw");
    // "d" holds the number 0.25 at this point. The data read does not turn it into text but gives
    // the fallback.
    EXPECT_EQ(ZQUserDefaultsData("d", "fallback"), "fallback");
    // A type the store cannot hold is reported by false. The archive call below gets a variant
    // around a plain char pointer, which is refused as well.
    EXPECT_FALSE(ZQUserDefaultsSaveObject(QVariant::fromValue(QPointF(1, 2)), "point"));
    EXPECT_FALSE(
        ZQUserDefaultsSaveArchivedObject(QVariant::fromValue(QObject::staticMetaObject.className()), "x"));
    EXPECT_EQ(ZQUserDefaultsString("missing", "dflt").toString(), "dflt");
}

}  // namespace
