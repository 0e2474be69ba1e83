// ZQTrackManager — the open project, one per process: the ordered track list (ZQTrackModel rows holding the
// engine items), the project's own ".ve" file (none while untitled), the unsaved-changes flag, whether
// quitting may go ahead without asking, the timeline's zoom, the 60 s auto-save clock, the recovery marker
// of an auto-saved untitled project and the recent projects. Everything it does to the media composition
// goes through the engine's builder (ZQAVBuilder::sharedInstance()).
//
// Opening checks the whole file first (ZQProjectFile::read): a file that cannot be read, is no project or
// is damaged changes nothing at all and comes back as the error, for the caller to show. Saving replaces
// the file atomically; a failed save changes nothing but the log and comes back as the error. The timeline
// reads and edits tracklists(), the items of each track, projectChange and timeScale directly.
//
// Main thread only; the clock runs on core::MainQueue (a core::VirtualClock drives it in tests).
//
//   auto& project = ZQTrackManager::trackManager();
//   project.reloadData();                                   // the four default tracks, the clock
//   if (core::Error e = project.openFile(path); !e.isNull()) showError(ZQProjectFile::userMessage(e));
#pragma once

#include "app/project/ZQProjectFile.h"
#include "platform/core/Error.h"
#include "platform/core/MainQueue.h"
#include "platform/core/QueueGeneration.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class ZQAVBaseItem;
class ZQTrackModel;

class ZQTrackManager {
  public:
    using TrackPtr = std::shared_ptr<ZQTrackModel>;
    using TrackList = QList<TrackPtr>;

    // The auto-save file of an untitled project, in AppSettings::pathForFile().
    static inline const QString kAutoSaveFileName = QStringLiteral("tempFile.ve");
    static constexpr double kAutoSaveTickSeconds = 60.0;
    // System-log lines: a failed write, and an auto-save about to run ("the file was auto-saved").
    static inline const QString kArchiveErrorLog = QStringLiteral("KeyedArchiver error");
    static inline const QString kAutoSaveLog = QStringLiteral("文件自动保存成功");

    // The one manager, made on first call.
    static ZQTrackManager& trackManager();
    // Sets every track's indexItem to its position in tracklists().
    static void reloadIndex();

    ~ZQTrackManager();
    ZQTrackManager(const ZQTrackManager&) = delete;
    ZQTrackManager& operator=(const ZQTrackManager&) = delete;

    // ---- State (read and written directly by the timeline and the dialogs) ----
    // The tracks in row order (row 0 first).
    TrackList& tracklists() { return tracklists_; }
    // The project's own file; empty while untitled.
    QString currentFileName() const { return currentFileName_; }
    void setCurrentFileName(const QString& path) { currentFileName_ = path; }
    bool projectChange() const { return projectChange_; }
    void setProjectChange(bool changed) { projectChange_ = changed; }
    // The media files of the clips of the project last opened that were not there when it opened, each
    // once, in track and clip order; empty for a new project. Their clips stay in the project as saved.
    QStringList missingMedia() const { return missingMedia_; }
    bool canQuit() const { return canQuit_; }
    void setCanQuit(bool canQuit) { canQuit_ = canQuit; }
    // Whether replacing the project would drop work: unsaved changes, or a recovered project that so far
    // lives only in the auto-save file.
    bool hasWorkToLose() const { return projectChange_ || !canQuit_; }
    // Suppresses every auto-save while the user leaves without saving; the quit decision it was set for
    // clears it again, whether it ends the application or not.
    bool NotSave() const { return notSave_; }
    void setNotSave(bool notSave) { notSave_ = notSave; }
    // Seconds of timeline per 12-point ruler step; the timeline's alone.
    double timeScale() const { return timeScale_; }
    void setTimeScale(double scale) { timeScale_ = scale; }
    bool nowTimeScaleChange() const { return nowTimeScaleChange_; }
    void setNowTimeScaleChange(bool changing) { nowTimeScaleChange_ = changing; }
    // The recent projects, oldest first; read from "FileLists" on first request.
    QStringList& filePathList();
    // Ticks since the last auto-save.
    int64_t timeLock() const { return timeLock_; }
    bool isTimerRunning() const { return timerStep_ != 0; }

    // ---- Operations ----
    // Appends the four default tracks (main video, picture-in-picture, text, audio), (re)starts the
    // auto-save clock and sets canQuit.
    void reloadData();
    // Opens a ".ve" file as the project, titled by `path`; clears the recovery marker as a save does. On
    // error nothing has changed.
    core::Error openFile(const QString& path);
    // Opens the auto-save file as the untitled project (canQuit NO, the marker kept), also over a titled
    // project opened before the recovery offer was answered; titles the main window "untitled". On error
    // nothing has changed, the marker included, so the recovery is offered again.
    core::Error openRecoveryWrok(const QString& path);
    // Replaces the project with a new untitled one of the ratio; titles the main window "untitled".
    void openNewProjectWithRatioType(int64_t ratio);
    // Writes the project to `path` and makes it the project's file, which leaves nothing for a quit to ask
    // about (canQuit); clears the recovery marker (see clearOwnRecoveryMarker). On error nothing has
    // changed.
    core::Error saveCurrentVallueWithFilePath(const QString& path);
    // Saves to the project's file, or to the auto-save file while untitled (the marker set before the
    // write, so that a run killed mid-write still offers the file's earlier, whole project). Writes nothing
    // while NotSave is set (and succeeds), nor over an earlier run's work (see holdsEarlierRunsWork): that
    // succeeds when there are no unsaved changes, and is an error when there are, which it would lose.
    core::Error autoSaveFile();
    // The file the next auto-save writes; empty when it writes nothing (NotSave, or an earlier run's work).
    QString autoSaveTarget() const;
    // Where keepForRecovery put the project: the file and whether the marker names it (the next launch
    // offers it), or the error when it was written nowhere.
    struct RecoveryCopy {
        QString file;
        bool offered = false;
        core::Error error;
    };
    // For work that could not be written where it belongs when nobody can be asked (the end by a signal,
    // or a session that ends without interaction). A titled project whose own file could not be written
    // goes to the auto-save file, and once it is there the marker points at it, so that the next launch
    // offers it as it offers an untitled project's; the project stays titled. When the auto-save file holds
    // an earlier run's work, the project (titled, or untitled) goes to a new file beside it instead, and the
    // marker stays on the earlier work, which the next launch offers. Writes nothing, and answers an error,
    // for an untitled project whose auto-save file is free (it has no other place) and while NotSave is
    // set. A failed write leaves the marker as it was.
    RecoveryCopy keepForRecovery();
    // While a recovery offer about `path` is unanswered, no auto-save touches that file (the tick passes
    // without writing; the clock keeps counting). `releaseRecoveryOffer` once the offer is settled.
    void holdForRecoveryOffer(const QString& path);
    void releaseRecoveryOffer();
    QString heldRecoveryFile() const { return heldRecoveryFile_; }
    // The recovery marker names work this run wrote itself (its own auto-save) or has already been asked
    // about (`claimRecoveryMarker` once an offer is answered): nothing an earlier run left behind.
    bool ownsRecoveryMarker() const;
    void claimRecoveryMarker(const QString& path);
    // Clears the recovery marker once the work it names is settled (a save, an open, a quit that wrote
    // the project): the marker of this run's own auto-save, of an answered offer, or of a file that is
    // gone. The marker of an earlier run's work that this run has not offered yet, or whose offer is not
    // answered, stays (see holdsEarlierRunsWork): that work was never asked about.
    void clearOwnRecoveryMarker();
    // While an edit panel shows `item` altered for its own display, every save (menu, auto-save, the
    // prompt, quitting) writes what `form` answers in its place: the item as the user last confirmed it.
    // An empty `form` (or one answering nullptr) writes the item itself again.
    using SavedForm = std::function<std::shared_ptr<ZQAVBaseItem>()>;
    void setSavedForm(const ZQAVBaseItem* item, SavedForm form);
    // One tick of the clock: auto-saves every "KSaveTime" ticks (every tick for 0, a negative value or no
    // number). The auto-save's error.
    core::Error updateTime();
    void reloadFileNameLists();
    void saveFileNameLists();
    void clearFilePath();

    static QString autoSaveFilePath();

    // ---- Test-only hooks (never called by the program) ----
    // Forgets the manager; the next trackManager() makes a fresh one.
    static void resetForTesting();
    // Replaces the file writer (a test's writer that fails its commit).
    void setFileWriterForTesting(std::unique_ptr<ZQProjectFile::Writer> writer);

  private:
    ZQTrackManager();
    core::Error openProject(const QString& path, bool recovery);
    // Posts "NotificationProjectWillChange" (the open panels end as their Cancel would) and keeps the
    // changed flag as it was.
    void endEditsOfOpenProject();
    // The files of the project's clips that are not on disk.
    QStringList findMissingMedia() const;
    // The saved mute flags of the main and audio tracks, recorded in the builder for its next rebuild.
    void recordSavedMutes();
    // Whether `path` holds an earlier run's work that nothing of this run may write over: the file of an
    // unanswered recovery offer, or the marker's file while the marker is not this run's (no offer about
    // it is up yet, or there was no window to show one over).
    bool holdsEarlierRunsWork(const QString& path) const;
    // Archives the project and writes it to `path`; logs a failure.
    core::Error writeProject(const QString& path);
    // A file of this run's own beside the auto-save file, for work that may not go into it: named once per
    // run, after no file that exists, so that it replaces nothing.
    QString fileBesideAutoSave();
    // The tracks as a save writes them: a track holding an item with a saved form is copied with the form
    // in the item's place; the others are the project's own.
    TrackList tracksAsSaved() const;
    void startTimer();
    void scheduleTick();
    void stopTimer();

    TrackList tracklists_;
    QString currentFileName_;
    bool projectChange_ = false;
    QStringList missingMedia_;
    bool canQuit_ = false;
    bool notSave_ = false;
    double timeScale_ = 0.0;
    bool nowTimeScaleChange_ = false;
    QStringList filePathList_;
    bool filePathListLoaded_ = false;
    int64_t timeLock_ = 0;
    QString heldRecoveryFile_;
    QString fileBesideAutoSave_;
    // The marker as this run last set or settled it (an absolute path); empty until then.
    QString ownRecoveryMarker_;
    core::MainQueue::StepId timerStep_ = 0;
    core::QueueGeneration timerGeneration_;
    std::unique_ptr<ZQProjectFile::Writer> writer_;
    std::unordered_map<const ZQAVBaseItem*, SavedForm> savedForms_;
};
