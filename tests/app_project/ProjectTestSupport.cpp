/*
 * Builds sample projects for the tests and compares the project side, a list of track models, with
 * the engine side, the store and audio mix of the shared ZQAVBuilder. A test can make a project
 * with everyKindProject, put it into both sides with installProject, then ask engineMismatch or
 * engineTrackMuted whether the engine agrees. The builder and the track manager are shared
 * instances, so what one call installs is still there for the next. The two helper classes at the
 * end hook into a running program: one disturbs a save just before its commit, the other counts
 * player update notifications.
 */
#include "tests/app_project/ProjectTestSupport.h"

#include "app/project/ZQTrackType.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "platform/media/AudioMix.h"
#include "platform/media/AudioMixInputParameters.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace projecttest {

QUrl fixtureUrl(const QString& name) {
    return QUrl::fromLocalFile(testsupport::fixture(name));
}

// A file that can't be opened gives the same empty array as an empty file, so an empty result
// alone doesn't show that the file exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. That ends only this
// helper: the calling test runs on after a failed open.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

ZQTrackManager::TrackList everyKindProject() {
    using Items = QList<std::shared_ptr<ZQAVBaseItem>>;
    const auto track = [](uint32_t type, int64_t index, const Items& items, bool mute = false) {
        auto model = ZQTrackModel::create(type, index);
        model->setTrackItems(items);
        model->setMute(mute);
        return model;
    };
    auto video = ZQAVVideoItem::create(fixtureUrl("clip_av.mp4"), sec(0));
    auto photo = ZQAVPhotoItem::create(fixtureUrl("picture.png"), sec(2));
    auto pip = ZQAVVideoStackItem::create(fixtureUrl("clip_av.mp4"), media::TimeRange::make(sec(0), sec(1)),
                                          sec(0.5));
    auto layer = ZQAVPhotoLayerItem::create(fixtureUrl("picture.png"), sec(1));
    auto text = ZQAVTextLayerItem::create(QStringLiteral("Hello"), 40, sec(0));
    auto entry = ZQAVTextItem::create();
    entry->setDefaultText(QStringLiteral("Title"));
    entry->setFontSize(30);
    auto templ = ZQAVRichTextItem::createWithImagePath(QStringLiteral("Caption"),
                                                      testsupport::fixture("picture.png"), {entry}, sec(4));
    auto sound = ZQAVAudioItem::create(fixtureUrl("audio.wav"), sec(0));
    auto filter = ZQAVFilterItem::create(QStringLiteral("Warm"), 3, sec(0));
    auto overlay = ZQAVOverLayerItem::create(QStringLiteral("169Star"), sec(1));
    auto lateText = ZQAVTextLayerItem::create(QStringLiteral("Second row"), 24, sec(1));
    // The index passed to each row equals its place in the list, 0 to 6. Text rows stand at 2 and
    // 6, so type alone doesn't identify a row; the first video row and the audio row are muted.
    return {
        track(ZQTrackTypeVideo, 0, {video, photo}, true),
        track(ZQTrackTypePictureInPicture, 1, {pip, layer}),
        track(ZQTrackTypeText, 2, {text, templ}),
        track(ZQTrackTypeAudio, 3, {sound}, true),
        track(ZQTrackTypeFilter, 4, {filter}),
        track(ZQTrackTypeOverlay, 5, {overlay}),
        track(ZQTrackTypeText, 6, {lateText}),
    };
}

// Only adds to the builder, with no step that empties it first. The manager's list gets the same
// item pointers, which engineMismatch relies on.
void installProject(const ZQTrackManager::TrackList& tracks) {
    auto& builder = ZQAVBuilder::sharedInstance();
    for (const auto& item : allItems(tracks)) builder.addAssetWithUpdate(item, false);
    ZQTrackManager::trackManager().tracklists() = tracks;
}

QList<std::shared_ptr<ZQAVBaseItem>> allItems(const ZQTrackManager::TrackList& tracks) {
    QList<std::shared_ptr<ZQAVBaseItem>> items;
    for (const auto& track : tracks) items += track->trackItems();
    return items;
}

// An item starting at 0.5 s ends in "@0.50"; start times closer than the two decimals can read the
// same. The names are filled in last, so a percent sign in them is not taken for a placeholder.
QStringList describe(const ZQTrackManager::TrackList& tracks) {
    QStringList lines;
    for (const auto& track : tracks) {
        QStringList names;
        for (const auto& item : track->trackItems())
            names.append(item->archivedClassName() + QStringLiteral("@") +
                         QString::number(item->startTime().seconds(), 'f', 2));
        lines.append(QStringLiteral("%1/%2/%3: %4")
                         .arg(track->trackType())
                         .arg(track->indexItem())
                         .arg(track->Mute() ? QStringLiteral("muted") : QStringLiteral("sound"))
                         .arg(names.join(QLatin1Char(' '))));
    }
    return lines;
}

// An empty string means agreement. Items are compared by address, so an equal copy counts as a
// mismatch, and the two counts in the message can be the same when the items differ.
QString engineMismatch(const ZQTrackManager::TrackList& tracks) {
    auto& store = ZQAVBuilder::sharedInstance().store();
    if (const auto problem = store.checkConsistency()) return *problem;
    QSet<const ZQAVBaseItem*> held;
    for (const auto& track : store.allTracks())
        for (const auto& item : track->dataArray()) held.insert(item.get());
    QSet<const ZQAVBaseItem*> wanted;
    for (const auto& item : allItems(tracks)) {
        // A text template is held through its layers' items by the engine; the rest directly.
        wanted.insert(item.get());
    }
    if (held != wanted)
        return QStringLiteral("the store holds %1 items, the project %2").arg(held.size()).arg(wanted.size());
    return {};
}

// True needs both the track's mute flag and a zero volume at 0.5 s in the mix; an unknown track or
// one with no mix input gives false.
bool engineTrackMuted(int32_t trackId) {
    auto& builder = ZQAVBuilder::sharedInstance();
    const auto track = builder.store().trackWithTrackId(trackId);
    if (!track || !track->isMuted()) return false;
    // Track 1 has its sound looked up under id 2, while any other track, such as 5, uses its own
    // id.
    const int32_t audioId = trackId == 1 ? 2 : trackId;
    const auto inputs = builder.audioMix()->inputParameters();
    for (const auto& input : inputs)
        if (input->trackID() == audioId) return input->volumeAtTime(sec(0.5)) == 0.0;
    return false;
}

void FolderSwappingWriter::restore() {
    // The blocking file has to go first, since QDir::rename doesn't replace an existing entry.
    QFile::remove(folder_);
    QDir().rename(folder_ + QStringLiteral(".away"), folder_);
}

// Runs once the data is written but not yet in place. The folder moves aside and an empty plain
// file takes its name, so the path no longer leads into a directory until restore() is called.
void FolderSwappingWriter::willCommit(const QString&) {
    ++commits;
    ASSERT_TRUE(QDir().rename(folder_, folder_ + QStringLiteral(".away")));
    QFile blocker(folder_);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}

RebuildCounter::RebuildCounter() {
    token_ = core::NotificationCenter::defaultCenter().addObserver(
        ZQAVBuilder::kUpdatePlayerNotification, [this](const core::Notification&) { ++count; });
}

// The observer captures this object's address, so it must be removed before the counter is gone.
RebuildCounter::~RebuildCounter() {
    core::NotificationCenter::defaultCenter().removeObserver(token_);
}

}  // namespace projecttest
