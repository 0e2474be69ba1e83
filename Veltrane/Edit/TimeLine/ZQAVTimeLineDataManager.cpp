// The store's tracks, the placement of items and the order of the main track. The snapshot and the
// per-frame lookup are in ZQAVTimeLineDataManagerLookup.cpp, transitions and filters in
// ZQAVTimeLineDataManagerEffects.cpp.
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManagerFiling.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Keeps the ordered track list and decides where each item goes. Layer items pass through
// addItem(), which looks for room on a track of the right type and otherwise makes a new track;
// video and photo clips go through addAsset() to the main track, which is then chained end to end.
// Tracks are found by ID, so an item's trackID has to name the track that holds it for removal and
// re-placement to work. Edits to the track list or to the items' places end in a publish, directly
// or through a PublishBatch, so that per-frame readers see finished states.
constexpr int32_t kDefaultAudioTrackID = 11;

}  // namespace

ZQAVTimeLineDataManager& ZQAVTimeLineDataManager::sharedManager() {
    static ZQAVTimeLineDataManager store;
    return store;
}

ZQAVTimeLineDataManager::ZQAVTimeLineDataManager() {
    const int64_t types[] = {ZQAVTimelineTrackTypeMain,    ZQAVTimelineTrackTypeFilter,
                             ZQAVTimelineTrackTypeOverlay, ZQAVTimelineTrackTypeStack,
                             ZQAVTimelineTrackTypeText,    ZQAVTimelineTrackTypeAudio};
    // IDs step by 2 from 1, so the sixth track, audio, gets 1 + 5 * 2 = 11, the value of
    // kDefaultAudioTrackID. Reordering the types would break that match.
    int32_t trackID = 1;
    for (int64_t type : types) {
        defaultTracks_.append(ZQAVTimelineTrack::create(type, trackID));
        trackID += 2;
    }
    // The main pointer, allTracks_ and defaultTracks_ share the same track objects; only the lists
    // are separate.
    mainVideoTrackData_ = defaultTracks_.first();
    allTracks_ = defaultTracks_;
    // Publishes directly so that a snapshot exists before the first lookup.
    publishNow();
}

ZQAVTimeLineDataManager::~ZQAVTimeLineDataManager() = default;

// ---- Access ----

ZQAVTimeLineDataManager::TrackList ZQAVTimeLineDataManager::tracksArray() const {
    TrackList tracks;
    for (const auto& track : allTracks_)
        if (track->count() > 0) tracks.append(track);
    return tracks;
}

ZQAVTimeLineDataManager::TrackList ZQAVTimeLineDataManager::tracksWithType(int64_t trackType) const {
    TrackList tracks;
    for (const auto& track : allTracks_)
        if (track->trackType() == trackType) tracks.append(track);
    return tracks;
}

ZQAVTimeLineDataManager::TrackPtr ZQAVTimeLineDataManager::trackWithTrackId(int32_t trackID) const {
    for (const auto& track : allTracks_)
        if (track->trackID() == trackID) return track;
    return nullptr;
}

// The search starts at 0. With the default tracks it gives 11, so the next track made by addItem()
// gets ID 13.
int32_t ZQAVTimeLineDataManager::maxTrackId() const {
    int32_t highest = 0;
    for (const auto& track : allTracks_) highest = std::max(highest, track->trackID());
    return allTracks_.isEmpty() ? 0 : highest;
}

ZQAVTimeLineDataManager::TrackPtr ZQAVTimeLineDataManager::getAudioTrack() const {
    return trackWithTrackId(kDefaultAudioTrackID);
}

ZQAVTimeLineDataManager::ItemPtr ZQAVTimeLineDataManager::getMainTrackItemAtIndex(int64_t index) const {
    const auto items = mainVideoTrackData_->dataArray();
    if (index < 0 || index >= items.size()) return nullptr;
    return items.at(index);
}

QList<std::shared_ptr<ZQAVPhotoItem>> ZQAVTimeLineDataManager::allPhotosOnMainTrack() const {
    QList<std::shared_ptr<ZQAVPhotoItem>> photos;
    for (const auto& item : mainVideoTrackData_->dataArray())
        if (auto photo = std::dynamic_pointer_cast<ZQAVPhotoItem>(item)) photos.append(std::move(photo));
    return photos;
}

// Items that are not ZQAVMainItem are skipped, so an index into this list equals the track index
// only when every item on the track is a main clip.
QList<std::shared_ptr<ZQAVMainItem>> ZQAVTimeLineDataManager::mainClips() const {
    QList<std::shared_ptr<ZQAVMainItem>> clips;
    for (const auto& item : mainVideoTrackData_->dataArray())
        if (auto clip = std::dynamic_pointer_cast<ZQAVMainItem>(item)) clips.append(std::move(clip));
    return clips;
}

ZQAVTimeLineDataManager::ItemPtr ZQAVTimeLineDataManager::currentVideoItem() const {
    return mainVideoTrackData_->currentItem();
}

int64_t ZQAVTimeLineDataManager::indexOfItem(const ItemPtr& item) const {
    // A null item also fails the cast and gives 0, which is the index of the first clip too;
    // callers cannot tell the two apart from the answer alone.
    if (!std::dynamic_pointer_cast<ZQAVMainItem>(item)) return 0;
    return mainVideoTrackData_->indexOfItem(item);  // -1 (kNotFound) when absent
}

// Searches every track instead of relying on the item's trackID, so it also finds an item whose ID
// does not match its track.
bool ZQAVTimeLineDataManager::holdsItem(const ItemPtr& item) const {
    for (const auto& track : allTracks_)
        if (track->containsItem(item)) return true;
    return false;
}

// ---- Placing and removing items ----

void ZQAVTimeLineDataManager::insertNewTrack(const TrackPtr& track) {
    const int64_t type = track->trackType();
    int64_t position = -1;
    // Scans from the end so that the new track follows the last one of its type. With types 0 1 2
    // 3 4 5, a second track of type 3 goes to position 4, giving 0 1 2 3 3 4 5.
    for (int64_t i = allTracks_.size() - 1; i >= 0; --i) {
        if (allTracks_.at(i)->trackType() == type) {
            position = i + 1;
            break;
        }
    }
    if (position < 0) {
        // The first track of its type: after the tracks of lower types, and never before the main track,
        // which must stay at position 0 (the lookup takes position 0 for the main track).
        position = allTracks_.size();
        // Starts at 1 to pass over the main track. With types 0 1 4 5, a track of type 3 stops at
        // the 4 and takes position 2; if no higher type exists, it goes at the end.
        for (int64_t i = 1; i < allTracks_.size(); ++i) {
            if (allTracks_.at(i)->trackType() > type) {
                position = i;
                break;
            }
        }
    }
    allTracks_.insert(position, track);
}

ZQAVTimeLineDataManager::TrackPtr ZQAVTimeLineDataManager::addItem(const ItemPtr& item, int64_t trackType) {
    if (!item || trackType == ZQAVTimelineTrackTypeMain || !ZQAVTimelineTrackTypeIsKnown(trackType))
        return nullptr;
    // An item may lie on one track only, so one that is already placed is refused, even when it is
    // on a track of the requested type.
    if (holdsItem(item)) return nullptr;

    // There is no publish() call in this method: the end of the batch publishes, on both return
    // paths below.
    PublishBatch batch(*this);
    for (const auto& track : allTracks_) {
        if (track->trackType() != trackType) continue;
        // The answer is the index to insert at, which keeps the track in timeline order; a
        // negative one means there is no room and the next track is tried.
        const int64_t index = track->haveSpaceForTheItem(item);
        if (index < 0) continue;
        // removeAsset() and checkSpaceForItem() find the track through this ID, so it must be set
        // whenever an item changes track.
        item->setTrackID(track->trackID());
        track->insertAsset(item, index);
        return track;
    }
    auto track = ZQAVTimelineTrack::create(trackType, maxTrackId() + 2);
    item->setTrackID(track->trackID());
    // The track is new and empty, so no search for room is needed.
    track->appendAsset(item);
    insertNewTrack(track);
    return track;
}

bool ZQAVTimeLineDataManager::addAsset(const ItemPtr& item) {
    if (!item || holdsItem(item)) return false;

    const int64_t layerType = ZQAVTimeLineDataManagerFiling::layerTrackTypeOf(item);
    if (layerType != ZQAVTimelineTrackTypeMain) return addItem(item, layerType) != nullptr;
    // The main track type alone is not enough: an item that is neither a video nor a photo clip is
    // refused before anything changes.
    if (!std::dynamic_pointer_cast<ZQAVVideoItem>(item) && !std::dynamic_pointer_cast<ZQAVPhotoItem>(item))
        return false;

    PublishBatch batch(*this);
    if (allTracks_.isEmpty()) allTracks_.append(mainVideoTrackData_);
    const media::Time start = item->startTime();
    const auto items = mainVideoTrackData_->dataArray();
    int64_t index = 0;
    // The first range holding the start wins. With A at 0-5 s and B at 5-10 s, a clip starting at
    // 5 matches A and goes between them; one starting at 7 goes after B; one starting at 20
    // matches nothing and goes first.
    for (int64_t i = 0; i < items.size(); ++i) {
        if (timeRangeContainTime(items.at(i)->insertRange(), start)) {
            index = i + 1;
            break;
        }
    }
    mainVideoTrackData_->insertAsset(item, index);
    // Insertion leaves the later starts out of date, so the chain is rebuilt before the batch ends
    // and publishes.
    updateMainTrackItems();
    return true;
}

ZQAVTimeLineDataManager::TrackPtr ZQAVTimeLineDataManager::checkSpaceForItem(const ItemPtr& item) {
    if (!item) return nullptr;
    const auto track = trackWithTrackId(item->trackID());
    // Checked before anything moves, so that a refusal leaves the item where it was.
    if (!track || track == mainVideoTrackData_ || !track->containsItem(item)) return nullptr;
    const int64_t type = track->trackType();
    if (type == ZQAVTimelineTrackTypeMain || !ZQAVTimelineTrackTypeIsKnown(type)) return nullptr;

    // One batch spans the removal and the new placement, so no snapshot is published with the item
    // missing.
    PublishBatch batch(*this);
    // The removal must come first, because addItem() refuses an item that a track still holds.
    track->removeAsset(item);
    return addItem(item, type);
}

bool ZQAVTimeLineDataManager::removeAsset(const ItemPtr& item) {
    if (!item) return false;
    // Only the track named by the item's trackID is tried; an item on another track is not
    // searched for.
    const auto track = trackWithTrackId(item->trackID());
    if (!track || !track->removeAsset(item)) return false;
    publish();
    return true;
}

bool ZQAVTimeLineDataManager::exchangeItemAtIndex(int64_t from, int64_t to) {
    auto items = mainVideoTrackData_->dataArray();
    const int64_t n = items.size();
    if (from < 0 || from >= n || to < 0 || to >= n) return false;
    // The target index counts in the list after the removal. Moving 3 to 0 in A B C D leaves A B C
    // and then gives D A B C. As `to` is below n, it is at most the shortened list's size, which
    // insert() accepts.
    const auto moved = items.takeAt(from);
    items.insert(to, moved);
    // The edit was made on a copy of the list, so it takes effect only when written back here.
    mainVideoTrackData_->setDataArray(items);
    publish();
    return true;
}

// Clips lasting 4, 3 and 5 s get the starts 0, 4 and 7. Call it after a removal or exchange, which
// leave the old starts in place.
void ZQAVTimeLineDataManager::updateMainTrackItems() {
    media::Time running = media::Time::zero();
    for (const auto& clip : mainVideoTrackData_->dataArray()) {
        const double start = clip->startTime().seconds();
        // A start that is not a number also differs (NaN compares unequal).
        if (start != running.seconds()) clip->setStartTime(running);
        // Reads the start again because it may just have been set; each clip's end becomes the
        // next one's start.
        running = clip->startTime() + clip->timeRange().duration;
    }
    publish();
}

bool ZQAVTimeLineDataManager::removeTrackWithTrackId(int32_t trackID) {
    const auto track = trackWithTrackId(trackID);
    if (!track || track == mainVideoTrackData_) return false;
    // Only the live list lets go of the track. A default track stays in defaultTracks_, so clear()
    // brings it back.
    allTracks_.removeOne(track);
    publish();
    return true;
}

void ZQAVTimeLineDataManager::mutedTrackWithTrackId(int32_t trackID, bool isMuted) {
    if (const auto track = trackWithTrackId(trackID)) track->setIsMuted(isMuted);
}

bool ZQAVTimeLineDataManager::setupWithTracks(const TrackList& tracks) {
    if (tracks.isEmpty()) return false;
    // Every entry is checked before a member is assigned, so a refusal leaves the store as it was.
    // Two tracks sharing an ID are refused as well, since lookups by ID would only reach the
    // first.
    QSet<ZQAVTimelineTrack*> seen;
    QSet<int32_t> ids;
    for (const auto& track : tracks) {
        if (!track || seen.contains(track.get()) || ids.contains(track->trackID())) return false;
        seen.insert(track.get());
        ids.insert(track->trackID());
    }
    allTracks_ = tracks;
    mainVideoTrackData_ = tracks.first();
    publish();
    return true;
}

void ZQAVTimeLineDataManager::clear() {
    // Tracks outside the default set are dropped from the list without being emptied, so another
    // holder of such a track still finds its items.
    for (const auto& track : defaultTracks_) track->removeAllObjects();
    allTracks_ = defaultTracks_;
    mainVideoTrackData_ = defaultTracks_.first();
    publish();
}

// ---- Consistency ----

std::optional<QString> ZQAVTimeLineDataManager::checkConsistency() const {
    // Checks stop at the first problem found, so a reported fault may hide later ones.
    if (allTracks_.isEmpty()) return QStringLiteral("no tracks");
    if (allTracks_.first() != mainVideoTrackData_)
        return QStringLiteral("the main track is not at position 0");
    QSet<ZQAVTimelineTrack*> tracks;
    QSet<int32_t> ids;
    QSet<ZQAVBaseItem*> items;
    for (int64_t position = 0; position < allTracks_.size(); ++position) {
        const auto& track = allTracks_.at(position);
        if (!track) return QStringLiteral("a null track at position %1").arg(position);
        const int32_t id = track->trackID();
        if (tracks.contains(track.get())) return QStringLiteral("track %1 listed twice").arg(id);
        if (ids.contains(id)) return QStringLiteral("track ID %1 used twice").arg(id);
        tracks.insert(track.get());
        ids.insert(id);
        const int64_t type = track->trackType();
        if (!ZQAVTimelineTrackTypeIsKnown(type))
            return QStringLiteral("track %1 has type %2").arg(id).arg(type);
        // Both sides must agree: position 0 needs the main type and every other position must not
        // have it. A main-type track at position 3 compares false with true and is reported.
        if ((position == 0) != (type == ZQAVTimelineTrackTypeMain))
            return QStringLiteral("track %1 of type %2 at position %3").arg(id).arg(type).arg(position);

        // Starts below every possible time, so the first item of each track passes whatever its
        // start.
        double previousEnd = -INFINITY;
        for (const auto& item : track->dataArray()) {
            if (!item) return QStringLiteral("a null item on track %1").arg(id);
            if (items.contains(item.get())) return QStringLiteral("an item listed twice (track %1)").arg(id);
            // The set spans all tracks, so it also catches one item placed on two of them.
            items.insert(item.get());
            if (position == 0)
                continue;  // main clips: chained by updateMainTrackItems, ID set by the builder
            if (item->trackID() != id)
                return QStringLiteral("an item of track %1 carries trackID %2").arg(id).arg(item->trackID());
            const media::TimeRange range = item->insertRange();
            const double start = range.start.seconds();
            // Written as a negated comparison so that a NaN start is reported too. After an item
            // ending at 4 s, a start of 4 passes and one of 3.5 is reported.
            if (!(start >= previousEnd))
                return QStringLiteral("items of track %1 overlap or are out of order at %2 s")
                    .arg(id)
                    .arg(start);
            previousEnd = range.end().seconds();  // summed exactly: a clip may start at its neighbour's end
        }
    }
    return std::nullopt;
}
