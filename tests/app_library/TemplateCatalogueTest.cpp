// The template catalogue on small plists: the key mapping, placeholders, every lookup with its ranges, the
// clip cache, and the catalogue the build ships.
#include "tests/app_library/LibraryTestSupport.h"

#include "app/library/LibraryPlist.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/AppSettings.h"
#include "platform/core/ResourceLocator.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace librarytest;

namespace {

// A key given twice keeps its last value, and the map sorts its keys, so the order of the fields
// in a call has no effect on the plist.
QVariantMap record(std::initializer_list<std::pair<QString, QVariant>> fields) {
    QVariantMap map;
    for (const auto& [key, value] : fields) map.insert(key, value);
    return map;
}

// The defaults describe a clip the cache accepts, so a test changes one field and sees what that
// field alone decides. An empty file argument selects the address built from the name; it cannot
// stand for a clip with no address.
QVariantMap clip(const QString& name, const QString& file = {}) {
    return record({{"sourceName", name},
                   {"downFileUrl", file.isEmpty() ? "https://clips.example/" + name : file},
                   {"videoFormat", "640x360"},
                   {"videoSize", "  2 MB"},
                   {"smallThumbnailPath", "https://clips.example/thumb.png"}});
}

// The lists are read and the placeholders written by the first catalogue() call of a test.
// Whatever a test wants changed on disk, in the resource folder or the clip cache, has to be in
// place before that call.
class TemplateCatalogueTest : public LibraryFixture {
  protected:
    // The base class runs first because writeList needs its resource folder. The list lengths
    // matter to the tests below: three texts, four overlays, three filters, three transitions, two
    // masks and two motions set the edges for the range checks.
    void SetUp() override {
        LibraryFixture::SetUp();
        // The first record mixes usable fields with an index that disagrees with its position, an
        // unknown key and a text entry of the wrong type. The second has wrong types for title and
        // textArray, and the third has only the two plain fields. The line break in defaultText is
        // spelled "/n", slash and letter.
        writeList("TextTemplate.plist",
                  {record({{"title", "Fade"},
                           {"imageName", "textFade"},
                           {"previewPath", "textFadePreview"},
                           {"textBgImageName", "fadeBg"},
                           {"resourceIndex", 99},
                           {"unknownKey", "ignored"},
                           {"textArray", QVariantList{record({{"x", 80}, {"y", 120}, {"fontSize", 40},
                                                              {"textHexColor", "0xFFFFFF"},
                                                              {"defaultText", "Two/nlines"}}),
                                                      "not a dictionary"}}}),
                   record({{"title", 42}, {"imageName", "textWrongTitle"}, {"textArray", "not a list"}}),
                   record({{"title", "Plain"}, {"imageName", "textPlain"}})});
        // Titles and source names differ on purpose: a lookup that finds "overlayC" can only have
        // compared source names.
        writeList("OverlayerTemplate.plist",
                  {record({{"title", "A"}, {"imageName", "ovA"}, {"sourceName", "overlayA"}}),
                   record({{"title", "B"}, {"imageName", "ovB"}, {"sourceName", "overlayB"}}),
                   record({{"title", "C"}, {"imageName", "ovC"}, {"sourceName", "overlayC"}}),
                   record({{"title", "D"}, {"imageName", "ovD"}, {"sourceName", "overlayD"}})});
        // The same kind of field is stored as an integer, as a real and as text, to show which
        // forms are read as a number.
        writeList("FilterTemplate.plist",
                  {record({{"title", "Mono"}, {"imageName", "filter1"}, {"filterType", 1}}),
                   record({{"title", "Glow"}, {"imageName", "filter105"}, {"filterType", 105.0}}),
                   record({{"title", "Bad"}, {"imageName", "filterBad"}, {"filterType", "7"}})});
        // Two records share code 5, so a lookup by code has to choose between them.
        writeList("TransitionTemplate.plist",
                  {record({{"title", "Dissolve"}, {"imageName", "firstFive"}, {"transitionType", 5}}),
                   record({{"title", "Again"}, {"imageName", "secondFive"}, {"transitionType", 5}}),
                   record({{"title", "Wipe"}, {"imageName", "seven"}, {"transitionType", 7}})});
        // Only the first mask carries the selected key; the second shows the value used when it is
        // absent.
        writeList("PhotoMaskTemplate.plist",
                  {record({{"title", "None"}, {"imageName", "maskNone"}, {"sourceName", ""}, {"selected", true}}),
                   record({{"title", "Circle"}, {"imageName", "maskCircle"}, {"sourceName", "maskCircle"}})});
        writeList("MotionEditTemplate.plist",
                  {record({{"title", "From Right"}, {"imageName", "motionRight"}, {"motionType", 1}}),
                   record({{"title", "Zoom"}, {"imageName", "motionZoom"}, {"motionType", -2}})});
    }

    // A failed ASSERT leaves only this helper, not the calling test, which runs on with the list
    // missing but is still reported as failed.
    void writeList(const QString& name, const QVariantList& records) {
        ASSERT_TRUE(LibraryPlist::writeXmlFile(records, QDir(resources()).filePath(name)));
    }
    // Call this before catalogue(); the clips are read together with the lists.
    void writeCache(const QVariantList& clips) {
        ASSERT_TRUE(LibraryPlist::writeXmlFile(clips, ZQPlistHelper::animationCachePath()));
    }
    static ZQPlistHelper& catalogue() { return ZQPlistHelper::instance(); }
    // Names have the form type-index.extension, where the type is 4 for texts, 5 for filters, 6
    // for overlays and 7 for transitions, and the index is the position in the list.
    static QString placeholder(const QString& name) {
        return QDir(AppSettings::pathForSourceThumbDir()).filePath(name);
    }
};

TEST_F(TemplateCatalogueTest, RecordsTakeOnlyTheirKeysWithValuesOfTheRightType) {
    const auto& texts = catalogue().textArray();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0]->title(), "Fade");
    EXPECT_EQ(texts[0]->imageName(), "textFade");
    EXPECT_EQ(texts[0]->previewPath(), "textFadePreview");
    EXPECT_EQ(texts[0]->textBgImageName(), "fadeBg");
    // The file says 99 but the record comes first, so it gets 0. Placeholder names and lookups
    // count by position, and a stored index that won would lead them to the wrong template.
    EXPECT_EQ(texts[0]->resourceIndex(), 0) << "the catalogue's index wins over the file's";
    ASSERT_EQ(texts[0]->textArray().size(), 1) << "entries that are not dictionaries are skipped";
    // The stored "/n" has become a real line break.
    EXPECT_EQ(texts[0]->textArray()[0]->defaultText(), "Two\nlines");
    EXPECT_EQ(texts[0]->textArray()[0]->fontSize().toInt(), 40);
    // A null string, unlike an empty one, shows that the title was never set. The record itself
    // stays, so the positions of those after it do not shift.
    EXPECT_TRUE(texts[1]->storedTitle().isNull()) << "a title that is not text is skipped";
    EXPECT_EQ(texts[1]->imageName(), "textWrongTitle");
    EXPECT_TRUE(texts[1]->textArray().isEmpty());
    EXPECT_EQ(texts[2]->resourceIndex(), 2);

    const auto& filters = catalogue().filterArray();
    ASSERT_EQ(filters.size(), 3);
    EXPECT_EQ(filters[0]->filterType(), 1);
    EXPECT_EQ(filters[1]->filterType(), 105);
    // The size of 3 above includes this record: a field of the wrong type costs the field, not the
    // record.
    EXPECT_EQ(filters[2]->filterType(), 0) << "a code written as text is skipped";
    EXPECT_EQ(catalogue().overLayerArray()[3]->sourceName(), "overlayD");
    EXPECT_EQ(catalogue().transitionArray()[2]->transitionType(), 7);

    const auto& masks = catalogue().imageMaskArray();
    ASSERT_EQ(masks.size(), 2);
    EXPECT_TRUE(masks[0]->selected());
    EXPECT_FALSE(masks[1]->selected());
    EXPECT_EQ(masks[1]->sourceName(), "maskCircle");
    const auto& motions = catalogue().imageMotionArray();
    ASSERT_EQ(motions.size(), 2);
    EXPECT_EQ(motions[1]->motionType(), -2);
    EXPECT_EQ(motions[1]->title(), "Zoom");
    // The options are shared: a mark set by one picker is seen by the next.
    masks[1]->setSelected(true);
    EXPECT_TRUE(catalogue().imageMaskArray()[1]->selected());
}

// The language key is the title in lower case, so "Fade" finds "fade". "Plain" has no key here and
// falls back to its stored title.
TEST_F(TemplateCatalogueTest, TitlesFollowTheLanguageWhenItHasTheirKey) {
    useEnglish({{"fade", "Fade Out"}});
    EXPECT_EQ(catalogue().textArray()[0]->title(), "Fade Out");
    EXPECT_EQ(catalogue().textArray()[0]->storedTitle(), "Fade");
    EXPECT_EQ(catalogue().textArray()[2]->title(), "Plain");
    EXPECT_EQ(catalogue().imageMotionArray()[0]->title(), "From Right") << "options are not translated";
    // Names are matched against the title as shown: "Fade Out" finds record 0 although its file
    // says "Fade".
    EXPECT_EQ(catalogue().getFileListWithSourceName("Fade Out", ZQTrackTypeText), 0);
}

TEST_F(TemplateCatalogueTest, PlaceholdersAreWrittenEmptyAtStartAndOldOnesStay) {
    // This one has content and must be emptied, since every placeholder checked below has size 0.
    writeFile(placeholder("6-0.layer"), "left by an older start");
    // Index 9 lies beyond the four overlays, so no template owns this file; it shows that loading
    // does not clear out leftovers.
    writeFile(placeholder("6-9.layer"), "");
    // Called only for its effect: the first access loads the lists and writes the placeholders.
    catalogue();
    // The first and last entry of each of the four lists that have placeholders.
    for (const char* name : {"4-0.txt", "4-2.txt", "6-0.layer", "6-3.layer", "5-0.filter", "5-2.filter",
                             "7-0.transition", "7-2.transition"}) {
        const QFileInfo info(placeholder(name));
        EXPECT_TRUE(info.isFile()) << name;
        EXPECT_EQ(info.size(), 0) << name;
    }
    // Three texts end at 4-2, so this would be one too many.
    EXPECT_FALSE(QFileInfo::exists(placeholder("4-3.txt")));
    EXPECT_FALSE(QFileInfo::exists(placeholder("8-0.mp4")));
    EXPECT_TRUE(QFileInfo::exists(placeholder("6-9.layer")));
}

TEST_F(TemplateCatalogueTest, AnEmptyPlaceholderOfAnEarlierStartIsLeftAsItIs) {
    // Rewriting one costs a sync of the disk at every start, for every template.
    const QString kept = placeholder("5-1.filter");
    // Index 1 is within the three filters, so this is a placeholder the load would otherwise have
    // to create.
    writeFile(kept, "");
    // Three days back is far enough that a rewrite, which would set the time to now, cannot be
    // mistaken for the old one.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        // QFile sets times only on an open file, and ReadWrite opens it without emptying it. The
        // block closes it again before the catalogue looks at it.
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    catalogue();
    const QFileInfo info(kept);
    EXPECT_EQ(info.size(), 0);
    // Compared in whole seconds, as a file system may store times more coarsely than QDateTime
    // does.
    EXPECT_EQ(info.lastModified().toUTC().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

TEST_F(TemplateCatalogueTest, PlaceholderNamesLeadBackToTheirTemplate) {
    // Two clips make 8-0 and 8-1 valid and 8-2 the first index past the end.
    writeCache({clip("Balloon.mp4"), clip("Stars.mp4")});
    const auto& overlays = catalogue().overLayerArray();
    ASSERT_EQ(catalogue().animationArray().size(), 2);
    // The entities are compared as pointers, so a lookup must return the very object in the list,
    // not an equal copy. The cases show that the extension and a third number are ignored, that
    // types without a list give null, and that 6-4 is just past the four overlays.
    const struct {
        QString name;
        std::shared_ptr<ZQMaterialEntity> expected;
    } cases[] = {
        {"6-3.layer", overlays[3]},
        {"6-3", overlays[3]},
        {"6-3.txt", overlays[3]},
        {"6-3-7.layer", overlays[3]},
        {"4-1.txt", catalogue().textArray()[1]},
        {"5-2.filter", catalogue().filterArray()[2]},
        {"7-0.transition", catalogue().transitionArray()[0]},
        {"8-0.mp4", catalogue().animationArray()[0]},
        {"8-1", catalogue().animationArray()[1]},
        {"9-0.txt", nullptr},
        {"x-1.txt", nullptr},
        {"6.layer", nullptr},
        {"6-99.layer", nullptr},
        {"6-4.layer", nullptr},
        {"6--1.layer", overlays[0]},  // an empty index reads as 0
        {"8-2.mp4", nullptr},
        {"3-0.txt", nullptr},
        {"", nullptr},
    };
    // The full path and the bare name must give the same answer, so the folder plays no part in
    // the lookup.
    for (const auto& c : cases) {
        EXPECT_EQ(catalogue().getItemWithFilePath(placeholder(c.name)), c.expected) << c.name.toStdString();
        EXPECT_EQ(catalogue().getItemWithFilePath(c.name), c.expected) << c.name.toStdString();
    }
}

TEST_F(TemplateCatalogueTest, LookupsByTypeAndIndexCheckTheirRange) {
    // With a clip present, the null for type 8 below cannot be blamed on an empty list.
    writeCache({clip("Balloon.mp4")});
    EXPECT_EQ(catalogue().getItemWithType(6, 3), catalogue().overLayerArray()[3]);
    EXPECT_EQ(catalogue().getItemWithType(4, 0), catalogue().textArray()[0]);
    EXPECT_EQ(catalogue().getItemWithType(5, 1), catalogue().filterArray()[1]);
    EXPECT_EQ(catalogue().getItemWithType(7, 2), catalogue().transitionArray()[2]);
    EXPECT_EQ(catalogue().getItemWithType(8, 0), nullptr) << "clips are not looked up by type";
    // Index 4 is the first past the end. The 64-bit extremes catch a range check made after
    // narrowing: cut to 32 bits, INT64_MIN becomes 0, which would pass as the first overlay, and
    // INT64_MAX becomes -1.
    for (int64_t index : {int64_t(-1), int64_t(4), int64_t(1000), INT64_MIN, INT64_MAX}) EXPECT_EQ(catalogue().getItemWithType(6, index), nullptr);
    for (uint64_t type : {0, 1, 2, 3, 9, 100}) EXPECT_EQ(catalogue().getItemWithType(type, 0), nullptr);
}

TEST_F(TemplateCatalogueTest, TransitionImagesAndIndexesByName) {
    // Records 0 and 1 both have code 5, and the first in list order wins.
    EXPECT_EQ(catalogue().getImageNameWithTransitionType(5), "firstFive");
    EXPECT_EQ(catalogue().getImageNameWithTransitionType(7), "seven");
    EXPECT_TRUE(catalogue().getImageNameWithTransitionType(6).isNull());

    // The result is the position in the list, so the third text gives 2.
    EXPECT_EQ(catalogue().getFileListWithSourceName("Plain", 4), 2);
    EXPECT_EQ(catalogue().getFileListWithSourceName("Fade", 4), 0);
    EXPECT_EQ(catalogue().getFileListWithSourceName("Nothing like it", 4), std::nullopt)
        << "no match is told apart from the first template";
    // Overlays are matched by source name, not by title, which is just "C" here.
    EXPECT_EQ(catalogue().getFileListWithSourceName("overlayC", 6), 2);
    EXPECT_EQ(catalogue().getFileListWithSourceName("169overlayC", 6), 2) << "the engine's ratio prefix";
    EXPECT_EQ(catalogue().getFileListWithSourceName("43overlayB", 6), 1);
    EXPECT_EQ(catalogue().getFileListWithSourceName("overlayZ", 6), std::nullopt);
    // "Fade" is the title of a text, so finding it under another type would mean that the wrong
    // list was searched.
    for (uint64_t type : {5, 7, 8, 0}) EXPECT_EQ(catalogue().getFileListWithSourceName("Fade", type), std::nullopt);
}

// Each list is spoiled in its own way: absent, cut off, nested too deep, a binary header with
// rubbish behind it, and a well-formed file with the wrong root. The text list stays intact to
// show that one failure does not stop the others.
TEST_F(TemplateCatalogueTest, MissingOrDamagedListsAreEmptyAndTheOthersLoad) {
    QFile::remove(QDir(resources()).filePath("FilterTemplate.plist"));
    writeFile(QDir(resources()).filePath("TransitionTemplate.plist"), "<?xml version=\"1.0\"?><plist><array><dict>");
    QByteArray deep = "<?xml version=\"1.0\"?><plist>";
    // A reader that calls itself once per level without a limit could run out of stack here, which
    // would end the whole test program instead of failing one check.
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    writeFile(QDir(resources()).filePath("MotionEditTemplate.plist"), deep);
    writeFile(QDir(resources()).filePath("PhotoMaskTemplate.plist"), "bplist00\xff\xff\xff garbage");
    writeFile(QDir(resources()).filePath("OverlayerTemplate.plist"),
              "<?xml version=\"1.0\"?><plist><dict><key>a</key><string>b</string></dict></plist>");
    EXPECT_TRUE(catalogue().filterArray().isEmpty());
    EXPECT_TRUE(catalogue().transitionArray().isEmpty());
    EXPECT_TRUE(catalogue().imageMotionArray().isEmpty());
    EXPECT_TRUE(catalogue().imageMaskArray().isEmpty());
    EXPECT_TRUE(catalogue().overLayerArray().isEmpty()) << "a root that is not a list";
    EXPECT_EQ(catalogue().textArray().size(), 3);
    EXPECT_TRUE(catalogue().animationArray().isEmpty());
    // A list without entries writes no placeholders.
    EXPECT_FALSE(QFileInfo::exists(placeholder("5-0.filter")));
    // Even index 0 is out of range in an empty list.
    EXPECT_EQ(catalogue().getItemWithType(7, 0), nullptr);
}

TEST_F(TemplateCatalogueTest, TheClipCacheKeepsOnlySafeClips) {
    // Written before the catalogue loads, so that the first clip finds its local file. The doubled
    // extension is the clip's full name plus the ".mp4" added to it.
    writeFile(QDir(AppSettings::pathForSourceAnimation()).filePath("Balloon.mp4.mp4"), "clip");
    QVariantMap withForeignThumbnail = clip("Comet.mp4");
    withForeignThumbnail.insert("smallThumbnailPath", "file:///etc/hosts");
    // The cache claims both a path and a local file; neither claim may survive the load.
    QVariantMap withPath = clip("Rocket.mp4");
    withPath.insert("previewPath", "/etc/passwd");
    withPath.insert("checkLocalFile", true);
    // Five of the nine entries stay. The ftp and file addresses, the empty name and the entry that
    // is not a dictionary are dropped, while odd names and a foreign thumbnail do not cost a clip
    // its place.
    writeCache({clip("Balloon.mp4"), clip("Ftp.mp4", "ftp://clips.example/a.mp4"),
                clip("Local.mp4", "file:///tmp/a.mp4"), clip("../../x"), clip(".."), clip(""), withForeignThumbnail,
                withPath, "not a dictionary"});
    const auto& clips = catalogue().animationArray();
    // The canonical form, with links resolved, is what previewPath is built on; a plain path could
    // differ from it when the temporary folder is reached through a link.
    const QString folder = QDir(AppSettings::pathForSourceAnimation()).canonicalPath();
    QStringList names;
    for (const auto& kept : clips) {
        names.append(kept->storedSourceName());
        // Comparing the direct parent catches a name that climbs out of the folder as well as one
        // that makes a subfolder.
        EXPECT_EQ(QFileInfo(kept->previewPath()).absolutePath(), folder) << kept->previewPath().toStdString();
        EXPECT_TRUE(kept->downFileUrl().startsWith("https://"));
    }
    EXPECT_EQ(names, QStringList({"Balloon.mp4", "../../x", "..", "Comet.mp4", "Rocket.mp4"}));
    EXPECT_EQ(clips[0]->previewPath(), folder + "/Balloon.mp4.mp4") << "the name keeps its extension";
    EXPECT_TRUE(clips[0]->checkLocalFile());
    // The slashes go and the dots stay: "../../x" becomes "....x", and then ".mp4" is added.
    EXPECT_EQ(clips[1]->previewPath(), folder + "/....x.mp4");
    EXPECT_EQ(clips[2]->previewPath(), folder + "/...mp4");
    // Only the thumbnail is discarded; the clip itself is still offered.
    EXPECT_TRUE(clips[3]->smallThumbnailPath().isEmpty());
    EXPECT_EQ(clips[4]->previewPath(), folder + "/Rocket.mp4.mp4") << "the cache's path is never taken";
    // No such file was written, so the flag follows the disk and not the true stored in the cache.
    EXPECT_FALSE(clips[4]->checkLocalFile());
}

TEST_F(TemplateCatalogueTest, AClipsNameAndLocalFileFollowTheLanguage) {
    writeCache({clip("Balloon.mp4")});
    // value(0) gives a null pointer on an empty list, so the next line can fail cleanly where
    // indexing would not.
    const auto balloon = catalogue().animationArray().value(0);
    ASSERT_TRUE(balloon);
    const QString folder = QDir(AppSettings::pathForSourceAnimation()).canonicalPath();
    EXPECT_EQ(balloon->sourceName(), "Balloon.mp4");
    // The entity is already loaded, so the new name and path show that both are worked out when
    // asked for, not fixed at load. The key "balloon" is the stored name in lower case without its
    // extension.
    useEnglish({{"balloon", "Red Balloon"}});
    EXPECT_EQ(balloon->sourceName(), "Red Balloon");
    EXPECT_EQ(balloon->previewPath(), folder + "/Red Balloon.mp4");
    EXPECT_EQ(balloon->storedSourceName(), "Balloon.mp4");
}

TEST_F(TemplateCatalogueTest, LocalClipNamesAreReducedToSafeFileNames) {
    // Slashes, backslashes and control characters are removed, and a name with nothing left gives
    // an empty result, not a bare ".mp4". The limit is 200 bytes with the extension: 196 letters
    // plus 4, or 98 two-byte letters, again 196 bytes, plus 4.
    const struct {
        QString displayed;
        QString local;
    } cases[] = {
        {"Balloon.mp4", "Balloon.mp4.mp4"},
        {"a/b", "ab.mp4"},
        {"a\\b", "ab.mp4"},
        {QString("a") + QChar(0) + "b\n\x7f", "ab.mp4"},
        {"/", ""},
        {"", ""},
        {QString(300, 'x'), QString(196, 'x') + ".mp4"},
        {QString(150, QChar(0x00e9)), QString(98, QChar(0x00e9)) + ".mp4"},  // two bytes each, never split
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQReAnimationEntity::safeLocalFileName(c.displayed), c.local) << c.displayed.toStdString();
    EXPECT_FALSE(ZQReAnimationEntity::isWebAddress("file:///x.mp4"));
    EXPECT_FALSE(ZQReAnimationEntity::isWebAddress("ftp://host/x.mp4"));
    // The scheme is right but the host is empty, which is not enough.
    EXPECT_FALSE(ZQReAnimationEntity::isWebAddress("https:///x.mp4"));
    // The scheme is compared without regard to case.
    EXPECT_TRUE(ZQReAnimationEntity::isWebAddress("HTTPS://host/x.mp4"));
}

TEST_F(TemplateCatalogueTest, TheShippedCatalogueLoadsWithEveryList) {
    // Switches from the small lists to the real resources, and therefore has to come before the
    // first catalogue() call.
    core::ResourceLocator::setResourceDir(testsupport::resourceDir());
    // A wrong resource folder stops the test here with one clear failure, not with a row of size
    // mismatches.
    ASSERT_FALSE(core::ResourceLocator::resource("TextTemplate.plist").isEmpty());
    // These sizes are those of the shipped plists; adding or removing a template there means
    // changing the number here.
    EXPECT_EQ(catalogue().textArray().size(), 10);
    EXPECT_EQ(catalogue().overLayerArray().size(), 10);
    EXPECT_EQ(catalogue().filterArray().size(), 54);
    EXPECT_EQ(catalogue().transitionArray().size(), 65);
    EXPECT_EQ(catalogue().imageMaskArray().size(), 11);
    EXPECT_EQ(catalogue().imageMotionArray().size(), 12);
    for (const auto& text : catalogue().textArray()) {
        EXPECT_FALSE(text->storedTitle().isEmpty());
        EXPECT_FALSE(text->textArray().isEmpty()) << text->storedTitle().toStdString();
    }
    for (const auto& transition : catalogue().transitionArray()) EXPECT_GT(transition->transitionType(), 0);
    // The last of 65 transitions, counted from 0.
    EXPECT_TRUE(QFileInfo::exists(placeholder("7-64.transition")));
}

}  // namespace
