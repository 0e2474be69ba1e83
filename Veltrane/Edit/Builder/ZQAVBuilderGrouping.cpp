// Items off the main track filed as the caller groups them: each group on an engine track of its own, so
// that the store's tracks hold the items exactly as the application's tracks show them (and a track's mute
// reaches the very clips its row shows).
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Builder/ZQAVBuilderItemCast.h"

#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"

#include <QSet>

#include <algorithm>

using media::Time;
using media::TimeRange;

namespace {

using builder::as;
using ItemList = ZQAVTimelineTrack::ItemList;
using TrackPtr = ZQAVBuilder::TrackPtr;

double speedOf(const std::shared_ptr<ZQAVBaseItem>& item) {
    if (auto stack = as<ZQAVVideoStackItem>(item)) return stack->speed();
    if (auto audio = as<ZQAVAudioItem>(item)) return audio->speed();
    return 1.0;
}

// One group as it will be filed: its items by start time and the engine track that takes them.
struct GroupPlan {
    ItemList items;
    int64_t trackType = 0;
    TrackPtr target;
};

// Items that only touch do not overlap (as on the store's tracks).
bool overlapsNext(const ItemList& sorted) {
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
        if (sorted[i + 1]->startTime().seconds() < sorted[i]->insertRange().end().seconds()) return true;
    }
    return false;
}

}  // namespace

std::optional<std::pair<ItemList, int64_t>> ZQAVBuilder::groupToFile(const ItemList& group,
                                                                     const QSet<const ZQAVBaseItem*>& taken) const {
    if (group.isEmpty()) return std::nullopt;
    ItemList sorted;
    int64_t type = -1;
    for (const auto& item : group) {
        if (!item || as<ZQAVMainItem>(item) || !storeHolds(item) || taken.contains(item.get()) ||
            sorted.contains(item))
            return std::nullopt;
        const int64_t itemType = store_.trackWithTrackId(item->trackID())->trackType();
        if (type >= 0 && itemType != type) return std::nullopt;
        type = itemType;
        sorted.append(item);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a->startTime() < b->startTime();
    });
    if (overlapsNext(sorted)) return std::nullopt;
    return std::make_pair(sorted, type);
}

ZQAVBuilder::TrackPtr ZQAVBuilder::emptyTrackOfType(int64_t trackType, const QSet<const ZQAVTimelineTrack*>& claimed) {
    for (const auto& track : store_.tracksWithType(trackType))
        if (!claimed.contains(track.get()) && track->count() == 0) return track;
    // A new track after the last of its type, with the ID the store would give it.
    auto tracks = store_.allTracks();
    auto track = ZQAVTimelineTrack::create(trackType, store_.maxTrackId() + 2);
    qsizetype at = -1;
    for (qsizetype i = tracks.size() - 1; i >= 0 && at < 0; --i)
        if (tracks[i]->trackType() == trackType) at = i + 1;
    if (at < 0) {
        at = tracks.size();
        for (qsizetype i = 1; i < tracks.size(); ++i) {
            if (tracks[i]->trackType() > trackType) {
                at = i;
                break;
            }
        }
    }
    tracks.insert(std::max<qsizetype>(at, 1), track);
    return store_.setupWithTracks(tracks) ? track : nullptr;
}

bool ZQAVBuilder::fileItemsInGroups(const QList<ItemList>& groups) {
    bool allFiled = true;
    QList<GroupPlan> plans;
    QSet<const ZQAVBaseItem*> grouped;
    for (const auto& group : groups) {
        if (group.isEmpty()) continue;
        const auto checked = groupToFile(group, grouped);
        if (!checked) {
            allFiled = false;
            continue;
        }
        plans.append(GroupPlan{checked->first, checked->second, nullptr});
        for (const auto& item : checked->first) grouped.insert(item.get());
    }
    if (plans.isEmpty()) return allFiled;

    // Each group keeps the track most of its items lie on (its first item's on a tie) unless an earlier
    // group took it or it holds an item no group names; else it takes a track that holds nothing.
    QSet<const ZQAVTimelineTrack*> claimed;
    for (auto& plan : plans) {
        TrackPtr best;
        qsizetype bestCount = 0;
        auto consider = [&](const TrackPtr& track) {
            if (!track || claimed.contains(track.get())) return;
            qsizetype count = 0;
            for (const auto& item : track->dataArray()) {
                if (!grouped.contains(item.get())) return;
                if (plan.items.contains(item)) ++count;
            }
            if (count > bestCount) {
                best = track;
                bestCount = count;
            }
        };
        consider(store_.trackWithTrackId(plan.items.first()->trackID()));
        for (const auto& track : store_.tracksWithType(plan.trackType)) consider(track);
        plan.target = best ? best : emptyTrackOfType(plan.trackType, claimed);
        if (!plan.target) return false;
        claimed.insert(plan.target.get());
    }

    // Media out first, so that no item's media meets another's while the tracks change.
    ItemList moved;
    QSet<int32_t> touched;
    for (const auto& plan : plans) {
        for (const auto& item : plan.items) {
            const auto placed = placements_.find(item.get());
            const bool inStep = placed == placements_.end() ||
                                (placed->second.range.start == item->startTime() &&
                                 placed->second.range.duration == item->timeRange().duration);
            if (item->trackID() == plan.target->trackID() && inStep) continue;
            vacateItemMedia(item);
            moved.append(item);
        }
    }
    // Items without media of their own (layers drawn from the store) may only have changed order.
    const bool reordered = std::any_of(plans.begin(), plans.end(),
                                       [](const GroupPlan& plan) { return plan.target->dataArray() != plan.items; });
    if (moved.isEmpty() && !reordered) return allFiled;
    {
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        for (const auto& plan : plans) {
            for (const auto& item : plan.items) {
                if (item->trackID() == plan.target->trackID()) continue;
                touched.insert(item->trackID());
                if (const auto old = store_.trackWithTrackId(item->trackID())) old->removeAsset(item);
                item->setTrackID(plan.target->trackID());
            }
            plan.target->setDataArray(plan.items);
            touched.insert(plan.target->trackID());
        }
        store_.publish();
    }
    for (const auto& item : moved) placeItemMedia(item, speedOf(item));
    for (const int32_t trackId : touched) {
        const auto track = store_.trackWithTrackId(trackId);
        if (!track) continue;
        if (track->trackType() == ZQAVTimelineTrackTypeAudio) rebuildAudioInputOfTrack(trackId, trackId);
        if (track->trackType() == ZQAVTimelineTrackTypeStack) rebuildAudioInputOfTrack(trackId + 1, trackId);
    }
    updatePlayer();
    return allFiled;
}
