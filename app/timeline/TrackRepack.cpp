/*
 * Rebuilds tracks from the items they hold. repack empties the list of one type's tracks, sorts
 * the items by start, has firstFit group them by index and builds a new track for each group,
 * while lift splits a single clip off its track. The last two functions change no list: they pass
 * the finished arrangement on to the builder and to the mute handling, so they belong after the
 * edits.
 */
#include "TrackRepack.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/ZQImageTableCellView.h"

#include <QSet>

#include <algorithm>

namespace TrackRepack {

namespace {

bool overlaps(const std::pair<double, double>& a, const std::pair<double, double>& b) {
    // For (0, 2) and (2, 4) the common part is 2 - 2 = 0, which is not an overlap.
    return std::min(a.second, b.second) - std::max(a.first, b.first) > 0;
}

}  // namespace

// Each pass fills one group and leaves the clashing indices to the next. With (0, 4), (2, 6) and
// (4, 8) the first pass takes 0, puts 1 aside and takes 2, which only touches 0; the second takes
// 1, giving {0, 2} and {1}. A pass takes at least its first index, so the loop ends.
std::vector<std::vector<int>> firstFit(const std::vector<std::pair<double, double>>& ranges) {
    std::vector<int> left(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i) left[i] = int(i);
    std::vector<std::vector<int>> groups;
    while (!left.empty()) {
        std::vector<int> taken, rest;
        for (const int i : left) {
            const bool free = std::none_of(taken.begin(), taken.end(), [&](int t) {
                return overlaps(ranges[size_t(t)], ranges[size_t(i)]);
            });
            (taken.empty() || free ? taken : rest).push_back(i);
        }
        groups.push_back(std::move(taken));
        left = std::move(rest);
    }
    return groups;
}

TrackPtr lift(TrackList& tracks, const TrackPtr& origin, const ItemPtr& given) {
    const ItemPtr item = given;  // `given` may be an element of the list it leaves
    const qsizetype at = tracks.indexOf(origin);
    if (at < 0 || !origin->trackItems().contains(item)) return nullptr;
    origin->trackItems().removeOne(item);
    auto track = ZQTrackModel::create(origin->trackType(), at);
    track->setMute(origin->Mute());
    track->trackItems().append(item);
    // Inserting at the old index pushes the origin to at + 1. The origin stays in the list even
    // when this was its last item.
    tracks.insert(at, track);
    return track;
}

Result repack(TrackList& tracks, uint32_t trackType) {
    Result result;
    QList<ItemPtr> items;
    QSet<const ZQAVBaseItem*> mutedFirsts;
    // Going from the bottom up, removeAt does not shift the tracks still to be visited, and the
    // last index stored is the topmost one. Tracks at 1 and 3 leave index 1.
    for (qsizetype i = tracks.size() - 1; i >= 0; --i) {
        const TrackPtr track = tracks[i];
        if (!track || track->trackType() != trackType) continue;
        items.append(track->trackItems());
        if (track->Mute() && !track->trackItems().isEmpty())
            mutedFirsts.insert(track->trackItems().first().get());
        tracks.removeAt(i);
        result.index = i;
    }
    // Nulls must go before the sort, which dereferences every item.
    items.removeAll(nullptr);
    // The sort is stable, so items with equal starts stay in the order gathered, lower tracks
    // first.
    std::stable_sort(items.begin(), items.end(), [](const ItemPtr& a, const ItemPtr& b) {
        return a->insertRange().start < b->insertRange().start;
    });
    std::vector<std::pair<double, double>> ranges;
    for (const auto& item : items) {
        const media::TimeRange range = item->insertRange();
        ranges.emplace_back(range.start.seconds(), range.end().seconds());
    }
    auto groups = firstFit(ranges);
    // Without items firstFit returns no group; the empty one added here still produces a track.
    if (groups.empty()) groups.emplace_back();
    int64_t index = result.index;
    for (const auto& group : groups) {
        auto track = ZQTrackModel::create(trackType, index);
        for (const int i : group) {
            track->trackItems().append(items[i]);
            // One such item is enough to mute the whole new track, including items that came from
            // unmuted ones.
            if (mutedFirsts.contains(items[i].get())) track->setMute(true);
        }
        tracks.insert(qsizetype(std::min<int64_t>(index, tracks.size())), track);
        result.tracks.append(track);
        ++index;
    }
    return result;
}

void fileInEngine(const TrackList& tracks) {
    QList<ZQAVTimelineTrack::ItemList> groups;
    for (const auto& track : tracks)
        if (track && track->trackType() != ZQTrackTypeVideo && !track->trackItems().isEmpty())
            groups.append(track->trackItems());
    if (!groups.isEmpty()) ZQAVBuilder::sharedInstance().fileItemsInGroups(groups);
}

void syncMute(const TrackList& tracks) {
    for (const auto& track : tracks) {
        if (track) ZQImageTableCellView::applyMute(*track);
    }
}

}  // namespace TrackRepack
