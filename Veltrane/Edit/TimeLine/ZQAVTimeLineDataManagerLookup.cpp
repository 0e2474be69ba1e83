// The store's published snapshot and the per-frame lookup that compositor threads run on it.
#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "platform/media/CompositionTrack.h"

#include <utility>
#include <vector>

// What the lookup needs, copied on the main thread at the end of an edit and never changed afterwards.
// `live` is kept only to note the lookup's index on the track (an atomic field); its list is never read
// off the main thread.
struct ZQAVTimeLineDataManager::Snapshot {
    struct Placed {
        ItemPtr item;
        media::TimeRange range;  // the item's insertRange when the snapshot was taken
    };
    struct Track {
        TrackPtr live;
        int32_t trackID = 0;
        int64_t trackType = 0;
        std::vector<Placed> items;
    };
    std::vector<Track> tracks;  // allTracks order; the first is the main track
    // A copy of the builder's composition track 1 (null when none is set).
    std::shared_ptr<const media::CompositionTrack> mainSegments;
};

void ZQAVTimeLineDataManager::setVideoTrack(const std::shared_ptr<media::CompositionTrack>& track) {
    videoTrack_ = track;
    publish();
}

void ZQAVTimeLineDataManager::publish() {
    if (publishBatchDepth_ > 0) return;  // the batch publishes when it ends
    publishNow();
}

void ZQAVTimeLineDataManager::publishNow() {
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->tracks.reserve(size_t(allTracks_.size()));
    for (const auto& track : allTracks_) {
        Snapshot::Track copy;
        copy.live = track;
        copy.trackID = track->trackID();
        copy.trackType = track->trackType();
        const auto items = track->dataArray();
        copy.items.reserve(size_t(items.size()));
        for (const auto& item : items) copy.items.push_back({item, item->insertRange()});
        snapshot->tracks.push_back(std::move(copy));
    }
    if (const auto composition = videoTrack_.lock()) snapshot->mainSegments = composition->copy();

    std::shared_ptr<const Snapshot> retired;
    {
        std::lock_guard lock(publishedMutex_);
        retired = std::exchange(published_, std::move(snapshot));
    }
    // `retired` is dropped here, outside the lock.
}

ZQAVTimeLineDataManager::PublishBatch::PublishBatch(ZQAVTimeLineDataManager& store) : store_(store) {
    ++store_.publishBatchDepth_;
}

ZQAVTimeLineDataManager::PublishBatch::~PublishBatch() {
    if (--store_.publishBatchDepth_ == 0) store_.publishNow();
}

bool ZQAVTimeLineDataManager::timeRangeContainTime(const media::TimeRange& range, const media::Time& time) {
    if (!range.isValid() || !time.isValid()) return false;
    return time == range.start || time == range.end() || range.containsTime(time);
}

QList<ZQAVTrackRecord> ZQAVTimeLineDataManager::tracksAtTime(const media::Time& time) {
    std::shared_ptr<const Snapshot> snapshot;
    {
        std::lock_guard lock(publishedMutex_);
        snapshot = published_;
    }
    QList<ZQAVTrackRecord> records;
    if (!snapshot) return records;

    for (size_t position = 0; position < snapshot->tracks.size(); ++position) {
        const Snapshot::Track& track = snapshot->tracks[position];
        const auto& items = track.items;
        const int64_t count = int64_t(items.size());
        int64_t current = -1;

        if (position != 0) {
            for (int64_t i = 0; i < count; ++i) {
                if (timeRangeContainTime(items[size_t(i)].range, time)) {
                    current = i;
                    break;
                }
            }
        } else {
            // The main track follows composition track 1: the segment at the time names the clip.
            if (!snapshot->mainSegments) continue;
            const int segment = snapshot->mainSegments->segmentIndexForTrackTime(time);
            if (segment < 0) continue;
            const auto& target = snapshot->mainSegments->segments()[size_t(segment)].target;
            if (!timeRangeContainTime(target, time)) continue;
            const int64_t s = segment;
            if (s < count && timeRangeContainTime(items[size_t(s)].range, time)) {
                current = s;
            } else {
                for (int64_t i = s + 1; i < count; ++i) {
                    if (timeRangeContainTime(items[size_t(i)].range, time)) {
                        current = i;
                        break;
                    }
                }
                if (current < 0) current = 0;
            }
            // A main track without clips has nothing to draw, even while composition track 1 still holds
            // segments: leaving it out keeps the promise that every record has a current item.
            if (current >= count) continue;
        }
        if (current < 0) continue;

        track.live->setCurrentIndex(current);
        const ItemPtr next = current + 1 < count ? items[size_t(current + 1)].item : nullptr;
        records.append(
            ZQAVTrackRecord(track.trackID, track.trackType, current, items[size_t(current)].item, next));
    }
    return records;
}
