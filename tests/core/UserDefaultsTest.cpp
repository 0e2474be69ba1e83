/*
 * Checks a settings store kept in a file: typed reads that take a default, writes that outlive the
 * object that made them, and a process-wide standard store whose path can be moved. Where a write
 * has to be proved, a second store is opened on the same path, since the first could answer from
 * memory. Each test gets its own temporary folder.
 */
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    // Nothing here makes the settings folder, so the tests that write rely on the store to create
    // it.
    QString path() const { return dir.filePath("settings/Morvella.conf"); }
    QTemporaryDir dir;
};

TEST_F(UserDefaultsTest, MissingKeysAnswerTheirDefaults) {
    core::UserDefaults defaults(path());
    EXPECT_TRUE(defaults.boolForKey("KExitProgram", true));
    EXPECT_EQ(defaults.integerForKey("KFrameRatio", -1), -1);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("settings.photo.defaultDuration", 4.0), 4.0);
    EXPECT_EQ(defaults.stringForKey("KSaveTime", "5"), "5");
    EXPECT_EQ(defaults.stringListForKey("FileLists", {"a"}), QStringList{"a"});
    EXPECT_EQ(defaults.dataForKey("blob", "x"), QByteArray("x"));
    EXPECT_FALSE(defaults.contains("KFrameRatio"));
}

TEST_F(UserDefaultsTest, WrittenValuesAreOnDiskForANewReader) {
    {
        core::UserDefaults defaults(path());
        defaults.setBool("KExitProgram", false);
        defaults.setInteger("KFrameRatio", 3);
        defaults.setDouble("settings.photo.defaultDuration", 2.5);
        defaults.setString("userdefaultAppLanguage", QString::fromUtf8("zh-Hans \u4e2d"));
        defaults.setStringList("FileLists", {"/a/b c.ve"});
        // An empty list counts as a value: read back with a fallback, it must still answer the
        // empty list.
        defaults.setStringList("empty", {});
        // The length is given because the data starts with a zero byte, at which a plain literal
        // would end.
        defaults.setData("blob", QByteArray("\0\x01\xff", 3));
        // The trailing blank belongs to the key: the trimmed name must not be found later.
        defaults.setBool("finstLunch ", true);
        defaults.setString("odd/key\\with%signs", "kept");
    }
    core::UserDefaults reread(path());
    EXPECT_FALSE(reread.boolForKey("KExitProgram", true));
    EXPECT_EQ(reread.integerForKey("KFrameRatio", -1), 3);
    EXPECT_DOUBLE_EQ(reread.doubleForKey("settings.photo.defaultDuration", 4), 2.5);
    EXPECT_EQ(reread.stringForKey("userdefaultAppLanguage"), QString::fromUtf8("zh-Hans \u4e2d"));
    EXPECT_EQ(reread.stringListForKey("FileLists"), QStringList{"/a/b c.ve"});
    EXPECT_EQ(reread.stringListForKey("empty", {"fallback"}), QStringList{});
    EXPECT_EQ(reread.dataForKey("blob"), QByteArray("\0\x01\xff", 3));
    EXPECT_TRUE(reread.boolForKey("finstLunch ", false));
    EXPECT_FALSE(reread.contains("finstLunch"));
    EXPECT_EQ(reread.stringForKey("odd/key\\with%signs"), "kept");
}

TEST_F(UserDefaultsTest, AValueOfAnotherTypeAnswersTheDefault) {
    core::UserDefaults defaults(path());
    defaults.setString("KFrameRatio", "not a number");
    defaults.setStringList("list", {"a", "b"});
    defaults.setString("flag", "maybe");
    EXPECT_EQ(defaults.integerForKey("KFrameRatio", -1), -1);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("KFrameRatio", 4.0), 4.0);
    EXPECT_EQ(defaults.stringForKey("list", "fallback"), "fallback");
    EXPECT_EQ(defaults.stringListForKey("KFrameRatio", {"f"}), QStringList{"f"});
    EXPECT_EQ(defaults.dataForKey("KFrameRatio", "d"), QByteArray("d"));
    // Asked with both defaults, since a fixed answer to "maybe" would pass one of the two.
    EXPECT_TRUE(defaults.boolForKey("flag", true));
    EXPECT_FALSE(defaults.boolForKey("flag", false));
}

TEST_F(UserDefaultsTest, RemovedKeysFallBackAndStandardStoreFollowsItsPath) {
    core::UserDefaults::setStandardFilePath(path());
    core::UserDefaults::standard().setInteger("playVolum", 40);
    // The standard store has not been destroyed yet, so the value must reach the file without
    // waiting for that.
    EXPECT_EQ(core::UserDefaults(path()).integerForKey("playVolum", 100), 40);
    core::UserDefaults::standard().removeObjectForKey("playVolum");
    EXPECT_EQ(core::UserDefaults(path()).integerForKey("playVolum", 100), 100);
    // The standard path outlasts this test while the folder does not, so it goes back to the
    // default.
    core::UserDefaults::setStandardFilePath({});
    EXPECT_EQ(core::UserDefaults::standard().filePath(), core::UserDefaults::defaultFilePath());
}

}  // namespace
