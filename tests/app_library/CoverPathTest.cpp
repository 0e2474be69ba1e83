// A cover path read from the database counts only when it resolves inside the cover folder.
#include "tests/app_library/LibraryTestSupport.h"

#include "app/library/LibraryCoverPath.h"
#include "app/library/MediaLibraryStore.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/project/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace librarytest;

namespace {

class CoverPathTest : public LibraryFixture {
  protected:
    // QDir::filePath joins without normalising, so the ".." segments in the cases below reach the
    // code under test intact.
    QString cover(const QString& name) const { return QDir(AppSettings::pathForCoverDir()).filePath(name); }
};

TEST_F(CoverPathTest, OnlyPathsInsideTheCoverFolderCount) {
    // The outside file really exists, so a refusal of its path cannot be put down to a missing
    // file.
    const QString outside = writeFile(QDir(root()).filePath("outside/secret.jpg"), "secret");
    const QString inside = writeFile(cover("123.jpg"), "cover");
    ASSERT_TRUE(QFile::link(outside, cover("link.jpg")));
    const struct {
        QString path;
        bool counts;
    } cases[] = {
        {inside, true},
        {cover("not-yet-written.jpg"), true},
        {cover("../outside.jpg"), false},
        {cover("../../outside/secret.jpg"), false},
        {cover("link.jpg"), false},  // a link inside that leads outside
        {outside, false},
        {"cover/123.jpg", false},  // relative
        {AppSettings::pathForCoverDir(), false},
        {"", false},
        {"/etc/passwd", false},
    };
    // checked answers an empty string for a refused path, so emptiness is what is compared with
    // the flag.
    for (const auto& c : cases) EXPECT_EQ(!LibraryCoverPath::checked(c.path).isEmpty(), c.counts) << c.path.toStdString();

    // The refused removals come first. The outside file must still exist after both, which shows
    // that neither the ".." path nor the link was followed to it.
    EXPECT_FALSE(LibraryCoverPath::remove(cover("../../outside/secret.jpg")));
    EXPECT_FALSE(LibraryCoverPath::remove(cover("link.jpg")));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(LibraryCoverPath::remove(inside));
    EXPECT_FALSE(QFileInfo::exists(inside));
}

TEST_F(CoverPathTest, TheStoreNamesNoCoverOutsideTheCoverFolder) {
    auto good = imageRecord(QDir(root()).filePath("good.png"), "1");
    good->setCoverPath(writeFile(cover("1.jpg"), "x"));
    auto bad = imageRecord(QDir(root()).filePath("bad.png"), "2");
    // This cover file exists too, under the test's root but beside the cover folder, so its
    // location alone sets it apart from the good one.
    bad->setCoverPath(writeFile(QDir(root()).filePath("elsewhere/2.jpg"), "x"));
    ASSERT_TRUE(ZQDatabaseUtil::instance().insertResource(good));
    ASSERT_TRUE(ZQDatabaseUtil::instance().insertResource(bad));
    MediaLibraryStore store;
    EXPECT_EQ(store.imageCoverPath(good->filePath()), good->coverPath());
    EXPECT_TRUE(store.imageCoverPath(bad->filePath()).isEmpty());
    // A path without a row gives the same empty answer as a refused cover, so a caller cannot tell
    // the two apart.
    EXPECT_TRUE(store.imageCoverPath(QDir(root()).filePath("unknown.png")).isEmpty());
}

}  // namespace
