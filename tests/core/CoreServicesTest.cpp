/*
 * Checks bounded reads from a device, MD5 text, the application folders, the lookup of resources
 * and the requests to the desktop. The expected results are mostly worked out in advance or built
 * from files in temporary folders. The folder root, the resource folder and the desktop service
 * are settings shared by the whole process, so a test that overrides a folder puts it back before
 * it ends. The build tree tests depend on that, because they look for the real resources.
 */
#include "platform/core/BoundedRead.h"
#include "platform/core/DesktopServices.h"
#include "platform/core/Folders.h"
#include "platform/core/Md5.h"
#include "platform/core/ResourceLocator.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// A device that tells less than it holds, as a file that grew after its size was read.
class UnderstatingBuffer : public QBuffer {
  public:
    using QBuffer::QBuffer;
    // Claims at most 1000 bytes however many are left, so a reader that trusts this number stops
    // too early.
    qint64 bytesAvailable() const override { return std::min<qint64>(1000, QBuffer::bytesAvailable()); }
};

// The one byte past the limit lets a caller tell input that just fits from input that is too long:
// 10 bytes with limit 10 give 10, while 11 or 3,000,000 give 11.
TEST(BoundedRead, ReadsWhatTheDeviceHoldsFromItsPositionUpToOneBytePastTheLimit) {
    struct Case {
        qint64 size, start, limit, expected;
        // Has a default, so only the rows that need the understating device have to name it.
        bool understated = false;
    };
    // Sizes on both sides of the limit and of the 1 MiB pieces it reads in once past what the device told.
    const Case cases[] = {{0, 0, 10, 0},
                          {5, 0, 10, 5},
                          {10, 0, 10, 10},
                          {11, 0, 10, 11},
                          {3'000'000, 0, 10, 11},
                          {3'000'000, 0, 2'500'000, 2'500'001},
                          {3'000'000, 0, 4'000'000, 3'000'000},
                          {3'000'000, 1'000, 2'999'000, 2'999'000},
                          {3'000'000, 0, 2'500'000, 2'500'001, true},
                          {3'000'000, 0, 4'000'000, 3'000'000, true}};
    for (const Case& c : cases) {
        QByteArray bytes(qsizetype(c.size), '\0');
        // i * 7 alone repeats every 256 bytes; adding i / 251 breaks that rhythm, so a piece read
        // twice or from the wrong offset does not match.
        for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
        // The buffer works directly on bytes, which is declared first and so outlives it.
        std::unique_ptr<QBuffer> device =
            c.understated ? std::make_unique<UnderstatingBuffer>(&bytes) : std::make_unique<QBuffer>(&bytes);
        ASSERT_TRUE(device->open(QIODevice::ReadOnly));
        // The limit counts from this position, not from the start of the device: from 1,000 on,
        // 2,999,000 bytes remain, exactly that row's limit.
        ASSERT_TRUE(device->seek(c.start));
        const QByteArray read = core::readAtMost(*device, c.limit);
        EXPECT_EQ(read.size(), c.expected) << c.size << " bytes, limit " << c.limit;
        // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of data.
        EXPECT_TRUE(read == bytes.mid(qsizetype(c.start), qsizetype(c.expected))) << c.size << " bytes";
    }
}

TEST(Md5, LowercaseHexOfUtf8Bytes) {
    EXPECT_EQ(core::md5Hex(QString()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(core::md5Hex(QStringLiteral("abc")), "900150983cd24fb0d6963f7d28e17f72");
    // The accented letter is two bytes in UTF-8, C3 A9. Hashing it as the single Latin-1 byte E9
    // would give a different digest.
    EXPECT_EQ(core::md5Hex(QString::fromUtf8("/tmp/\u00e9.mp4")), core::md5Hex(QByteArray("/tmp/\xc3\xa9.mp4")));
}

TEST(Folders, OverrideRootMovesAllThreeFolders) {
    QTemporaryDir root;
    core::Folders::setOverrideRoot(root.path());
    EXPECT_EQ(core::Folders::applicationSupport(), root.filePath("ApplicationSupport"));
    EXPECT_EQ(core::Folders::documents(), root.filePath("Documents"));
    EXPECT_EQ(core::Folders::configuration(), root.filePath("Config"));
    // Neither parent folder exists yet, so the whole chain has to be created.
    EXPECT_TRUE(core::Folders::ensureExists(core::Folders::applicationSupport() + "/Morvella/cover"));
    EXPECT_TRUE(QDir(root.filePath("ApplicationSupport/Morvella/cover")).exists());
    // An empty root ends the override; otherwise later tests would be sent to a folder that is
    // deleted with this test.
    core::Folders::setOverrideRoot({});
    EXPECT_NE(core::Folders::documents(), root.filePath("Documents"));
}

class ResourceLocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir.path()).mkpath("images"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("Veltrane.bundle"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("Lan"));
        touch("images/musicImage.png");
        touch("Veltrane.bundle/black.png");
        touch("Lan/en.txt");
        touch("secret.txt");
        core::ResourceLocator::setResourceDir(dir.path());
    }
    void TearDown() override { core::ResourceLocator::setResourceDir({}); }
    // A failed ASSERT leaves only this helper; SetUp carries on, but the test is already marked as
    // failed.
    void touch(const QString& name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
};

TEST_F(ResourceLocatorTest, FindsImagesByNameWithOrWithoutExtension) {
    EXPECT_EQ(core::ResourceLocator::imagePath("musicImage"), dir.filePath("images/musicImage.png"));
    EXPECT_EQ(core::ResourceLocator::imagePath("musicImage.png"), dir.filePath("images/musicImage.png"));
    // There is no such image in the images folder, so the search has to go on to the engine's
    // bundle.
    EXPECT_EQ(core::ResourceLocator::imagePath("black"), dir.filePath("Veltrane.bundle/black.png"));
    EXPECT_EQ(core::ResourceLocator::engineResource("black.png"), dir.filePath("Veltrane.bundle/black.png"));
    EXPECT_EQ(core::ResourceLocator::resource("Lan/en.txt"), dir.filePath("Lan/en.txt"));
    EXPECT_TRUE(core::ResourceLocator::imagePath("noSuchImage").isEmpty());
}

TEST_F(ResourceLocatorTest, RefusesNamesThatCouldLeaveTheResourceFolders) {
    // With .png added, images/musicImage would name an existing file; it is refused for its
    // separator alone. The backslash is refused on every platform.
    for (const char* name : {"../secret.txt", "images/musicImage", "..", ".", "", "a\\b", "/etc/passwd"}) {
        EXPECT_TRUE(core::ResourceLocator::imagePath(name).isEmpty()) << name;
        EXPECT_TRUE(core::ResourceLocator::engineResource(name).isEmpty()) << name;
    }
    // Once normalised, this path leads to secret.txt, which SetUp created, so the empty result
    // comes from a refusal and not from a missing file.
    EXPECT_TRUE(core::ResourceLocator::resource("Lan/../secret.txt").isEmpty());
    EXPECT_TRUE(core::ResourceLocator::resource("/secret.txt").isEmpty());
}

TEST(ResourceLocatorBuildTree, FindsTheGeneratedEngineBundle) {
    // This uses no fixture and no override, so it passes only if earlier tests have cleared
    // theirs.
    EXPECT_TRUE(QFile::exists(core::ResourceLocator::engineResource("black.mov")));
    EXPECT_TRUE(QFile::exists(core::ResourceLocator::engineResource("fromImage.jpeg")));
}

TEST(ResourceLocatorOrder, ABuildTreeProgramReadsTheBuildTreeAndAnInstalledOneItsInstallFirst) {
    // The test main points VT_RESOURCE_DIR at this build tree's resource folder.
    const QString buildResources = QDir(qEnvironmentVariable("VT_RESOURCE_DIR")).absolutePath();
    ASSERT_TRUE(QDir(buildResources).exists());

    const QStringList fromBuild =
        core::ResourceLocator::candidateDirs(QCoreApplication::applicationDirPath());
    ASSERT_FALSE(fromBuild.isEmpty());
    EXPECT_EQ(QDir(fromBuild.first()).absolutePath(), buildResources) << "this test runs from the build tree";

    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath("bin"));
    ASSERT_TRUE(QDir(prefix.path()).mkpath("share/morvella"));
    // For a program in bin, the install's resources are looked for beside it in share/morvella,
    // and that folder must come before the build tree.
    const QStringList installed = core::ResourceLocator::candidateDirs(prefix.filePath("bin"));
    ASSERT_EQ(installed.size(), 3);
    EXPECT_EQ(installed.first(), prefix.filePath("share/morvella"));
    EXPECT_EQ(QDir(installed.last()).absolutePath(), buildResources)
        << "the build tree only as the last resort";
}

TEST(DesktopServices, DefaultServiceOpensNothingAndRecordsTheRequest) {
    core::DesktopServices::install(nullptr);
    // The cast to a reference throws if the default service is of another type, so the test cannot
    // go on with a service that really opens things.
    auto& service = dynamic_cast<core::RecordingDesktopServices&>(core::DesktopServices::instance());
    EXPECT_TRUE(service.revealInFileManager("/tmp/out.mp4"));
    EXPECT_TRUE(service.openUrl(QUrl("https://example.invalid/help")));
    EXPECT_EQ(service.revealedPaths, QStringList{"/tmp/out.mp4"});
    EXPECT_EQ(service.openedUrls.size(), 1);
}

}  // namespace
