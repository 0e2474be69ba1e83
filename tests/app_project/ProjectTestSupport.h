// Helpers of the project tests: items of every kind over the fixture files, a project of them as the
// timeline would hold it, the engine's view of it, and small file helpers.
#pragma once

#include "tests/support/AppTestSupport.h"

#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackModel.h"

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "platform/media/TimeRange.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace projecttest {

inline media::Time sec(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}

QUrl fixtureUrl(const QString& name);
QByteArray readFile(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// A project with an item of every kind: main track (video, photo), picture-in-picture (video, photo layer),
// text (text layer, text template), audio, filter, overlay, and a second text track; the main and the
// audio track muted. The rows follow the default order, then the extra ones.
ZQTrackManager::TrackList everyKindProject();
// Hands every item of the project to the builder as the timeline does (one rebuild at the end) and
// installs it as the manager's track list.
void installProject(const ZQTrackManager::TrackList& tracks);
// Every item of the tracks, in track order.
QList<std::shared_ptr<ZQAVBaseItem>> allItems(const ZQTrackManager::TrackList& tracks);
// The class names of the items, track by track, for comparing two projects.
QStringList describe(const ZQTrackManager::TrackList& tracks);

// Empty when the builder's track store holds exactly the items of the tracks (and agrees with itself).
QString engineMismatch(const ZQTrackManager::TrackList& tracks);
// Whether the engine track plays silent: its mute flag in the store and its audio-mix input at 0.
bool engineTrackMuted(int32_t trackId);

// Replaces the project's folder by a file between the temporary file and its commit, so the commit fails;
// restore() puts the folder back.
class FolderSwappingWriter : public ZQProjectFile::Writer {
  public:
    explicit FolderSwappingWriter(QString folder) : folder_(std::move(folder)) {}
    void restore();
    int commits = 0;

  protected:
    void willCommit(const QString& path) override;

  private:
    QString folder_;
};

// Counts "updatePlayer" posts while it lives.
class RebuildCounter {
  public:
    RebuildCounter();
    ~RebuildCounter();
    int count = 0;

  private:
    core::NotificationCenter::ObserverToken token_ = 0;
};

}  // namespace projecttest
