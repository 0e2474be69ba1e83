// Projects that cannot be read, and saves that cannot be written: the open project, the engine, the
// settings and the files on disk stay exactly as they were, and the caller gets the error.
#include "tests/app_project/ProjectTestSupport.h"

#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackType.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrack.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "platform/core/KeyedArchiver.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

using namespace projecttest;

// Hand-made keyed archives that break the archive's own rules.
const char* kCraftScript = R"PY(
import plistlib, sys
from plistlib import UID
out = sys.argv[1]
def archive(objs):
    return plistlib.dumps({'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': UID(1)},
                           '$objects': objs}, fmt=plistlib.FMT_BINARY)
def save(name, data):
    open(out + '/' + name, 'wb').write(data)
arr = {'$classname': 'NSArray', '$classes': ['NSArray', 'NSObject']}
save('cycle.ve', archive(['$null', {'NS.objects': [UID(1)], '$class': UID(2)}, arr]))
save('out_of_range.ve', archive(['$null', {'NS.objects': [UID(40)], '$class': UID(2)}, arr]))
n = 4000
deep = ['$null'] + [{'NS.objects': [UID(i + 2)] if i < n - 1 else [], '$class': UID(n + 1)} for i in range(n)]
save('too_deep.ve', archive(deep + [arr]))
save('foreign_class.ve', archive(['$null', {'$class': UID(2)},
                                  {'$classname': 'NSTask', '$classes': ['NSTask', 'NSObject']}]))
save('no_keyed_archive.ve', plistlib.dumps({'archiveRatio': 1, 'archiveList': []}, fmt=plistlib.FMT_BINARY))
)PY";

// A track whose items are not items.
class TrackOfText : public core::Codable {
  public:
    // Borrowing the track model's class name makes the reader take this object for a track and go
    // on to its items.
    QString archivedClassName() const override { return ZQTrackModel::kClassName; }
    void encode(core::KeyedArchiver& coder) const override {
        coder.encodeInteger(1, ZQTrackModel::kTrackTypeKey);
        // The list itself is well formed; only its element has the wrong type, text where an item
        // belongs.
        coder.encodeObject(QVariantList{QStringLiteral("not an item")}, ZQTrackModel::kTrackItemsKey);
    }
};

// The cases share one pattern: writeBadFiles makes the inputs, openSomeProject sets up a project
// worth losing, and a State taken before the failing call is compared with one taken after it.
class BadProjectFileTest : public apptest::AppFixture {
  protected:
    ZQTrackManager& manager() { return ZQTrackManager::trackManager(); }
    QString path(const QString& name) const { return QDir(root()).filePath(name); }
    // Reads the stored string directly, because AppSettings::defoultSaveWork answers nothing when
    // the named file does not exist. The default tells a marker that was never written from an
    // empty one.
    QString marker() const {
        return ZQUserDefaultKit::getFromUserDefaults_NSStringWithDefaultValue(AppSettings::kKeyDefoultSaveFilePath,
                                                                              QStringLiteral("<unset>"));
    }

    // The bad files, by name, written into the test's folder.
    QMap<QString, QString> writeBadFiles() {
        QMap<QString, QString> files;
        const auto add = [&](const QString& name, const QByteArray& bytes) {
            writeBytes(path(name), bytes);
            files.insert(name, path(name));
        };
        add("zero_bytes.ve", {});
        add("text.ve", "This is a text file named like a project.\n");
        const auto good = ZQProjectFile::encode(0, everyKindProject());
        EXPECT_TRUE(good.ok());
        // The first half keeps the beginning of a real project, so this file is expected to count
        // as damaged, while the plain text above is not a project at all.
        add("truncated.ve", good.data.left(good.data.size() / 2));
        // For archives that are valid as archives and wrong only in what they contain. The
        // archiving result is checked, so a failure to build the input is not mistaken for a
        // rejected file.
        const auto archive = [&](const QString& name, const QVariant& root) {
            const auto result = core::KeyedArchiver::archivedDataWithRootObject(root);
            EXPECT_TRUE(result.ok()) << name.toStdString();
            add(name, result.data);
        };
        archive("root_is_text.ve", QStringLiteral("hello"));
        archive("list_holds_text.ve", QVariantMap{{"archiveList", QVariantList{QStringLiteral("x")}}});
        // An engine track stands where a track model is expected: a class the archiver can write,
        // but the wrong one for this list.
        archive("engine_track_class.ve",
                QVariantMap{{"archiveList", QVariantList{core::variantFromObject(ZQAVTimelineTrack::create(0, 1))}}});
        archive("items_not_items.ve",
                QVariantMap{{"archiveList", QVariantList{core::variantFromObject(std::make_shared<TrackOfText>())}}});
        // One item object is placed in two tracks, so both item lists lead to the same object.
        // Loading that would leave two tracks sharing one item.
        auto shared = ZQAVVideoItem::create(fixtureUrl("clip_av.mp4"), sec(0));
        auto first = ZQTrackModel::create(ZQTrackTypeVideo, 0), second = ZQTrackModel::create(ZQTrackTypePictureInPicture, 1);
        first->setTrackItems({shared});
        second->setTrackItems({shared});
        add("item_twice.ve", ZQProjectFile::encode(0, {first, second}).data);

        // Python writes these because the archives break rules at the level of object references.
        // In cycle.ve object 1 lists itself; in out_of_range.ve it refers to index 40 of a table
        // of three objects; in too_deep.ve each of 4000 arrays holds the next one, and the last is
        // empty.
        QProcess python;
        // With -c the first argument after the script is sys.argv[1], so the script writes into
        // root(), the same folder that path() resolves names against.
        python.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                     {QStringLiteral("-c"), QString::fromUtf8(kCraftScript), root()});
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        for (const char* name : {"cycle.ve", "out_of_range.ve", "too_deep.ve", "foreign_class.ve",
                                 "no_keyed_archive.ve"})
            files.insert(QString::fromLatin1(name), path(QString::fromLatin1(name)));
        return files;
    }

    // A titled project with clips, unsaved changes, a marker and a recent list.
    void openSomeProject() {
        ZQAVBuilder::sharedInstance().setPreViewRatio(1);
        installProject(everyKindProject());
        drain();
        // Saving gives the project its file name. The change flag and the marker are set
        // afterwards, so nothing the save does to them can undo the state this helper promises.
        ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(path("current.ve")).isNull());
        manager().setProjectChange(true);
        AppSettings::setDefoultSavework(path("current.ve"));
    }

    struct State {
        QStringList tracks;
        // Compared as pointers: a reload that built equal tracks from scratch would pass the text
        // comparison in tracks but fail here.
        QList<std::shared_ptr<ZQTrackModel>> models;
        QString file, marker;
        bool changed = false, canQuit = false;
        QStringList recent;
        int64_t ratio = 0;
        // Items counted over all the engine's tracks, to notice a change in the engine that the
        // project's own models do not show.
        int storeItems = 0;
    };
    State state() {
        // The values are listed in the order State declares its members, so a new member must be
        // added at the same place in both. The count starts at 0 and is summed below.
        State s{describe(manager().tracklists()), manager().tracklists(), manager().currentFileName(), marker(),
                manager().projectChange(), manager().canQuit(), manager().filePathList(),
                ZQAVBuilder::sharedInstance().preViewRatio(), 0};
        for (const auto& track : ZQAVBuilder::sharedInstance().store().allTracks())
            s.storeItems += int(track->count());
        return s;
    }
    void expectSame(const State& a, const State& b, const std::string& what) {
        EXPECT_EQ(a.tracks, b.tracks) << what;
        EXPECT_EQ(a.models, b.models) << what;
        EXPECT_EQ(a.file, b.file) << what;
        EXPECT_EQ(a.marker, b.marker) << what;
        EXPECT_EQ(a.changed, b.changed) << what;
        EXPECT_EQ(a.canQuit, b.canQuit) << what;
        EXPECT_EQ(a.recent, b.recent) << what;
        EXPECT_EQ(a.ratio, b.ratio) << what;
        EXPECT_EQ(a.storeItems, b.storeItems) << what;
    }
};

TEST_F(BadProjectFileTest, AnUnreadableProjectChangesNothingAndAnswersTheError) {
    const auto files = writeBadFiles();
    openSomeProject();
    const State before = state();
    // With an empty engine the later comparisons of the item count would prove little.
    ASSERT_GT(before.storeItems, 0);
    // Both recorders are created after the project is open, so they see only what the failed opens
    // cause.
    apptest::NotificationRecorder posts({AppNotification::NotificationUpdatePreviewRatio,
                                         AppNotification::OpenFileRelaodTrackView});
    RebuildCounter rebuilds;
    QStringList all = files.keys();
    // Two inputs that are not files with bad content: a path where nothing exists and a folder
    // with a project's extension.
    all << QStringLiteral("missing.ve") << QStringLiteral("a_folder.ve");
    QDir().mkpath(path("a_folder.ve"));
    for (const QString& name : all) {
        const QString file = path(name);
        const QByteArray bytes = readFile(file);
        // Each name goes through the normal open and the recovery open, as both must refuse it
        // alike. With 13 written files and these two paths that makes 30 attempts on one open
        // project.
        for (bool recovery : {false, true}) {
            const std::string what = name.toStdString() + (recovery ? " (recovery)" : "");
            const core::Error error = recovery ? manager().openRecoveryWrok(file) : manager().openFile(file);
            // Lets queued work run first, so a change made late by a failed open is still seen by
            // the comparison.
            drain();
            EXPECT_FALSE(error.isNull()) << what;
            EXPECT_EQ(error.domain, ZQProjectFile::kErrorDomain) << what;
            EXPECT_FALSE(ZQProjectFile::userMessage(error).isEmpty()) << what;
            // Always measured against the state before the first attempt, so small changes cannot
            // build up unnoticed from file to file.
            expectSame(before, state(), what);
            EXPECT_EQ(readFile(file), bytes) << what;
        }
    }
    EXPECT_TRUE(posts.names().isEmpty());
    EXPECT_EQ(rebuilds.count, 0);
    // An empty answer means that the engine still matches the project's tracks.
    EXPECT_EQ(engineMismatch(manager().tracklists()), QString());
}

TEST_F(BadProjectFileTest, TheErrorsNameWhatIsWrong) {
    const auto files = writeBadFiles();
    // Reads the file directly, without the manager, so the code is the reader's own verdict.
    const auto code = [&](const QString& name) { return ZQProjectFile::read(path(name)).error.code; };
    using Code = ZQProjectFile::ErrorCode;
    EXPECT_EQ(code("missing.ve"), int(Code::Unreadable));
    EXPECT_EQ(code("zero_bytes.ve"), int(Code::NotAProject));
    EXPECT_EQ(code("text.ve"), int(Code::NotAProject));
    EXPECT_EQ(code("no_keyed_archive.ve"), int(Code::NotAProject));
    EXPECT_EQ(code("root_is_text.ve"), int(Code::NotAProject));
    // These go further than the group above: each is recognised as an archive or a project, then
    // fails on its structure or contents.
    for (const char* name : {"truncated.ve", "cycle.ve", "out_of_range.ve", "too_deep.ve", "foreign_class.ve",
                             "engine_track_class.ve", "list_holds_text.ve", "items_not_items.ve", "item_twice.ve"})
        EXPECT_EQ(code(QString::fromLatin1(name)), int(Code::Damaged)) << name;
}

TEST_F(BadProjectFileTest, AFailedRecoveryKeepsTheMarkerSoTheOfferRepeats) {
    // The file has to exist, since the marker reads as none for a missing file and the check below
    // would then fail for another reason.
    writeBytes(ZQTrackManager::autoSaveFilePath(), "damaged");
    AppSettings::setDefoultSavework(ZQTrackManager::autoSaveFilePath());
    manager().reloadData();
    EXPECT_FALSE(manager().openRecoveryWrok(ZQTrackManager::autoSaveFilePath()).isNull());
    EXPECT_EQ(AppSettings::defoultSaveWork(), ZQTrackManager::autoSaveFilePath());
    EXPECT_TRUE(manager().canQuit());
    // The four tracks are those of the fresh project from reloadData; the failed recovery neither
    // removes nor adds one.
    EXPECT_EQ(manager().tracklists().size(), 4);
}

TEST_F(BadProjectFileTest, ASaveBelowARegularFileChangesNothing) {
    openSomeProject();
    writeFile(path("plain.txt"), "x");
    const State before = state();
    // A regular file cannot act as a folder, so this path fails whatever permissions the user
    // running the tests has.
    const core::Error error = manager().saveCurrentVallueWithFilePath(path("plain.txt/project.ve"));
    EXPECT_EQ(error.code, int(ZQProjectFile::ErrorCode::WriteFailed));
    expectSame(before, state(), "save below a file");
    EXPECT_EQ(ZQProjectFile::userMessage(error), AppSettings::GetAppLang(QStringLiteral("project_save_failed")));
}

TEST_F(BadProjectFileTest, ACommitThatFailsLeavesTheOldFileByteForByte) {
    openSomeProject();
    const QString folder = path("projects");
    const QString file = folder + QStringLiteral("/mine.ve");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(file).isNull());
    const QByteArray old = readFile(file);
    ASSERT_FALSE(old.isEmpty());
    // Something to save that differs from the file.
    manager().tracklists().removeLast();
    manager().setProjectChange(true);
    // Not a real path, just a value that is easy to recognise. A save that touched the marker
    // before its commit succeeded would overwrite it.
    AppSettings::setDefoultSavework(QStringLiteral("kept"));
    const QStringList recent = manager().filePathList();

    auto writer = std::make_unique<FolderSwappingWriter>(folder);
    // The manager takes ownership of the writer, so this plain pointer is kept for the checks and
    // is valid only while the manager holds that writer.
    FolderSwappingWriter* swapping = writer.get();
    manager().setFileWriterForTesting(std::move(writer));
    const core::Error error = manager().autoSaveFile();
    EXPECT_EQ(error.code, int(ZQProjectFile::ErrorCode::WriteFailed));
    // Shows that the save got as far as its commit and failed there, and that it was not tried a
    // second time.
    EXPECT_EQ(swapping->commits, 1);
    // The folder has to be put back before the file can be read at its old path.
    swapping->restore();
    EXPECT_EQ(readFile(file), old);
    EXPECT_TRUE(manager().projectChange());
    EXPECT_EQ(manager().currentFileName(), file);
    EXPECT_EQ(marker(), QStringLiteral("kept"));
    EXPECT_EQ(manager().filePathList(), recent);
}

TEST_F(BadProjectFileTest, AFailedAutoSaveOfAnUntitledProjectAnswersTheError) {
    manager().reloadData();
    // The "File" folder is a file: nothing can be written there.
    const QString folder = AppSettings::pathForFile();
    // The folder must go first, because a file cannot be created at a path that a folder occupies.
    QDir(folder).removeRecursively();
    writeFile(folder, "in the way");
    // Sets the auto-save interval that the advance by 60 seconds below has to reach.
    AppSettings::saveTime(QStringLiteral("1"));
    const core::Error error = manager().autoSaveFile();
    EXPECT_EQ(error.code, int(ZQProjectFile::ErrorCode::WriteFailed));
    // The marker still names the auto-save file, which reads as none while it does not exist.
    EXPECT_EQ(AppSettings::defoultSaveWork(), QString());
    // Installed after the direct call, so only messages from the timed auto-save are counted.
    appkit::LogCatcher log;
    advance(60);
    // The timed save reports its failure in the log, since there is no caller to hand the error
    // to.
    EXPECT_GE(log.count(ZQTrackManager::kArchiveErrorLog), 1);
    EXPECT_GE(log.count(ZQTrackManager::kAutoSaveLog), 1);
}

}  // namespace
