#include "app/project/ZQTrackManager.h"

#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackModel.h"
#include "app/project/ZQTrackType.h"
#include "app/services/ShellServices.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "ZQToolsKit/Tools/ToolFile.h"
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SystemLog.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The engine track whose sound a track's mute flag stands for: its first item's track, else the main
// track (1) or the first audio track (11), as the track header's toggle does. 0: a track without sound.
int32_t mutedEngineTrack(const ZQTrackModel& track) {
    if (!track.trackItems().isEmpty()) return track.trackItems().first()->trackID();
    if (track.trackType() == ZQTrackTypeVideo) return 1;
    if (track.trackType() == ZQTrackTypeAudio) return 11;
    return 0;
}

// The integer at the start of the text, as the settings have always read it: "5" and " 5min" give 5,
// "abc" gives 0.
qint64 leadingInteger(const QString& text) {
    const QString trimmed = text.trimmed();
    int end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+'))) ++end;
    while (end < trimmed.size() && trimmed[end].isDigit() && end < 18) ++end;
    return trimmed.left(end).toLongLong();
}

// A write the manager refuses reads as a failed one.
core::Error writeRefused(const QString& why) {
    return core::Error(ZQProjectFile::kErrorDomain, int(ZQProjectFile::ErrorCode::WriteFailed), why);
}

void post(const QString& name) {
    core::NotificationCenter::defaultCenter().post(name);
}

std::unique_ptr<ZQTrackManager>& slot() {
    static std::unique_ptr<ZQTrackManager> manager;
    return manager;
}

}  // namespace

ZQTrackManager::ZQTrackManager() : writer_(std::make_unique<ZQProjectFile::Writer>()) {}

ZQTrackManager::~ZQTrackManager() {
    stopTimer();
}

ZQTrackManager& ZQTrackManager::trackManager() {
    auto& manager = slot();
    if (!manager) manager.reset(new ZQTrackManager());
    return *manager;
}

void ZQTrackManager::resetForTesting() {
    slot().reset();
}

void ZQTrackManager::setFileWriterForTesting(std::unique_ptr<ZQProjectFile::Writer> writer) {
    writer_ = writer ? std::move(writer) : std::make_unique<ZQProjectFile::Writer>();
}

void ZQTrackManager::reloadIndex() {
    auto& tracks = trackManager().tracklists_;
    for (int i = 0; i < tracks.size(); ++i) tracks[i]->setIndexItem(i);
}

QString ZQTrackManager::autoSaveFilePath() {
    return QDir(AppSettings::pathForFile()).filePath(kAutoSaveFileName);
}

// ---- Default tracks and the clock ----

void ZQTrackManager::reloadData() {
    const uint32_t types[] = {ZQTrackTypeVideo, ZQTrackTypePictureInPicture, ZQTrackTypeText,
                              ZQTrackTypeAudio};
    for (int i = 0; i < 4; ++i) tracklists_.append(ZQTrackModel::create(types[i], i));
    startTimer();
    canQuit_ = true;
}

void ZQTrackManager::startTimer() {
    // One clock per project: a second reloadData restarts it rather than running two.
    stopTimer();
    scheduleTick();
}

void ZQTrackManager::scheduleTick() {
    timerStep_ = core::MainQueue::after(
        kAutoSaveTickSeconds,
        [this] {
            scheduleTick();
            updateTime();
        },
        timerGeneration_.guard());
}

void ZQTrackManager::stopTimer() {
    timerGeneration_.advance();
    if (timerStep_) core::MainQueue::cancel(timerStep_);
    timerStep_ = 0;
}

core::Error ZQTrackManager::updateTime() {
    ++timeLock_;
    if (timeLock_ < leadingInteger(AppSettings::getSaveTime())) return {};
    core::SystemLog::info(kAutoSaveLog);
    timeLock_ = 0;
    return autoSaveFile();
}

// ---- Saving ----

void ZQTrackManager::setSavedForm(const ZQAVBaseItem* item, SavedForm form) {
    if (!item) return;
    if (form)
        savedForms_[item] = std::move(form);
    else
        savedForms_.erase(item);
}

ZQTrackManager::TrackList ZQTrackManager::tracksAsSaved() const {
    if (savedForms_.empty()) return tracklists_;
    TrackList tracks;
    for (const TrackPtr& track : tracklists_) {
        QList<ZQTrackModel::ItemPtr> items = track->trackItems();
        bool replaced = false;
        for (ZQTrackModel::ItemPtr& item : items) {
            const auto found = savedForms_.find(item.get());
            if (found == savedForms_.end()) continue;
            if (ZQTrackModel::ItemPtr form = found->second()) {
                item = std::move(form);
                replaced = true;
            }
        }
        if (!replaced) {
            tracks.append(track);
            continue;
        }
        TrackPtr saved = ZQTrackModel::create(track->trackType(), track->indexItem());
        saved->setMute(track->Mute());
        saved->setTrackItems(items);
        tracks.append(saved);
    }
    return tracks;
}

core::Error ZQTrackManager::writeProject(const QString& path) {
    const auto archive = ZQProjectFile::encode(ZQAVBuilder::sharedInstance().preViewRatio(), tracksAsSaved());
    core::Error error = archive.ok()
                            ? writer_->write(path, archive.data)
                            : core::Error(ZQProjectFile::kErrorDomain,
                                          int(ZQProjectFile::ErrorCode::WriteFailed), archive.error.message);
    if (!error.isNull()) core::SystemLog::error(kArchiveErrorLog + QStringLiteral(": ") + error.message);
    return error;
}

core::Error ZQTrackManager::saveCurrentVallueWithFilePath(const QString& path) {
    if (core::Error error = writeProject(path); !error.isNull()) return error;
    currentFileName_ = path;
    if (!filePathList().contains(path)) {
        filePathList_.append(path);
        saveFileNameLists();
    }
    clearOwnRecoveryMarker();
    projectChange_ = false;
    // The project is on disk as it stands, a recovered one included: quitting has nothing left to ask about.
    canQuit_ = true;
    return {};
}

QString ZQTrackManager::autoSaveTarget() const {
    if (notSave_) return {};
    const QString target = currentFileName_.isEmpty() ? autoSaveFilePath() : currentFileName_;
    return holdsEarlierRunsWork(target) ? QString() : target;
}

void ZQTrackManager::holdForRecoveryOffer(const QString& path) {
    heldRecoveryFile_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

void ZQTrackManager::releaseRecoveryOffer() {
    heldRecoveryFile_.clear();
}

bool ZQTrackManager::holdsEarlierRunsWork(const QString& path) const {
    if (path.isEmpty()) return false;
    const QString file = QFileInfo(path).absoluteFilePath();
    if (file == heldRecoveryFile_) return true;
    // The marker as stored: AppSettings' reading would drop a marker whose file is gone, which a save
    // leaves alone. A file that is gone holds nothing to write over.
    const QString marker = ZQUserDefaultKit::getFromUserDefaults_NSStringWithDefaultValue(
        AppSettings::kKeyDefoultSaveFilePath, QString());
    return !marker.isEmpty() && QFileInfo(marker).absoluteFilePath() == file && file != ownRecoveryMarker_ &&
           QFileInfo::exists(file);
}

bool ZQTrackManager::ownsRecoveryMarker() const {
    const QString marker = AppSettings::defoultSaveWork();
    return !marker.isEmpty() && !ownRecoveryMarker_.isEmpty() &&
           QFileInfo(marker).absoluteFilePath() == ownRecoveryMarker_;
}

void ZQTrackManager::claimRecoveryMarker(const QString& path) {
    ownRecoveryMarker_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

void ZQTrackManager::clearOwnRecoveryMarker() {
    const QString marker = ZQUserDefaultKit::getFromUserDefaults_NSStringWithDefaultValue(
        AppSettings::kKeyDefoultSaveFilePath, QString());
    if (marker.isEmpty() || holdsEarlierRunsWork(marker)) return;
    AppSettings::setDefoultSavework(QString());
}

core::Error ZQTrackManager::autoSaveFile() {
    if (notSave_) return {};
    const QString target = autoSaveTarget();
    if (target.isEmpty()) {
        const QString why =
            QStringLiteral("\"%1\" holds an earlier run's work, whose recovery is not settled yet")
                .arg(currentFileName_.isEmpty() ? autoSaveFilePath() : currentFileName_);
        core::SystemLog::info(QStringLiteral("auto-save skipped: ") + why);
        // Skipping loses nothing of this run's unless it has unsaved changes: then the caller must hear.
        return projectChange_ ? writeRefused(why) : core::Error();
    }
    if (!currentFileName_.isEmpty()) return saveCurrentVallueWithFilePath(currentFileName_);
    // The marker goes first: a run that ends during the write still points at the file, which then holds
    // the earlier auto-save whole. It also stays after a failed write, for that same earlier project.
    AppSettings::setDefoultSavework(target);
    claimRecoveryMarker(target);
    return writeProject(target);
}

QString ZQTrackManager::fileBesideAutoSave() {
    if (!fileBesideAutoSave_.isEmpty()) return fileBesideAutoSave_;
    const QFileInfo autoSaved(autoSaveFilePath());
    for (int n = 2; n < 1000; ++n) {
        const QFileInfo candidate(autoSaved.dir().filePath(
            QStringLiteral("%1-%2.%3").arg(autoSaved.completeBaseName()).arg(n).arg(autoSaved.suffix())));
        if (candidate.exists() || candidate.isSymLink()) continue;
        fileBesideAutoSave_ = candidate.absoluteFilePath();
        break;
    }
    return fileBesideAutoSave_;
}

ZQTrackManager::RecoveryCopy ZQTrackManager::keepForRecovery() {
    const auto nowhere = [](const core::Error& error) { return RecoveryCopy{QString(), false, error}; };
    if (notSave_) return nowhere(writeRefused(QStringLiteral("The project is being left without saving.")));
    const QString autoSaved = autoSaveFilePath();
    // An earlier run's work there stays whole, and the marker stays on it for the next launch to offer.
    const bool beside = holdsEarlierRunsWork(autoSaved);
    if (currentFileName_.isEmpty() && !beside)
        return nowhere(
            writeRefused(QStringLiteral("An untitled project has no other place than the auto-save file.")));
    const QString target = beside ? fileBesideAutoSave() : autoSaved;
    if (target.isEmpty())
        return nowhere(writeRefused(QStringLiteral("There is no free name beside the auto-save file.")));
    // The marker only once the file holds this project: the file may hold an older, declined project.
    if (core::Error error = writeProject(target); !error.isNull()) return nowhere(error);
    if (beside) return {target, false, {}};
    AppSettings::setDefoultSavework(target);
    claimRecoveryMarker(target);
    return {target, true, {}};
}

// ---- Opening ----

core::Error ZQTrackManager::openFile(const QString& path) {
    return openProject(path, false);
}

core::Error ZQTrackManager::openRecoveryWrok(const QString& path) {
    return openProject(path, true);
}

core::Error ZQTrackManager::openProject(const QString& path, bool recovery) {
    ZQProjectFile::Contents project = ZQProjectFile::read(path);
    if (!project.ok()) {
        core::SystemLog::warning(QStringLiteral("open project: ") + project.error.message);
        return project.error;
    }

    endEditsOfOpenProject();
    // The recovered project was never saved by the user, so quitting asks; any other project opened is
    // on disk as it stands.
    canQuit_ = !recovery;
    // A recovered project is untitled, whatever was open before the offer was answered (a project opened
    // from the menu before the offer showed): its work goes on in the auto-save file, never into that
    // project's file.
    currentFileName_ = recovery ? QString() : path;
    tracklists_.clear();
    auto& builder = ZQAVBuilder::sharedInstance();
    if (project.ratio) {
        builder.setPreViewRatio(*project.ratio);
        post(AppNotification::NotificationUpdatePreviewRatio);
    }
    tracklists_ = std::move(project.tracks);
    builder.clear();
    for (const auto& track : tracklists_)
        for (const auto& item : track->trackItems()) builder.addAssetWithUpdate(item, false);
    recordSavedMutes();
    // Known before the views rebuild, which may tell the user.
    missingMedia_ = findMissingMedia();
    post(AppNotification::OpenFileRelaodTrackView);
    if (!recovery) clearOwnRecoveryMarker();
    projectChange_ = false;
    if (recovery) {
        ShellServices::instance().setMainWindowTitle(AppSettings::GetAppLang(QStringLiteral("untitled")));
        qsizetype clips = 0;
        for (const auto& track : tracklists_) clips += track->trackItems().size();
        core::SystemLog::info(QStringLiteral("project recovered from %1: %2 clip(s)").arg(path).arg(clips));
    }
    return {};
}

QStringList ZQTrackManager::findMissingMedia() const {
    QStringList missing;
    for (const auto& track : tracklists_) {
        for (const auto& item : track->trackItems()) {
            const QUrl url = item ? item->assetUrl() : QUrl();
            if (!url.isLocalFile()) continue;  // templates and overlays name no file of the user's
            const QString file = url.toLocalFile();
            if (file.isEmpty() || missing.contains(file) || QFileInfo::exists(file)) continue;
            missing.append(file);
        }
    }
    return missing;
}

void ZQTrackManager::recordSavedMutes() {
    // clear() left every engine track unmuted, so only the muted ones need telling; the builder applies
    // them at the open's one rebuild.
    auto& builder = ZQAVBuilder::sharedInstance();
    for (const auto& track : tracklists_) {
        if (!track->Mute()) continue;
        if (track->trackType() != ZQTrackTypeVideo && track->trackType() != ZQTrackTypeAudio) continue;
        if (const int32_t id = mutedEngineTrack(*track))
            builder.setAudioWithTrackIdIsMutedWithUpdate(id, true, false);
    }
}

// ---- New project ----

void ZQTrackManager::endEditsOfOpenProject() {
    // An edit ended because its project goes is no change of the project that follows.
    const bool changed = projectChange_;
    post(AppNotification::NotificationProjectWillChange);
    projectChange_ = changed;
}

void ZQTrackManager::openNewProjectWithRatioType(int64_t ratio) {
    endEditsOfOpenProject();
    auto& builder = ZQAVBuilder::sharedInstance();
    builder.setPreViewRatio(ratio);
    post(AppNotification::NotificationUpdatePreviewRatio);
    tracklists_.clear();
    builder.clear();
    currentFileName_.clear();
    missingMedia_.clear();
    stopTimer();
    timeLock_ = 0;
    reloadData();
    post(AppNotification::OpenFileRelaodTrackView);
    ShellServices::instance().setMainWindowTitle(AppSettings::GetAppLang(QStringLiteral("untitled")));
}

// ---- Recent projects ----

QStringList& ZQTrackManager::filePathList() {
    if (!filePathListLoaded_) {
        filePathListLoaded_ = true;
        reloadFileNameLists();
    }
    return filePathList_;
}

void ZQTrackManager::reloadFileNameLists() {
    const QVariant stored = ZQUserDefaultKit::getFromUserDefaults_ArrayWithDefaultValue(
        AppSettings::kKeyFileLists, QVariantList());
    for (const QVariant& entry : stored.toList()) {
        if (entry.typeId() != QMetaType::QString) continue;
        const QString path = entry.toString();
        // Files that are gone stay in the setting until the list is next stored.
        if (ToolFile::isFileExistsAtPath(path) && !filePathList_.contains(path)) filePathList_.append(path);
    }
}

void ZQTrackManager::saveFileNameLists() {
    ZQUserDefaultKit::saveToUserDefaultsForKeyArrayValue(
        AppSettings::kKeyFileLists, QVariant(QVariantList(filePathList_.begin(), filePathList_.end())));
}

void ZQTrackManager::clearFilePath() {
    filePathListLoaded_ = true;
    filePathList_.clear();
    saveFileNameLists();
}
