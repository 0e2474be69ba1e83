// ToolFile's file rules, the kit log and the font list.
#include "TestSupport.h"
#include "ZQToolsKit/Tools/ToolFile.h"
#include "ZQToolsKit/Tools/ToolFont.h"
#include "ZQToolsKit/Tools/ToolString.h"
#include "ZQToolsKit/Tools/ZQToolsLog.h"
#include "platform/core/DesktopServices.h"
#include "tests/app_kit/KitTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

using appkit::KitFixture;
using appkit::LogCatcher;

// Runs the file helpers, the kit log and the font list against real files below root(), the folder
// the fixture supplies; path() places a relative name in it. A test builds its files with
// writeFile, calls ToolFile or the log functions, then looks at the disk, the core::Error or the
// lines a LogCatcher gathered. The log path is one setting for the whole process, so the log tests
// call ZQToolsLogSetup before they write. The desktop test likewise swaps an installed service and
// takes it out again at its end.
class ToolFileTest : public KitFixture {
  protected:
    QString path(const QString& name) const { return QDir(root()).filePath(name); }
};

TEST_F(ToolFileTest, AFolderIsNotAFile) {
    const QString file = writeFile(path("f.txt"), "x");
    QDir().mkpath(path("folder"));
    EXPECT_TRUE(ToolFile::isFileExistsAtPath(file));
    EXPECT_FALSE(ToolFile::isFileExistsAtPath(path("folder")));
    EXPECT_FALSE(ToolFile::isFileExistsAtPath(QString()));
    EXPECT_TRUE(ToolFile::isFolderExistsAtPath(path("folder")));
    EXPECT_FALSE(ToolFile::isFolderExistsAtPath(file));
    EXPECT_FALSE(ToolFile::isFolderExistsAtPath(QString()));
}

TEST_F(ToolFileTest, FileOperationsRefuseFolders) {
    // The nested folder gives the tree some content, so a removal or move that went ahead would
    // show in the check on "folder/inner".
    QDir().mkpath(path("folder/inner"));
    // The error starts with a marker domain. A default error could not show whether a call had
    // left it alone or had reset it.
    core::Error error(QStringLiteral("untouched"), 1, QString());
    EXPECT_FALSE(ToolFile::removeFileAtPath(path("folder"), &error));
    EXPECT_FALSE(ToolFile::moveFileFromPath(path("folder"), path("moved"), &error));
    EXPECT_FALSE(ToolFile::copyFileFormPath(path("folder"), path("copied"), &error));
    EXPECT_TRUE(QFileInfo(path("folder/inner")).isDir());
    EXPECT_FALSE(QFileInfo::exists(path("moved")));
    EXPECT_EQ(error.domain, "untouched");  // refused before the file system was asked
}

TEST_F(ToolFileTest, MoveAndCopyOntoAnExistingTargetAreRefusedAndLogged) {
    const QString source = writeFile(path("a.txt"), "source");
    const QString target = writeFile(path("b.txt"), "target");
    // Pass 0 moves and pass 1 copies. Both must be refused, so the source is still there for the
    // second pass. The catcher and the error are new in each pass, which keeps the expected log
    // count at 1 instead of adding up.
    for (int copy = 0; copy < 2; ++copy) {
        LogCatcher log;
        core::Error error;
        const bool done = copy ? ToolFile::copyFileFormPath(source, target, &error)
                               : ToolFile::moveFileFromPath(source, target, &error);
        EXPECT_FALSE(done);
        EXPECT_EQ(error.domain, ToolFile::kErrorDomain);
        EXPECT_EQ(error.code, ToolFile::kFileExists);
        EXPECT_EQ(log.count("*NSError*"), 1);
        EXPECT_EQ(log.count("domain:ToolFile"), 1);
    }
    // Reading the target back shows that its bytes were not replaced, which the return value alone
    // would not prove.
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "target");
    EXPECT_TRUE(ToolFile::isFileExistsAtPath(source));
    // and without an error place the refusal is still logged
    LogCatcher log;
    EXPECT_FALSE(ToolFile::moveFileFromPath(source, target));
    EXPECT_EQ(log.count("*NSError*"), 1);
}

TEST_F(ToolFileTest, MoveCopyAndRemoveOfAFile) {
    const QString source = writeFile(path("a.txt"), "abc");
    // The copy has to come first because the move takes the source away. Afterwards c.txt serves
    // the date and attribute checks and m.txt the removal.
    EXPECT_TRUE(ToolFile::copyFileFormPath(source, path("c.txt")));
    EXPECT_TRUE(ToolFile::moveFileFromPath(source, path("m.txt")));
    EXPECT_FALSE(ToolFile::isFileExistsAtPath(source));
    EXPECT_EQ(ToolFile::fileSizeAtPath(path("m.txt")), 3);
    EXPECT_TRUE(ToolFile::removeFileAtPath(path("m.txt")));
    // Removing a file that is already gone counts as a failure. Its size reads as 0 and its
    // attributes as empty, so a size of 0 does not tell a missing file from an empty one.
    EXPECT_FALSE(ToolFile::removeFileAtPath(path("m.txt")));
    EXPECT_EQ(ToolFile::fileSizeAtPath(path("m.txt")), 0);
    EXPECT_TRUE(ToolFile::getFileAttributesAtPath(path("m.txt")).isEmpty());
    EXPECT_TRUE(ToolFile::fileModificationDateAtPath(path("c.txt")).isValid());
    EXPECT_EQ(ToolFile::getFileAttributesAtPath(path("c.txt")).value("NSFileType").toString(),
              "NSFileTypeRegular");
}

TEST_F(ToolFileTest, WriteDataNeverCreatesAFile) {
    // The last argument chooses between appending (true) and replacing (false). Neither mode
    // creates the file, so a caller must make it first.
    EXPECT_FALSE(ToolFile::writeData("x", path("new.txt"), true));
    EXPECT_FALSE(ToolFile::writeData("x", path("new.txt"), false));
    EXPECT_FALSE(QFileInfo::exists(path("new.txt")));
    const QString file = writeFile(path("log.txt"), "a");
    EXPECT_TRUE(ToolFile::writeData("b", file, true));
    EXPECT_TRUE(ToolFile::writeData("c", file, true));
    QFile appended(file);
    ASSERT_TRUE(appended.open(QIODevice::ReadOnly));
    EXPECT_EQ(appended.readAll(), "abc");
    // QFile refuses to open a device that is already open, and a new open starts reading at the
    // first byte, so the object is closed before it is used again.
    appended.close();
    EXPECT_TRUE(ToolFile::writeData("new", file, false));
    ASSERT_TRUE(appended.open(QIODevice::ReadOnly));
    EXPECT_EQ(appended.readAll(), "new");
}

TEST_F(ToolFileTest, ListingsReachEveryDepth) {
    writeFile(path("list/a.txt"));
    writeFile(path("list/sub/b.txt"));
    QStringList names = ToolFile::subFileNamesWithFolderPath(path("list"));
    // Sorting keeps the comparison independent of the order in which the listing walks the folder.
    // Names are relative to the listed folder, and the subfolder is an entry of its own beside the
    // file in it.
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.txt", "sub", "sub/b.txt"}));
    EXPECT_TRUE(ToolFile::subFilePathsWithFolderPath(path("list")).contains(path("list/sub/b.txt")));
    // A file or an empty path gives an empty list, so callers cannot tell these from an empty
    // folder by the result.
    EXPECT_TRUE(ToolFile::subFileNamesWithFolderPath(path("list/a.txt")).isEmpty());
    EXPECT_TRUE(ToolFile::subFileNamesWithFolderPath(QString()).isEmpty());
}

TEST_F(ToolFileTest, ExtensionAndNameOfAPath) {
    // The last dot splits the name: "archive.tar.gz" gives "gz" and "archive.tar". With no dot, as
    // in "README", both functions answer the whole name.
    EXPECT_EQ(ToolFile::fileExtensionAtPath("/x/archive.tar.gz"), "gz");
    EXPECT_EQ(ToolFile::fileNameAtPath("/x/archive.tar.gz"), "archive.tar");
    EXPECT_EQ(ToolFile::fileExtensionAtPath("/x/README"), "README");
    EXPECT_EQ(ToolFile::fileNameAtPath("/x/README"), "README");
    // 1500 bytes read as 1.50 KB because the unit is 1000 bytes; with 1024 the text would be 1.46.
    EXPECT_EQ(ToolFile::fileSizeFormatterToString(1500), "1.50 KB");
}

TEST_F(ToolFileTest, DesktopRequestsGoThroughTheDesktopService) {
    auto recording = std::make_unique<core::RecordingDesktopServices>();
    // The install call takes over the unique_ptr, so this plain pointer is the test's way to the
    // recorded calls. It may be used just until the recorder is uninstalled below.
    auto* services = recording.get();
    core::DesktopServices::install(std::move(recording));
    const QString file = writeFile(path("shown.txt"));
    EXPECT_TRUE(ToolFile::showFileInFinder(file));
    EXPECT_TRUE(ToolFile::openFileAtURL(QUrl("https://example.com/help")));
    // The web address is dropped from the reveal list. The file therefore appears twice in
    // revealedPaths: once from showFileInFinder and once from this call.
    ToolFile::showMultipleFilesInFinder({QUrl::fromLocalFile(file), QUrl("https://example.com/not-a-file")});
    EXPECT_EQ(services->revealedPaths, (QStringList{file, file}));
    EXPECT_EQ(services->openedUrls, QList<QUrl>{QUrl("https://example.com/help")});
    // An unknown program name gives false, and so does a program given as a path; the recorder is
    // not involved in either check.
    EXPECT_FALSE(ToolFile::openFileAtURLWithApplication(file, "no-such-program-here"));
    EXPECT_FALSE(ToolFile::openFileAtURLWithApplication(file, "/bin/sh"));
    core::DesktopServices::install(nullptr);
}

TEST_F(ToolFileTest, OpeningWithAProgramEndsItsOptionsBeforeThePath) {
    // A stand-in program on the search path that writes down the arguments it was given.
    QDir().mkpath(path("bin"));
    const QString record = path("arguments.txt");
    // The arguments go to a ".part" file that is then renamed, so the record appears under its
    // final name with its content complete. A reader waiting for that name cannot catch it half
    // written. arg() fills each %1 and leaves the %s for the shell's printf.
    const QString script =
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.part\"\nmv \"%1.part\" \"%1\"\n");
    const QString program = writeFile(path("bin/record-args"), script.arg(record).toUtf8());
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray savedPath = qgetenv("PATH");
    // The folder goes in front of the old search path, not in its place, because the script itself
    // still has to find mv.
    qputenv("PATH", path("bin").toUtf8() + ":" + savedPath);

    // A file whose name reads as an option, reached by a relative path.
    const QString optionLike = writeFile(path("--help"));
    const QString savedDir = QDir::currentPath();
    // The bare name "--help" leads to the file only while root() is the current folder.
    QDir::setCurrent(root());
    const bool started = ToolFile::openFileAtURLWithApplication("--help", "record-args");
    // The folder and the search path belong to the whole process. They are put back before the
    // next ASSERT, which would leave the test at once and pass the changed values on to later
    // tests.
    QDir::setCurrent(savedDir);
    qputenv("PATH", savedPath);

    ASSERT_TRUE(started);
    // A true result means the program was started, not that it has finished, so the record has to
    // be waited for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(record); }));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line per argument: "--" first, by convention the end of options, then the name exactly
    // as passed.
    EXPECT_EQ(file.readAll(), "--\n--help\n");
    EXPECT_TRUE(QFile::exists(optionLike));
}

TEST_F(ToolFileTest, TypeIdentifiersComeFromTheMimeDatabase) {
    const QString png = writeFile(path("p.png"), QByteArray::fromHex("89504e470d0a1a0a"));
    EXPECT_EQ(ToolFile::fileTypeIdentifierAtURL(QUrl::fromLocalFile(png)), "image/png");
    // Only the local file gets a type. A web address gives an empty string even though its path
    // ends in ".png".
    EXPECT_EQ(ToolFile::fileTypeIdentifierAtURL(QUrl("https://example.com/p.png")), "");
    EXPECT_EQ(ToolFile::fileTypeIdentifierAtURL(QUrl()), "");
}

TEST_F(ToolFileTest, LogSetupStartsOverOnlyAboveOneMebibyte) {
    const QString over = ZQToolsLogPathForName("over.app");
    const QString limit = ZQToolsLogPathForName("limit");
    EXPECT_EQ(over, QDir(ToolString::getTempDir()).filePath("over.log"));
    // The two sizes sit on either side of the boundary: limit + 1 bytes is emptied by the setup,
    // exactly the limit is kept.
    writeFile(over, QByteArray(kZQToolsLogSizeLimit + 1, 'x'));
    writeFile(limit, QByteArray(kZQToolsLogSizeLimit, 'x'));
    ZQToolsLogSetup("over.app");
    EXPECT_EQ(QFileInfo(over).size(), 0);
    ZQToolsLogSetup("limit");
    EXPECT_EQ(QFileInfo(limit).size(), kZQToolsLogSizeLimit);
    EXPECT_EQ(ZQToolsLogPath(), limit);
    // a name cannot put the log elsewhere
    EXPECT_EQ(QFileInfo(ZQToolsLogPathForName("../../etc/x")).path(), ToolString::getTempDir());
}

TEST_F(ToolFileTest, LogLinesCarryTheirStampAndNeverExpandArguments) {
    ZQToolsLogSetup("kit");
    // Emptied after the setup, which decides the path, so that the file holds nothing but the line
    // written below.
    QFile::resize(ZQToolsLogPath(), 0);
    LogCatcher log;
    // The first argument contains "%@" itself. Filling placeholders by repeated search would put
    // "export" inside it and leave the last "%@" open; the expected text is "opened a %@ %s %n b
    // for export".
    ZQToolsLogFormat("opened %@ for %@", {"a %@ %s %n b", "export"});
    ASSERT_EQ(log.lines().size(), 1);
    QFile file(ZQToolsLogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(file.readAll());
    static const QRegularExpression form(
        R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] opened a %@ %s %n b for export\n$)");
    EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
    EXPECT_EQ(log.lines().first(), line);
}

TEST_F(ToolFileTest, LogWithAFolderAtItsPathReachesTheSystemLogOnly) {
    // The folder must exist before the setup, so that no log file can be opened at that path. The
    // path is still reported, and the folder is left in place.
    QDir().mkpath(ZQToolsLogPathForName("folder"));
    ZQToolsLogSetup("folder");
    EXPECT_EQ(ZQToolsLogPath(), ZQToolsLogPathForName("folder"));
    LogCatcher log;
    ZQToolsLog("still logged");
    EXPECT_EQ(log.count("still logged"), 1);
    EXPECT_TRUE(QFileInfo(ZQToolsLogPath()).isDir());
}

TEST(ToolFontTest, FamiliesHideDotNames) {
    // The loop also passes when the list is empty, so the test asks for no particular font on the
    // machine.
    const QStringList families = ToolFont::avaliableFamilyFontNames();
    for (const QString& family : families) EXPECT_FALSE(family.startsWith('.')) << family.toStdString();
    EXPECT_FALSE(ToolFont::registerCustomFontWithURL("/no/such/font.ttf").has_value());
}

}  // namespace
