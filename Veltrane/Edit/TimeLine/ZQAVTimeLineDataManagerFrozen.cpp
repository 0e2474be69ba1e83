// The store's frozen copy: the timeline as it is now, for a render that must not see later edits.
#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"

std::shared_ptr<ZQAVTimeLineDataManager> ZQAVTimeLineDataManager::frozenCopy(
    const std::shared_ptr<media::CompositionTrack>& videoTrack) const {
    auto frozen = std::make_shared<ZQAVTimeLineDataManager>();
    TrackList tracks;
    for (const auto& track : allTracks_) {
        auto copy = ZQAVTimelineTrack::create(track->trackType(), track->trackID());
        ZQAVTimelineTrack::ItemList items;
        for (const auto& item : track->dataArray()) {
            auto still = item ? item->frozenCopy() : nullptr;
            items.append(still ? still : item);
        }
        copy->setDataArray(items);
        copy->setIsMuted(track->isMuted());
        tracks.append(copy);
    }
    PublishBatch batch(*frozen);
    if (!tracks.isEmpty()) frozen->setupWithTracks(tracks);
    frozen->setVideoTrack(videoTrack);
    return frozen;
}
