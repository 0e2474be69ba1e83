// AppSettings: settings under their keys, folders, names for new files, languages and the product type.
#include "ZQToolsKit/Tools/SoundPlayer.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "app/project/AppSettings.h"
#include "frameworks/ZQCommonUtils/ZQCommonUtils.h"
#include "platform/core/Folders.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "tests/app_kit/KitTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

namespace {

using appkit::LogCatcher;

// Checks AppSettings from two sides: what its static methods answer, and what they leave in the
// UserDefaults store and on disk. A test either prepares keys, language tables or type files and
// then asks AppSettings, or sets a value through AppSettings and reads the raw key back.
// AppSettings also keeps state for the whole process, so tests that run several cases in a row
// call resetProcessState() between them. Many language tests first store false under the
// first-launch key, since a first launch takes the language from the system. Imports are observed
// through a fake media library and the notification centre.
class AppSettingsTest : public appkit::KitFixture {
  protected:
    // Without an argument the result ends in a slash, so startsWith(home()) cannot be met by a
    // sibling folder such as "home2".
    QString home(const QString& sub = {}) const { return QDir(root()).filePath("home/" + sub); }
    core::UserDefaults& store() { return core::UserDefaults::standard(); }
};

TEST_F(AppSettingsTest, SettingsHaveTheirDefaultsAndKeys) {
    // Nothing has been stored yet, so these are the built-in defaults. The save time is text, not
    // a number.
    EXPECT_EQ(AppSettings::getSaveTime(), "5");
    EXPECT_TRUE(AppSettings::closeWindowExitProgram());
    EXPECT_EQ(AppSettings::defoultSaveWork(), "");
    EXPECT_EQ(AppSettings::defaultFrameRatio(), -1);
    EXPECT_EQ(AppSettings::getPlayVolum(), 100);
    EXPECT_TRUE(AppSettings::isFirstLaunch());

    AppSettings::saveTime("15");
    AppSettings::setCloseWindowExitProgra(false);
    AppSettings::setDefaultFrameRatio(3);
    AppSettings::setPlayVolum(40);
    EXPECT_EQ(store().stringForKey("KSaveTime"), "15");
    // The fallback is the opposite of the stored value, so a false can only come from the key
    // itself.
    EXPECT_FALSE(store().boolForKey("KExitProgram", true));
    EXPECT_EQ(store().integerForKey("KFrameRatio"), 3);
    EXPECT_EQ(store().integerForKey("playVolum"), 40);
    EXPECT_EQ(AppSettings::getSaveTime(), "15");
    EXPECT_FALSE(AppSettings::closeWindowExitProgram());
    EXPECT_EQ(AppSettings::defaultFrameRatio(), 3);
    EXPECT_EQ(AppSettings::getPlayVolum(), 40);
    store().setBool("finstLunch ", false);
    EXPECT_FALSE(AppSettings::isFirstLaunch());
    EXPECT_TRUE(store().contains("finstLunch "));  // the blank belongs to the key
}

TEST_F(AppSettingsTest, RecoveryMarkerOfADeletedFileIsCleared) {
    const QString saved = writeFile(home("tempFile.ve"), "x");
    AppSettings::setDefoultSavework(saved);
    EXPECT_EQ(AppSettings::defoultSaveWork(), saved);
    QFile::remove(saved);
    EXPECT_EQ(AppSettings::defoultSaveWork(), "");
    // The getter has a side effect: finding the file gone, it stored an empty string. If the key
    // had been removed instead, the fallback "unset" would come back here.
    EXPECT_EQ(store().stringForKey("KDefoultSaveFilePath", "unset"), "");
    AppSettings::setDefoultSavework(writeFile(home("again.ve")));
    AppSettings::clearDefoultSave();
    EXPECT_EQ(store().stringForKey("KDefoultSaveFilePath", "unset"), "");
}

TEST_F(AppSettingsTest, FoldersLieInTheDataAndDocumentsFolders) {
    const QString support = QDir(core::Folders::applicationSupport()).filePath("Morvella");
    EXPECT_EQ(AppSettings::applicationSupportDir(), support);
    const std::pair<QString (*)(), const char*> made[] = {{&AppSettings::pathForDBDir, "database"},
                                                          {&AppSettings::pathForCoverDir, "cover"},
                                                          {&AppSettings::pathForThumbDir, "thumb"},
                                                          {&AppSettings::pathForSourceThumbDir, "srcthumb"},
                                                          {&AppSettings::pathForSourceAnimation, "Animation"},
                                                          {&AppSettings::pathForFile, "File"}};
    for (const auto& [method, name] : made) {
        // Asking for the path is enough to create the folder; the test itself makes none of them.
        EXPECT_EQ(method(), QDir(support).filePath(name));
        EXPECT_TRUE(QFileInfo(method()).isDir()) << name;
    }
    EXPECT_EQ(AppSettings::exportFileDir(),
              QDir(core::Folders::documents()).filePath("Zentavo/Morvella/Export"));
    EXPECT_TRUE(QFileInfo(AppSettings::exportFileDir()).isDir());
    EXPECT_EQ(AppSettings::tempFilePathByAppendingPathComponent("job"),
              QDir(core::Folders::documents()).filePath("Zentavo/Morvella/Temp/job"));
    // A component that climbs out of the temp folder is refused with an empty path instead of
    // being resolved.
    EXPECT_TRUE(AppSettings::tempFilePathByAppendingPathComponent("../../escape").isEmpty());
    EXPECT_TRUE(AppSettings::desktopDir().startsWith(home()));
    EXPECT_TRUE(AppSettings::downloadDir().startsWith(home()));
    EXPECT_EQ(AppSettings::ApplicationDirectory(),
              QDir(core::Folders::applicationSupport())
                  .filePath("applications/MorvellaVideoEditor.zentavo.example"));
}

TEST_F(AppSettingsTest, NewProjectNamesSkipFilesOnTheDesktop) {
    writeFile(QDir(AppSettings::desktopDir()).filePath("VideoEdit_1.ve"));
    writeFile(QDir(AppSettings::desktopDir()).filePath("VideoEdit_2.ve"));
    // The argument is where counting starts, and the first name free on the desktop wins: from 1,
    // both 1 and 2 are taken, which gives 3, while 5 is free and is used as it stands.
    EXPECT_EQ(AppSettings::sorceFileNameCount(1), "VideoEdit_3");
    EXPECT_EQ(AppSettings::sorceFileNameCount(5), "VideoEdit_5");
}

TEST_F(AppSettingsTest, ExportPathsNeverReturnTheGivenPath) {
    const QString folder = home("out");
    // The suffix is added even though movie.mp4 does not exist, so the result can never overwrite
    // the path passed in. Numbering starts at 1 and skips files already there: with _1 and _2
    // present the answer is _3.
    EXPECT_EQ(AppSettings::exportFilePath(folder + "/movie.mp4"), folder + "/movie_1.mp4");
    writeFile(folder + "/movie_1.mp4");
    writeFile(folder + "/movie_2.mp4");
    EXPECT_EQ(AppSettings::exportFilePath(folder + "/movie.mp4"), folder + "/movie_3.mp4");
    EXPECT_EQ(AppSettings::exportFilePathWithCount(folder + "/movie.mp4", 7), folder + "/movie_7.mp4");
    // Without an extension the number simply goes at the end of the name.
    EXPECT_EQ(AppSettings::exportFilePath(folder + "/plain"), folder + "/plain_1");
}

TEST_F(AppSettingsTest, MenuTitlesArePaddedToThirtyCharacters) {
    const QString padded = AppSettings::title("0123456789", "Cmd+");
    // Title and shortcut together fill 30 characters: 30 less 10 less 4 leaves 16 blanks.
    EXPECT_EQ(padded, "0123456789" + QString(16, ' ') + "Cmd+");
    // 28 and 4 already make 32, so no blank is added and nothing is cut; 29 and 4 make 33 in the
    // same way.
    EXPECT_EQ(AppSettings::title(QString(28, 'a'), "Cmd+"), QString(28, 'a') + "Cmd+");
    EXPECT_EQ(AppSettings::title(QString(29, 'a'), "Cmd+").size(), 33);
}

TEST_F(AppSettingsTest, MissingKeysFallBackToEnglish) {
    writeLanguage("en", {{"ok", "OK"}, {"only_en", "English only"}});
    writeLanguage("de", {{"ok", "Gut"}});
    store().setBool("finstLunch ", false);
    store().setString("userdefaultAppLanguage", "de");
    EXPECT_EQ(AppSettings::AppLanguage(), "de");
    EXPECT_EQ(AppSettings::appLang(), "de");
    EXPECT_EQ(AppSettings::GetAppLang("ok"), "Gut");
    EXPECT_EQ(AppSettings::GetAppLang("only_en"), "English only");
    // A key that neither the current nor the English table holds gives a null string.
    EXPECT_TRUE(AppSettings::GetAppLang("nowhere").isNull());
    // switching keeps the English table and replaces the current one
    EXPECT_TRUE(AppSettings::SetAppLanguage("fr"));
    EXPECT_EQ(store().stringForKey("userdefaultAppLanguage"), "fr");
    // No French table was written, yet the switch succeeded and stored its code. The German table
    // is gone, so "Gut" must not appear and the text comes from English.
    EXPECT_EQ(AppSettings::GetAppLang("ok"), "OK");
    EXPECT_EQ(ZQCommonUtils::appInfo().langName, "French");
}

TEST_F(AppSettingsTest, UnreadableLanguageFilesAreLoggedAndFallBack) {
    writeLanguage("en", {{"ok", "OK"}});
    writeFile(QDir(resources()).filePath("Lan/da.txt"), "{ not json");
    // Valid JSON, but its root is "en" in the file for "sv": a table counts only under its own
    // language code.
    writeFile(QDir(resources()).filePath("Lan/sv.txt"), R"({"en": {"ok": "wrong root"}})");
    store().setBool("finstLunch ", false);
    for (const char* code : {"da", "sv", "cs"}) {
        LogCatcher log;
        ASSERT_TRUE(AppSettings::SetAppLanguage(code));
        EXPECT_EQ(AppSettings::GetAppLang("ok"), "") << code;  // English not loaded yet: nothing
        const bool missing = QString(code) == "cs";
        // The two messages tell the failures apart: "cs" has no file and so no data, while "da"
        // and "sv" have data that yields no usable table. Each switch logs exactly one of them.
        EXPECT_EQ(log.count("readLang json data    nil"), missing ? 1 : 0) << code;
        EXPECT_EQ(log.count("readLang json dic    nil"), missing ? 0 : 1) << code;
    }
    // Loading English afterwards is enough for the fallback to work; the current language need not
    // be set again.
    AppSettings::readEnglishLang();
    EXPECT_EQ(AppSettings::GetAppLang("ok"), "OK");
}

TEST_F(AppSettingsTest, OnlyTheNineteenCodesAreLanguages) {
    writeLanguage("en", {{"ok", "OK"}});
    // This file lies exactly where "Lan/../escape.txt" leads, and its root matches the code. If
    // the code were used as a path unchecked, the lookup would find the table and answer
    // "outside".
    writeFile(QDir(resources()).filePath("escape.txt"), R"({"../escape": {"ok": "outside"}})");
    store().setBool("finstLunch ", false);
    EXPECT_FALSE(AppSettings::SetAppLanguage("../escape"));
    EXPECT_FALSE(AppSettings::SetAppLanguage("xx"));
    // The refused codes leave no current language behind, not even a default one.
    EXPECT_TRUE(AppSettings::appLang().isNull());
    // a stored code that is not a language is not used as a path either
    store().setString("userdefaultAppLanguage", "../escape");
    EXPECT_EQ(AppSettings::AppLanguage(), "en");
    EXPECT_EQ(AppSettings::GetAppLang("ok"), "OK");
    EXPECT_EQ(AppSettings::languageCodes().size(), 19);
    EXPECT_EQ(AppSettings::getLangrageName("el"), QString::fromUtf8("Ελλάδα"));
    EXPECT_EQ(AppSettings::getLangrageName("tw"), QString::fromUtf8("中文繁體"));
    // A code that is not a language has no name. The zh_HK locale is served by "zh" instead, as
    // the first-launch test shows.
    EXPECT_TRUE(AppSettings::getLangrageName("hk").isNull());
}

TEST_F(AppSettingsTest, LanguageFilesAreTheTxtFilesOfLan) {
    writeLanguage("en", {});
    writeLanguage("de", {});
    writeFile(QDir(resources()).filePath("Lan/notes.md"));
    // A folder named like a language file: the listing has to look at the kind of entry as well as
    // at the extension.
    QDir().mkpath(QDir(resources()).filePath("Lan/folder.txt"));
    QStringList codes;
    for (const QString& path : AppSettings::getAppLangInfos())
        codes.append(QFileInfo(path).completeBaseName());
    // The order counts too: "de" comes first although "en" was written first.
    EXPECT_EQ(codes, (QStringList{"de", "en"}));
}

TEST_F(AppSettingsTest, FirstLaunchChoosesTheSystemLanguage) {
    writeLanguage("en", {{"ok", "OK"}});
    writeLanguage("zh", {{"ok", QString::fromUtf8("好")}});
    writeLanguage("ja", {{"ok", QString::fromUtf8("はい")}});
    struct Case {
        const char* system;
        const char* code;
    };
    // The region matters only for Chinese here: zh_TW becomes "tw" but zh_HK becomes "zh", while
    // de_AT is simply "de". ru_RU has no match and falls back to "en". No table was written for
    // "tw" or "de", so the choice does not depend on which files exist.
    const Case cases[] = {
        {"zh_HK", "zh"}, {"ja_JP", "ja"}, {"zh_TW", "tw"}, {"ru_RU", "en"}, {"de_AT", "de"}};
    for (const auto& c : cases) {
        store().removeObjectForKey("finstLunch ");
        store().removeObjectForKey("userdefaultAppLanguage");
        // The stored keys and the state held in the process must both go, or a case could still
        // see the language of the one before.
        AppSettings::resetProcessState();
        const QString system = c.system;
        // The string is captured by value because the source stays installed after `system` goes
        // out of scope at the end of the pass.
        AppSettings::setSystemLanguageSource([system] { return system; });
        EXPECT_EQ(AppSettings::AppLanguage(), c.code) << c.system;
        EXPECT_EQ(store().stringForKey("userdefaultAppLanguage"), c.code) << c.system;
        // Asking for the language is what ends the first launch.
        EXPECT_FALSE(AppSettings::isFirstLaunch());
    }
    // later launches keep the stored code whatever the system says
    AppSettings::setSystemLanguageSource([] { return QStringLiteral("ja_JP"); });
    store().setString("userdefaultAppLanguage", "zh");
    EXPECT_EQ(AppSettings::AppLanguage(), "zh");
    EXPECT_EQ(AppSettings::GetAppLang("ok"), QString::fromUtf8("好"));
}

TEST_F(AppSettingsTest, AStoredJpMeansJapanese) {
    writeLanguage("ja", {{"ok", QString::fromUtf8("はい")}});
    store().setBool("finstLunch ", false);
    store().setString("userdefaultAppLanguage", "jp");
    EXPECT_EQ(AppSettings::AppLanguage(), "ja");
    EXPECT_EQ(AppSettings::GetAppLang("ok"), QString::fromUtf8("はい"));
    // Reading the language also replaces the stored "jp" by "ja".
    EXPECT_EQ(store().stringForKey("userdefaultAppLanguage"), "ja");
}

// Adds a way to place the type files in ApplicationDirectory(), where AppType() looks for them,
// and otherwise uses the store and folders of AppSettingsTest.
class ProductTypeTest : public AppSettingsTest {
  protected:
    void writeTypeFile(const char* name, const QByteArray& text) {
        writeFile(QDir(AppSettings::ApplicationDirectory()).filePath(name), text);
    }
};

TEST_F(ProductTypeTest, TypeFilesAreReadDefensively) {
    struct Case {
        // A null array in either field means that the file is not written at all, which is a
        // different case from a file holding only blanks.
        QByteArray track;
        QByteArray type;
        const char* expected;
        const char* gaid;
    };
    // The track file wins when its status is 200, as a number or as text, and it holds a usable
    // apptype. Otherwise the trimmed content of the type file counts, and after that the default
    // "saas". With status 404 the whole track file is ignored, so its gaid is dropped along with
    // its type and "retail" is the answer. Broken JSON, data that is not a map, a type with blanks
    // and symbols, a blank file and one of 100000 characters all end at the default.
    const Case cases[] = {
        {{}, {}, "saas", ""},
        {{}, "  retail \n", "retail", ""},
        {R"({"status":200,"data":{"apptype":"trial","gaid":"g-1"}})", "retail", "trial", "g-1"},
        {R"({"status":"200","data":{"apptype":"trial"}})", {}, "trial", ""},
        {R"({"status":404,"data":{"apptype":"trial","gaid":"g"}})", "retail", "retail", ""},
        {"{ broken", {}, "saas", ""},
        {R"({"status":200,"data":"not a map"})", {}, "saas", ""},
        {R"({"status":200,"data":{"apptype":"a b; rm -rf /"}})", {}, "saas", ""},
        {{}, "   ", "saas", ""},
        {{}, QByteArray(100000, 'x'), "saas", ""},
    };
    for (const auto& c : cases) {
        // Without the reset the second case would still answer the first one's "saas". The folder
        // is removed as well, because a case with a null field must not find the file of the case
        // before.
        AppSettings::resetProcessState();
        QDir(AppSettings::ApplicationDirectory()).removeRecursively();
        if (!c.track.isNull()) writeTypeFile(".APP_TRACK", c.track);
        if (!c.type.isNull()) writeTypeFile(".APP_Type", c.type);
        EXPECT_EQ(AppSettings::AppType(), c.expected)
            << c.track.toStdString() << " / " << c.type.left(20).toStdString();
        EXPECT_EQ(AppSettings::getCommAppInfo().gaid, c.gaid);
    }
    // computed once per process
    writeTypeFile(".APP_Type", "changed");
    // This is the answer kept from the last case; the new file goes unread as long as the state is
    // not reset.
    EXPECT_EQ(AppSettings::AppType(), "saas");
}

TEST_F(ProductTypeTest, ProductInformationForTheFramework) {
    const CommAppInfo info = AppSettings::getCommAppInfo();
    EXPECT_EQ(info.ID, AppSettings::AppID());
    EXPECT_EQ(info.identify, "Morvella Video Editor");
    EXPECT_EQ(info.imageName, "aboutUsLogo");
    EXPECT_TRUE(info.version.startsWith('v'));
    EXPECT_TRUE(info.version.endsWith(" (Build 26/10/2020)"));
    // No type file was written in this test, so the type is the default.
    EXPECT_EQ(info.appType, "saas");
}

// A media library in memory. The test fills `recorded` and `covers` beforehand, and `inserted`
// collects what AppSettings asks it to store, in order. Inserting does not touch `recorded`, so a
// path that was just inserted is still reported as unknown.
class FakeLibrary : public AppMediaLibrary {
  public:
    bool isSourceExistWithPath(const QString& path) override { return recorded.contains(path); }
    void insertResource(const QString& path, FileType type) override { inserted.append({path, type}); }
    // A path without a cover gives a null string, the case in which the thumbnail has to be a null
    // image.
    QString imageCoverPath(const QString& path) override { return covers.value(path); }

    QStringList recorded;
    QList<std::pair<QString, FileType>> inserted;
    QHash<QString, QString> covers;
};

TEST_F(AppSettingsTest, DroppedFilesAreRecordedByKind) {
    auto library = std::make_shared<FakeLibrary>();
    library->recorded = {"/m/known.mp4"};
    // The test keeps its own shared pointer so that it can read `inserted` after the imports.
    AppSettings::setMediaLibrary(library);
    int posts = 0;
    auto& center = core::NotificationCenter::defaultCenter();
    // The observer captures `posts` by reference, so it has to be removed before the test returns;
    // otherwise a later post would write to a variable that is gone.
    const auto token =
        center.addObserver(AppSettings::kNotificationReloadResource, [&](const core::Notification& n) {
            EXPECT_FALSE(n.object.isValid());
            ++posts;
        });
    // The upper-case extension is deliberate: the kind is found without regard to case.
    AppSettings::importFileWithSourcePath("/m/clip.MOV");
    AppSettings::importFileWithSourcePath("/m/song.flac");
    AppSettings::importFileWithSourcePath("/m/pic.heic");
    EXPECT_EQ(posts, 3);
    AppSettings::importFileWithSourcePath("/m/notes.txt");  // nothing recorded, still posted
    EXPECT_EQ(posts, 4);
    // A path the library already knows, and a file inside the source animation folder, are skipped
    // altogether: no insert and no notification, so the count stays at 4.
    AppSettings::importFileWithSourcePath("/m/known.mp4");
    AppSettings::importFileWithSourcePath(AppSettings::pathForSourceAnimation() + "/clip.mp4");
    EXPECT_EQ(posts, 4);
    center.removeObserver(token);
    const QList<std::pair<QString, AppMediaLibrary::FileType>> expected{
        {"/m/clip.MOV", AppMediaLibrary::kVideo},
        {"/m/song.flac", AppMediaLibrary::kAudio},
        {"/m/pic.heic", AppMediaLibrary::kPicture}};
    EXPECT_EQ(library->inserted, expected);
}

TEST_F(AppSettingsTest, CoversAndThumbnailPaths) {
    auto library = std::make_shared<FakeLibrary>();
    QImage cover(8, 6, QImage::Format_RGB32);
    cover.fill(Qt::red);
    const QString coverPath = home("c.png");
    // QImage::save does not create missing folders, so the folder has to exist first.
    QDir().mkpath(home());
    ASSERT_TRUE(cover.save(coverPath));
    library->covers.insert("/m/pic.jpg", coverPath);
    AppSettings::setMediaLibrary(library);
    EXPECT_EQ(AppSettings::thumbImageWithImagePath("/m/pic.jpg").size(), QSize(8, 6));
    EXPECT_TRUE(AppSettings::thumbImageWithImagePath("/m/other.jpg").isNull());
    // The time is cut, not rounded: 12.8 gives "12". The folder is named by the MD5 of the full
    // source path, which keeps files of the same name in different folders apart.
    EXPECT_EQ(AppSettings::getThumbWithFilePath("/m/a.mp4", 12.8),
              AppSettings::pathForThumbDir() + "/" + kit::StringExtension::md5("/m/a.mp4") + "/12-3.jpg");
}

TEST_F(AppSettingsTest, FolderListingSkipsHiddenEntriesAndFolders) {
    writeFile(home("in/b.mp4"));
    writeFile(home("in/a.png"));
    writeFile(home("in/.hidden"));
    QDir().mkpath(home("in/sub"));
    writeFile(home("in/sub/deep.mp4"));
    // A pipe named like a movie: listing it would hand the import a file whose reading never ends.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home("in/pipe.mp4")).constData(), 0600), 0);
    // Full paths sorted by name: a.png comes first although b.mp4 was written first, and deep.mp4
    // is absent because subfolders are not entered.
    EXPECT_EQ(AppSettings::getAllFilesAtFolderPath(home("in")),
              (QStringList{home("in/a.png"), home("in/b.mp4")}));
}

TEST_F(AppSettingsTest, SuccessSoundIsSilentWithoutSoundOrDevice) {
    // Nothing is asserted about playAudio(); both calls only have to return without a crash.
    // SoundPlayer::play does report failure, as false, for a missing file as well as for an empty
    // path.
    AppSettings::playAudio();  // no sound in the resource folder
    writeFile(QDir(resources()).filePath("sounds/success.wav"), "not really a wav");
    AppSettings::playAudio();  // a broken file, and most likely no audio output here
    EXPECT_FALSE(kit::SoundPlayer::play(QDir(resources()).filePath("sounds/missing.wav")));
    EXPECT_FALSE(kit::SoundPlayer::play(QString()));
}

TEST_F(AppSettingsTest, DragOutFlagIsProcessWide) {
    AppSettings::setSourceIsDraggingOut(true);
    EXPECT_TRUE(AppSettings::isSourceDraggingOut());
    // The flag belongs to the process and not to an object, so it is put back to false; left on,
    // it would still be set for whatever runs next in this process.
    AppSettings::setSourceIsDraggingOut(false);
    EXPECT_FALSE(AppSettings::isSourceDraggingOut());
}

}  // namespace
