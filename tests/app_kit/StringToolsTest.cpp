// Type tests, names and digests of the string extension; JSON, URLs, clock texts, base64 and renaming of
// ToolString.
#include "ZQToolsKit/Tools/StringExtension.h"
#include "ZQToolsKit/Tools/ToolString.h"
#include "tests/app_kit/KitTestSupport.h"

#ifdef APP_KIT_WITH_ENGINE
#include "Veltrane/Utils/Category/StringExtension.h"
#endif

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

namespace SE = kit::StringExtension;

// Only a suffix of the last path component counts. A dot in a folder name is ignored, and a name
// that is nothing but a suffix, such as .mp4, has no type. An extension outside the lists, here
// m4v, belongs to none of the three.
TEST(StringExtensionTest, MediaTypesGoByTheLowerCasedExtension) {
    struct Case {
        const char* path;
        bool video, audio, image;
    };
    const Case cases[] = {
        {"/m/clip.MP4", true, false, false},
        {"/m/clip.mov", true, false, false},
        {"/m/clip.m4v", false, false, false},
        {"/m/song.FLAC", false, true, false},
        {"/m/song.aiff", false, true, false},
        {"/m/song.m4a", false, true, false},
        {"/m/pic.HEIC", false, false, true},
        {"/m/pic.apng", false, false, true},
        {"/m/pic.jpeg", false, false, true},
        {"/m/.mp4", false, false, false},
        {"/m/noext", false, false, false},
        {"/m.mp4/readme", false, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SE::isVideoType(c.path), c.video);
        EXPECT_EQ(SE::isAudioType(c.path), c.audio);
        EXPECT_EQ(SE::isImageType(c.path), c.image);
    }
}

#ifdef APP_KIT_WITH_ENGINE
// The leading :: selects the engine's global StringExtension, not the kit's. Files the kit takes
// for media must be the ones the engine lists.
TEST(StringExtensionTest, ListsAreTheEnginesLists) {
    EXPECT_EQ(SE::videoExtensions(), ::StringExtension::videoExtensions());
    EXPECT_EQ(SE::audioExtensions(), ::StringExtension::audioExtensions());
    EXPECT_EQ(SE::imageExtensions(), ::StringExtension::imageExtensions());
}
#endif

// Only the last suffix is removed, so archive.tar.gz keeps .tar. An empty path must not pass as a
// folder, although QDir reads an empty path as the current directory.
TEST(StringExtensionTest, FileNameAndFolderTest) {
    EXPECT_EQ(SE::fileName("/a/b/project.ve"), "project");
    EXPECT_EQ(SE::fileName("project"), "project");
    EXPECT_EQ(SE::fileName("/x/archive.tar.gz"), "archive.tar");
    EXPECT_EQ(SE::fileName("/x/README"), "README");
    QTemporaryDir dir;
    EXPECT_TRUE(SE::isDirPath(dir.path()));
    EXPECT_FALSE(SE::isDirPath(dir.filePath("missing")));
    EXPECT_FALSE(SE::isDirPath(""));
}

TEST(StringExtensionTest, Md5IsThePublishedDigestOfTheUtf8Bytes) {
    EXPECT_EQ(SE::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(SE::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(SE::md5(QString::fromUtf8("Grüße, 世界")), "3f09d838cd485bfad6c29ac11286f1ac");
    EXPECT_EQ(ToolString::md5(QString::fromUtf8("Grüße, 世界")), SE::md5(QString::fromUtf8("Grüße, 世界")));
    // the kit's digest stops at the first zero byte
    EXPECT_EQ(ToolString::md5(QString::fromLatin1("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
}

// An invalid QVariant marks failure. All three bad inputs return one, yet just two failure lines
// are expected, so the log does not show each rejected call.
TEST(ToolStringTest, JsonTextsAndTheirErrors) {
    appkit::LogCatcher log;
    EXPECT_FALSE(ToolString::dictionaryWithJsonString(QString()).isValid());
    EXPECT_FALSE(ToolString::dictionaryWithJsonString("").isValid());
    EXPECT_FALSE(ToolString::dictionaryWithJsonString("{").isValid());
    EXPECT_EQ(log.count(QString::fromUtf8("json解析失败：")), 2);

    // A top-level array parses too and comes back as a list, so a caller that needs a map has to
    // check the type.
    const QVariant list = ToolString::dictionaryWithJsonString("[1,2]");
    EXPECT_EQ(list.typeId(), QMetaType::QVariantList);
    EXPECT_EQ(list.toList().size(), 2);
    const QVariantMap map =
        ToolString::dictionaryWithJsonString(R"({"status":200,"data":{"a":"b"}})").toMap();
    EXPECT_EQ(map.value("status").toInt(), 200);
    EXPECT_EQ(map.value("data").toMap().value("a").toString(), "b");

    const QString pretty = ToolString::dictionaryToJson(QVariantMap{{"k", "v"}});
    EXPECT_TRUE(pretty.contains('\n'));
    EXPECT_EQ(ToolString::dictionaryWithJsonString(pretty).toMap().value("k").toString(), "v");
    // A bare string is not turned into JSON; the answer is a null QString.
    EXPECT_TRUE(ToolString::dictionaryToJson(QString("plain")).isNull());
}

// Text without a colon gives 0, even "45". Otherwise the parts are weighted by 60 and the fraction
// is cut: 01:02:03.5 is 3600 + 120 + 3 = 3723. Since unreadable text also gives 0, the result
// cannot tell an error from a zero time.
TEST(ToolStringTest, ClockTextsToSeconds) {
    const std::pair<const char*, qint64> cases[] = {
        {"45", 0}, {"1:30", 90}, {"00:01:30.75", 90}, {"01:02:03.5", 3723}, {"", 0}, {"a:b", 0}};
    for (const auto& [text, seconds] : cases) EXPECT_EQ(ToolString::secondFromString(text), seconds) << text;
    EXPECT_EQ(ToolString::secondFromString(QString()), 0);
}

TEST(ToolStringTest, SmartUrlsAcceptOnlyTheWeb) {
    EXPECT_EQ(ToolString::smartURLForString("  example.com/page \t"), QUrl("http://example.com/page"));
    EXPECT_TRUE(ToolString::smartURLForString("ftp://example.com").isEmpty());
    EXPECT_EQ(ToolString::smartURLForString("HTTPS://Example.com/A"), QUrl("HTTPS://Example.com/A"));
    EXPECT_TRUE(ToolString::smartURLForString(" \t ").isEmpty());
    EXPECT_TRUE(ToolString::smartURLForString(QString()).isEmpty());
}

// Three bytes make four characters, so "Man" needs no padding and "Ma" needs one "=". The two
// directions are not symmetric: encoding "é" gives an empty text, while decoding its UTF-8 bytes
// from "w6k=" works. The decoder skips a line break inside the text but answers null for other
// foreign characters.
TEST(ToolStringTest, Base64RoundTripAndBadInput) {
    EXPECT_EQ(ToolString::base64String("Man"), "TWFu");
    EXPECT_EQ(ToolString::base64Encode("Ma"), "TWE=");
    EXPECT_EQ(ToolString::base64String(QString::fromUtf8("é")), "");
    EXPECT_EQ(ToolString::base64Decode("TW\nFu"), "Man");
    EXPECT_EQ(ToolString::base64Decode("TWE="), "Ma");
    EXPECT_EQ(ToolString::base64Decode("w6k="), QString::fromUtf8("é"));
    EXPECT_TRUE(ToolString::base64Decode("TW*u").isNull());
    EXPECT_TRUE(ToolString::base64Decode("TWFuT===").isNull());  // "=" after one character of a group
    EXPECT_TRUE(ToolString::base64Decode(QString::fromUtf8("TWFü")).isNull());
    EXPECT_TRUE(ToolString::base64Decode("/w==").isNull());  // byte 0xff is not UTF-8
}

TEST(ToolStringTest, TrimsAndSubstrings) {
    EXPECT_EQ(ToolString::trim("  a b \n"), "a b");
    EXPECT_TRUE(ToolString::trim(QString()).isNull());
    // Strips the given characters from the two ends only; the inner x, if there were one between a
    // and b, is not at an end.
    EXPECT_EQ(ToolString::trimWithCustomCharacterSet("xxaxbxx", "x"), "axb");
    // The arguments are start and length: from index 2, three characters are c, d, e. A range past
    // the end, as 2 + 5 in a text of 3, gives null rather than a shortened text.
    EXPECT_EQ(ToolString::substring("abcdef", 2, 3), "cde");
    EXPECT_TRUE(ToolString::substring("abc", 2, 5).isNull());
    EXPECT_TRUE(ToolString::isSuperString("abc", "b"));
    EXPECT_FALSE(ToolString::isSuperString("abc", "B"));
    EXPECT_TRUE(ToolString::isEqualIgnoreCase("AbC", "aBc"));
    EXPECT_EQ(ToolString::replaceString("a-b-c", "-", "+"), "a+b+c");
}

// A path that is free comes back unchanged. Otherwise a counter from 1 goes before the extension
// until nothing is in the way: a.mp4 and a(1).mp4 exist, so a(2).mp4 is next. For a folder the
// counter goes at the end of the name.
TEST(ToolStringTest, RenamingFindsTheFirstFreePath) {
    QTemporaryDir dir;
    QDir d(dir.path());
    for (const char* name : {"a.mp4", "a(1).mp4"}) {
        // Opening for writing creates the empty file that occupies the name.
        QFile f(d.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(ToolString::renameFromFilePath(d.filePath("a.mp4")), d.filePath("a(2).mp4"));
    EXPECT_EQ(ToolString::renameFromFilePath(d.filePath("b.mp4")), d.filePath("b.mp4"));
    // a folder does not occupy a file's name, and folders get their own counter
    ASSERT_TRUE(d.mkdir("c.mp4"));
    EXPECT_EQ(ToolString::renameFromFilePath(d.filePath("c.mp4")), d.filePath("c.mp4"));
    ASSERT_TRUE(d.mkdir("dir"));
    ASSERT_TRUE(d.mkdir("dir(1)"));
    EXPECT_EQ(ToolString::renameFromDirectory(d.filePath("dir")), d.filePath("dir(2)"));
}

// The two calls pass the same extension, given without its dot, and must still differ, so the
// extension alone does not decide the name.
TEST(ToolStringTest, UniqueNamesLieInTheCacheFolder) {
    const QString a = ToolString::getUniqeNameInTempDirWithExtenionName("tmp");
    const QString b = ToolString::getUniqeNameInTempDirWithExtenionName("tmp");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(ToolString::getTempDir() + "/"));
    EXPECT_TRUE(a.endsWith(".tmp"));
}

}  // namespace
