// The project manager: default rows, the auto-save clock, saving, the recent list, new projects, and the
// opens of good projects (engine in step, saved mutes applied before the one rebuild).
#include "tests/app_project/ProjectTestSupport.h"

#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackType.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "platform/core/KeyedArchiver.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

using namespace projecttest;
using apptest::NotificationRecorder;

// Drives the shared project manager through its public calls and checks the outcome in four
// places: the manager's own state, files under the fixture's root, the stored user defaults and
// the engine's builder. Manager and engine are singletons, so a test that reads a saved project
// back resets them between saving and opening, and what it then finds has to come from the file.
// The clock is moved by hand: advance(60) counts as one tick. Flags, marker and ratio are usually
// set to values that differ from the expected result, so that a call which does nothing is
// noticed.
class TrackManagerTest : public apptest::AppFixture {
  protected:
    ZQTrackManager& manager() { return ZQTrackManager::trackManager(); }
    QString path(const QString& name) const { return QDir(root()).filePath(name); }
    QString tempFile() const { return ZQTrackManager::autoSaveFilePath(); }
    QString marker() const {
        // The fallback text tells a key that was never stored from one stored as an empty string.
        // Saving a titled project leaves the empty string, and the tests compare with QString()
        // for that.
        return ZQUserDefaultKit::getFromUserDefaults_NSStringWithDefaultValue(AppSettings::kKeyDefoultSaveFilePath,
                                                                              QStringLiteral("<unset>"));
    }
    QStringList storedRecentList() const {
        QStringList paths;
        // Reads the defaults directly, because filePathList() filters out entries and would hide
        // what is really stored. An entry that is not text is still counted, so the number 42
        // comes back as "42".
        for (const QVariant& v :
             ZQUserDefaultKit::getFromUserDefaults_ArrayWithDefaultValue(AppSettings::kKeyFileLists, QVariantList())
                 .toList())
            paths.append(v.toString());
        return paths;
    }
    // A saved project of every kind at `file`, ratio 2; the manager and the engine reset afterwards.
    void saveEveryKindProject(const QString& file) {
        // Ratio 2 is not the 0 that a file without a ratio opens with, so a ratio lost on the way
        // shows up.
        ZQAVBuilder::sharedInstance().setPreViewRatio(2);
        installProject(everyKindProject());
        drain();
        // A fatal gtest assertion returns from the function it stands in, which is why this helper
        // is void. It leaves the helper only, not the calling test.
        ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(file).isNull());
        apptest::resetAppSingletons();
        drain();
    }
};

// The order matters: the tests compare the recorded names with this whole list, so a swapped,
// missing or repeated post fails.
const QStringList kProjectPosts{AppNotification::NotificationUpdatePreviewRatio,
                                AppNotification::OpenFileRelaodTrackView};

// ---- Default rows and the clock ----

TEST_F(TrackManagerTest, AFreshManagerHasNoTracksAndAsksBeforeQuitting) {
    EXPECT_TRUE(manager().tracklists().isEmpty());
    // False until reloadData() has run, which turns both this flag and the clock on.
    EXPECT_FALSE(manager().canQuit());
    EXPECT_FALSE(manager().projectChange());
    EXPECT_EQ(manager().timeScale(), 0.0);
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    EXPECT_FALSE(manager().isTimerRunning());
}

TEST_F(TrackManagerTest, ReloadDataAppendsTheFourDefaultRowsWithAudioLast) {
    manager().reloadData();
    // Each text starts with the track type and the row index. "4/2/sound: " is a row of type 4 at
    // index 2 without items, and the audio row, type 3, follows at index 3.
    EXPECT_EQ(describe(manager().tracklists()),
              (QStringList{"1/0/sound: ", "2/1/sound: ", "4/2/sound: ", "3/3/sound: "}));
    EXPECT_TRUE(manager().canQuit());
    EXPECT_TRUE(manager().isTimerRunning());

    // Kept: a second call appends four more rows (callers that replace a project empty the list first).
    manager().reloadData();
    ASSERT_EQ(manager().tracklists().size(), 8);
    // The new rows count from 0 again, so the fifth row repeats index 0 until reloadIndex()
    // numbers all rows by position.
    EXPECT_EQ(manager().tracklists()[4]->indexItem(), 0);
    ZQTrackManager::reloadIndex();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(manager().tracklists()[i]->indexItem(), i);
    // One clock, not two: a tick counts once.
    AppSettings::saveTime(QStringLiteral("10"));
    // With a limit of 10 a single tick does not reach a save, so the counter keeps its value. A
    // second clock left running by the second reloadData() would make it 2.
    advance(60);
    EXPECT_EQ(manager().timeLock(), 1);
}

// One stored save interval, as the raw text kept in the settings, with the number of ticks it has
// to give.
struct TickCase {
    const char* setting;
    // The same count holds for the second save too, since the counter returns to 0 after each one.
    int ticksToFirstSave;
};

TEST_F(TrackManagerTest, TheClockAutoSavesAnUntitledProjectEverySaveTimeTicks) {
    // The text is read up to the end of its leading number, so "3 minutes" waits 3 ticks. Text
    // without a number, zero and negative values all save on every tick.
    for (const TickCase& c : {TickCase{"5", 5}, TickCase{"1", 1}, TickCase{"0", 1}, TickCase{"abc", 1},
                              TickCase{"-3", 1}, TickCase{"3 minutes", 3}}) {
        SCOPED_TRACE(c.setting);
        // Each case needs a new manager, since rows and ticks of the case before would otherwise
        // carry over. The interval is stored before reloadData() starts the clock.
        apptest::resetAppSingletons();
        QFile::remove(tempFile());
        AppSettings::clearDefoultSave();
        AppSettings::saveTime(QString::fromLatin1(c.setting));
        manager().reloadData();
        for (int round = 0; round < 2; ++round) {
            // For "5" this loop runs ticks 1 to 4, none of which may write, and the advance after
            // it is the fifth. For a count of 1 the loop is skipped and the first tick has to
            // save.
            for (int tick = 1; tick < c.ticksToFirstSave; ++tick) {
                advance(60);
                EXPECT_FALSE(QFile::exists(tempFile())) << "saved early, tick " << tick;
            }
            advance(60);
            ASSERT_TRUE(QFile::exists(tempFile())) << "round " << round;
            // An untitled auto-save records its path in the marker, while a save into a titled
            // file empties it.
            EXPECT_EQ(marker(), tempFile());
            EXPECT_EQ(manager().timeLock(), 0);
            EXPECT_TRUE(manager().currentFileName().isEmpty());
            // Without the removal the file of round 0 would satisfy the check of round 1, even if
            // nothing was written again.
            QFile::remove(tempFile());
        }
    }
}

TEST_F(TrackManagerTest, ATitledProjectAutoSavesIntoItsOwnFileOnly) {
    AppSettings::saveTime(QStringLiteral("1"));
    manager().reloadData();
    const QString own = path("own.ve");
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(own).isNull());
    // The explicit save has just created the file. Once it is deleted, only the tick can bring it
    // back.
    QFile::remove(own);
    manager().setProjectChange(true);
    // Set after the explicit save, which would have emptied it. The empty marker below is
    // therefore the work of the auto-save.
    AppSettings::setDefoultSavework(QStringLiteral("/somewhere/else.ve"));
    advance(60);
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_FALSE(manager().projectChange());
    EXPECT_EQ(marker(), QString());
    EXPECT_FALSE(QFile::exists(tempFile()));
}

TEST_F(TrackManagerTest, NotSaveWritesNothingAndStillSucceeds) {
    manager().reloadData();
    manager().setNotSave(true);
    AppSettings::setDefoultSavework(QStringLiteral("kept"));
    // A null result means success, so a caller can't tell from it that the write was skipped.
    EXPECT_TRUE(manager().autoSaveFile().isNull());
    EXPECT_FALSE(QFile::exists(tempFile()));
    EXPECT_EQ(marker(), QStringLiteral("kept"));

    // An explicit save still writes; a titled auto-save then does not.
    const QString own = path("own.ve");
    // Besides writing, this gives the manager a file name, so the next autoSaveFile() has a titled
    // project to deal with.
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(own).isNull());
    QFile::remove(own);
    manager().setProjectChange(true);
    EXPECT_TRUE(manager().autoSaveFile().isNull());
    EXPECT_FALSE(QFile::exists(own));
    // Nothing was written, so the change flag has to stay set.
    EXPECT_TRUE(manager().projectChange());
}

// ---- Saving and the recent list ----

TEST_F(TrackManagerTest, SavingMakesTheProjectTitledAndListsItOnce) {
    manager().reloadData();
    manager().setProjectChange(true);
    AppSettings::setDefoultSavework(tempFile());
    const QString first = path("first.ve"), second = path("second.ve");
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(first).isNull());
    EXPECT_EQ(manager().currentFileName(), first);
    EXPECT_FALSE(manager().projectChange());
    EXPECT_EQ(marker(), QString());
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(second).isNull());
    // Saving to a listed path neither adds it again nor moves it: after first, second, first the
    // list is still first, second.
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(first).isNull());
    EXPECT_EQ(manager().filePathList(), (QStringList{first, second}));
    EXPECT_EQ(storedRecentList(), (QStringList{first, second}));

    manager().clearFilePath();
    EXPECT_TRUE(manager().filePathList().isEmpty());
    EXPECT_TRUE(storedRecentList().isEmpty());
}

TEST_F(TrackManagerTest, ARecentProjectThatIsGoneIsSkippedButStaysStoredUntilTheListIsStored) {
    const QString kept = path("kept.ve"), gone = path("gone.ve");
    writeFile(kept, "x");
    // Covers four kinds of entry: a missing file, an existing one, its duplicate and a value that
    // is no path. Only one "kept" may come through.
    ZQUserDefaultKit::saveToUserDefaultsForKeyArrayValue(AppSettings::kKeyFileLists,
                                                         QVariantList{gone, kept, kept, 42});
    EXPECT_EQ(manager().filePathList(), QStringList{kept});
    // Reading the list filters the result only; all four stored entries remain until
    // saveFileNameLists() writes the filtered list back.
    EXPECT_EQ(storedRecentList().size(), 4);
    manager().saveFileNameLists();
    EXPECT_EQ(storedRecentList(), QStringList{kept});
}

// ---- Round trip ----

const char* kPlistScript = R"PY(
import plistlib, sys
d = plistlib.loads(open(sys.argv[1], 'rb').read())
objs = d['$objects']
print(d['$archiver'])
print(','.join(sorted(d['$top'].keys())))
print(' '.join(sorted({o['$classname'] for o in objs if isinstance(o, dict) and '$classname' in o})))
)PY";

TEST_F(TrackManagerTest, AProjectOfEveryKindComesBackAsItWasSaved) {
    const QString file = path("every.ve");
    // The helper builds its own project with a second call, so this comparison relies on
    // everyKindProject() giving the same description every time.
    const QStringList saved = describe(everyKindProject());
    saveEveryKindProject(file);
    const QByteArray bytes = readFile(file);
    ASSERT_FALSE(bytes.isEmpty());

    // An outside reader sees the platform's keyed-archive form.
    QProcess python;
    python.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                 {QStringLiteral("-c"), QString::fromUtf8(kPlistScript), file});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The script prints the archiver, the top-level keys and the class names, one line each.
    // Stopping here when it failed keeps the indexes below within the list.
    ASSERT_GE(lines.size(), 3) << python.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("NSKeyedArchiver"));
    EXPECT_EQ(lines[1], QStringLiteral("root"));
    for (const char* name : {"ZQTrackModel", "ZQAVVideoItem", "ZQAVPhotoItem", "ZQAVVideoStackItem",
                             "ZQAVPhotoLayerItem", "ZQAVTextLayerItem", "ZQAVRichTextItem", "ZQAVAudioItem",
                             "ZQAVFilterItem", "ZQAVOverLayerItem", "NSDictionary", "NSArray"})
        EXPECT_TRUE(lines[2].split(QLatin1Char(' ')).contains(QString::fromLatin1(name))) << name;

    RebuildCounter rebuilds;
    ASSERT_TRUE(manager().openFile(file).isNull());
    // Read before drain(), so that rebuilds made inside the call can be told from the one that
    // runs afterwards.
    const int duringOpen = rebuilds.count;
    drain();
    EXPECT_EQ(describe(manager().tracklists()), saved);
    EXPECT_EQ(ZQAVBuilder::sharedInstance().preViewRatio(), 2);
    EXPECT_EQ(engineMismatch(manager().tracklists()), QString());
    EXPECT_TRUE(engineTrackMuted(1)) << "main track";
    const auto audioTrack = manager().tracklists()[3];
    // The engine knows the track by the id its items carry, so this needs at least one item on the
    // audio row.
    EXPECT_TRUE(engineTrackMuted(audioTrack->trackItems().first()->trackID())) << "audio track";
    // The ratio's own rebuild inside the open, then one for the whole project.
    EXPECT_LE(duringOpen, 1);
    EXPECT_EQ(rebuilds.count - duringOpen, 1);

    // Saved again, the file is the same byte for byte.
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(path("again.ve")).isNull());
    // Holds only while the archive depends on nothing but the project's content. A time, a random
    // id or an unordered container in the encoding would break it.
    EXPECT_EQ(readFile(path("again.ve")), bytes);

    // A new project afterwards leaves no engine track muted.
    manager().openNewProjectWithRatioType(0);
    drain();
    for (const auto& track : ZQAVBuilder::sharedInstance().store().allTracks())
        EXPECT_FALSE(track->isMuted()) << track->trackID();
}

TEST_F(TrackManagerTest, OpeningPostsTheRatioThenTheReloadAndLeavesTheProjectClean) {
    const QString file = path("p.ve");
    saveEveryKindProject(file);
    manager().reloadData();
    // These values separate what an open keeps from what it resets. Time scale 2.5 and the quit
    // flag must survive, while the change flag must be cleared and the marker emptied.
    manager().setTimeScale(2.5);
    manager().setProjectChange(true);
    manager().setCanQuit(true);
    AppSettings::setDefoultSavework(tempFile());
    const QStringList recent = manager().filePathList();

    NotificationRecorder posts(kProjectPosts);
    ASSERT_TRUE(manager().openFile(file).isNull());
    EXPECT_EQ(posts.names(), kProjectPosts);
    EXPECT_EQ(manager().currentFileName(), file);
    EXPECT_FALSE(manager().projectChange());
    EXPECT_EQ(marker(), QString());
    EXPECT_EQ(manager().timeScale(), 2.5);
    EXPECT_TRUE(manager().canQuit());
    EXPECT_TRUE(manager().isTimerRunning());
    EXPECT_EQ(manager().filePathList(), recent) << "opening does not list the file; saving does";
}

TEST_F(TrackManagerTest, ARecoveryOpenStaysUntitledAndKeepsTheMarker) {
    saveEveryKindProject(tempFile());
    // Has to follow the save in the helper, because saving to a path empties the marker.
    AppSettings::setDefoultSavework(tempFile());
    manager().reloadData();
    ASSERT_TRUE(manager().openRecoveryWrok(tempFile()).isNull());
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    // reloadData() had set this to true, so the recovery open itself turned it off; an ordinary
    // openFile() leaves it alone.
    EXPECT_FALSE(manager().canQuit());
    EXPECT_EQ(marker(), tempFile());
    // The seven saved tracks replace the four default rows and are not added to them.
    EXPECT_EQ(manager().tracklists().size(), 7);
}

// A track written without some of its keys, as older or foreign writers may leave it.
class PartialTrack : public core::Codable {
  public:
    // Archived under the track model's class name, so the reader decodes it as a ZQTrackModel
    // although another class wrote it.
    QString archivedClassName() const override { return ZQTrackModel::kClassName; }
    void encode(core::KeyedArchiver& coder) const override { coder.encodeInteger(3, ZQTrackModel::kTrackTypeKey); }
};

TEST_F(TrackManagerTest, ABareTrackArrayKeepsTheRatioAndMissingKeysReadAsDefaults) {
    // Any ratio but 0 will do: the array must leave it at 3, and the dictionary further down must
    // bring it to 0.
    ZQAVBuilder::sharedInstance().setPreViewRatio(3);
    const auto bare = core::KeyedArchiver::archivedDataWithRootObject(
        QVariantList{core::variantFromObject(std::make_shared<PartialTrack>())});
    ASSERT_TRUE(bare.ok());
    writeBytes(path("bare.ve"), bare.data);
    NotificationRecorder posts(kProjectPosts);
    ASSERT_TRUE(manager().openFile(path("bare.ve")).isNull());
    // An array has no place for a ratio, so no ratio post is sent.
    EXPECT_EQ(posts.names(), QStringList{AppNotification::OpenFileRelaodTrackView});
    EXPECT_EQ(ZQAVBuilder::sharedInstance().preViewRatio(), 3);
    // Only the type 3 comes from the file. Index 0, sound on and the empty item list are the
    // defaults for absent keys.
    EXPECT_EQ(describe(manager().tracklists()), QStringList{"3/0/sound: "});

    // A dictionary without either key: ratio 0, no tracks.
    const auto empty = core::KeyedArchiver::archivedDataWithRootObject(QVariantMap{{"other", 1}});
    writeBytes(path("empty.ve"), empty.data);
    posts.clear();
    ASSERT_TRUE(manager().openFile(path("empty.ve")).isNull());
    EXPECT_EQ(posts.names(), kProjectPosts);
    EXPECT_EQ(ZQAVBuilder::sharedInstance().preViewRatio(), 0);
    // The track of the previous open is gone, and no default rows take its place.
    EXPECT_TRUE(manager().tracklists().isEmpty());
}

// ---- New project ----

TEST_F(TrackManagerTest, ANewProjectIsUntitledWithDefaultRowsAndKeepsTheFlagsTheTimelineOwns) {
    const QString file = path("p.ve");
    manager().reloadData();
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(file).isNull());
    manager().setProjectChange(true);
    manager().setTimeScale(1.5);
    AppSettings::setDefoultSavework(QStringLiteral("kept"));
    AppSettings::saveTime(QStringLiteral("2"));
    // One tick of a limit of 2 leaves the counter at 1 without saving, so the 0 checked later
    // shows that a new project restarts it.
    advance(60);
    ASSERT_EQ(manager().timeLock(), 1);

    NotificationRecorder posts(kProjectPosts);
    manager().openNewProjectWithRatioType(1);
    EXPECT_EQ(posts.names(), kProjectPosts);
    EXPECT_EQ(ZQAVBuilder::sharedInstance().preViewRatio(), 1);
    EXPECT_TRUE(manager().currentFileName().isEmpty());
    EXPECT_EQ(manager().tracklists().size(), 4);
    EXPECT_TRUE(manager().projectChange());
    EXPECT_EQ(manager().timeScale(), 1.5);
    EXPECT_EQ(manager().timeLock(), 0);
    // Unlike openFile(), a new project leaves the marker as it was.
    EXPECT_EQ(marker(), QStringLiteral("kept"));
    EXPECT_EQ(manager().filePathList(), QStringList{file});
    EXPECT_EQ(shell().titles, QStringList{AppSettings::GetAppLang(QStringLiteral("untitled"))});
    EXPECT_FALSE(shell().titles.first().isEmpty());
}

// ---- Media in a project ----

TEST_F(TrackManagerTest, MissingOrRemoteMediaOpenWithoutDurationAndSaveUnchanged) {
    // Works on a copy in the test's own folder, because the file is deleted later and the shared
    // fixture must stay.
    const QString media = path("media/clip.mp4");
    QDir().mkpath(QFileInfo(media).path());
    ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), media));
    auto local = ZQAVVideoItem::create(QUrl::fromLocalFile(media), sec(0));
    auto remote = ZQAVVideoItem::create(QUrl(QStringLiteral("https://example.invalid/clip.mp4")), sec(0));
    EXPECT_EQ(remote->asset(), nullptr) << "a remote address is never opened";
    auto track = ZQTrackModel::create(ZQTrackTypeVideo, 0);
    track->setTrackItems({local, remote});
    installProject({track});
    drain();
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(path("m.ve")).isNull());
    const QByteArray saved = readFile(path("m.ve"));

    apptest::resetAppSingletons();
    // Deleted after the save and before the open, so the project was stored with a readable clip
    // and is opened without it.
    ASSERT_TRUE(QFile::remove(media));
    ASSERT_TRUE(manager().openFile(path("m.ve")).isNull());
    drain();
    const auto items = manager().tracklists().first()->trackItems();
    ASSERT_EQ(items.size(), 2);
    for (const auto& item : items) EXPECT_EQ(item->duration(), media::Time::zero());
    EXPECT_EQ(items[1]->asset(), nullptr) << "a remote address is never opened";
    EXPECT_EQ(items[0]->assetUrl(), QUrl::fromLocalFile(media));
    EXPECT_EQ(items[1]->assetUrl(), QUrl(QStringLiteral("https://example.invalid/clip.mp4")));
    EXPECT_EQ(engineMismatch(manager().tracklists()), QString());
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(path("m2.ve")).isNull());
    // Equal bytes show that opening without the media changes nothing stored: a later save keeps
    // the address and the other values of the lost clip.
    EXPECT_EQ(readFile(path("m2.ve")), saved);
}

}  // namespace
