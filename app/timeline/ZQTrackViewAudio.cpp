// ZQTrackView: the audio tracks after edits made elsewhere. A video clip's detached sound goes onto the
// first audio track by the add's gap rule, and the engine files it there with that track's clips; a speed
// change of an audio clip re-sorts every audio clip onto as few audio tracks as need be, keeping silenced
// clips silent, has the engine file the clips the same way and hands each new track's mute state to the
// builder.
#include "app/timeline/ZQTrackView.h"

#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/AddPlacement.h"
#include "app/timeline/AudioTrackResort.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/TrackRepack.h"

#include <algorithm>

void ZQTrackView::videoWithAudioSeparation(const core::Notification& notification) {
    const auto audio =
        std::dynamic_pointer_cast<ZQAVAudioItem>(TimelineViews::itemFromObject(notification.object));
    if (!audio) return;
    // The gap must hold the whole file, and the clip itself when it plays longer (slowed down).
    const double needed = std::max<double>(AppSettings::getMediaFileTime(audio->assetUrl()),
                                           audio->insertRange().duration.seconds());
    int row = 0;
    bool made = false;
    const auto track = trackForType(ZQTrackTypeAudio, row, made);
    QList<media::TimeRange> ranges;
    for (const auto& item : track->trackItems())
        if (item) ranges.append(item->insertRange());
    const auto place = AddPlacement::byGap(ZQTrackTypeAudio, ranges, needed);
    // The builder filed the sound at the end of its own audio track. It takes the chosen place, and the
    // engine files it with the track's other clips (its media follows the plainly stored start), so that
    // the track's mute reaches it.
    ZQTrackManager::trackManager().setProjectChange(true);
    audio->setStartTime(place.start);
    track->trackItems().insert(std::clamp<qsizetype>(place.index, 0, track->trackItems().size()), audio);
    TrackRepack::fileInEngine({track});
    TrackRepack::syncMute({track});
    if (made)
        insertRowAtIndex(row);
    else
        reloadRow(row);
    reloadRow(0);  // the main clip now shows its sound as detached
}

void ZQTrackView::updateAudioSpeedChange(const core::Notification&) {
    // An audio panel's change (speed, volume, fades) is an edit of the project, and so is the re-sort.
    ZQTrackManager::trackManager().setProjectChange(true);
    const auto result = AudioTrackResort::resort(ZQTrackManager::trackManager().tracklists());
    ZQTrackManager::reloadIndex();
    reloadData();
    TrackRepack::fileInEngine(result.tracks);
    TrackRepack::syncMute(result.tracks);
}
