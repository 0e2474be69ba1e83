// ZQAVTimeLineDataManager — the engine's track store: every engine track (ZQAVTimelineTrack) of the
// timeline in one ordered list, which item lands on which track (and so its `trackID`), the order of the main
// track (clips end to end from 0), the transitions and filters of main clips, and the per-frame lookup of
// which item lies on which track at a time.
//
// Ownership: one process-wide store (`sharedManager()`); tests make their own. The builder is its only
// writer, the frame compositor its per-frame reader.
//
// Threads: every method runs on the main thread except `tracksAtTime` (and `timeRangeContainTime`), which
// compositor threads call while the main thread edits. Each edit ends by publishing an immutable snapshot
// of the tracks, of the items' places on them and of the segments of the builder's composition track 1
// (`setVideoTrack`); `tracksAtTime` answers from the latest snapshot under a lock held only to copy one
// pointer, so it never reads the live lists or the live composition. The builder, which edits composition
// track 1 itself, calls `publish()` after such an edit, and may group the steps of one edit in a
// PublishBatch so that no compositor sees the edit half done.
//
// Edits either happen fully or are refused: a refused call answers false (or null) and changes nothing.
//
//   auto& store = ZQAVTimeLineDataManager::sharedManager();
//   store.setVideoTrack(composition->trackWithTrackID(1));
//   { ZQAVTimeLineDataManager::PublishBatch batch(store);
//     store.addAsset(clip); store.updateMainTrackItems(); }      // one snapshot at the end
//   for (const ZQAVTrackRecord& record : store.tracksAtTime(t)) ...   // from any thread
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrack.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrackType.h"
#include "Veltrane/Edit/TimeLine/ZQAVTrackRecord.h"
#include "platform/media/TimeRange.h"

#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace media {
class CompositionTrack;
}

class ZQAVBaseItem;
class ZQAVMainItem;
class ZQAVPhotoItem;

class ZQAVTimeLineDataManager {
  public:
    using TrackPtr = std::shared_ptr<ZQAVTimelineTrack>;
    using TrackList = QList<TrackPtr>;
    using ItemPtr = std::shared_ptr<ZQAVBaseItem>;

    // The answer of indexOfItem for a main clip that is not on the main track.
    static constexpr int64_t kNotFound = -1;

    // The process's store, made on first call (thread-safe).
    static ZQAVTimeLineDataManager& sharedManager();

    // A store with the six default tracks: types 0 to 5 with IDs 1, 3, 5, 7, 9, 11, in that order.
    ZQAVTimeLineDataManager();
    ~ZQAVTimeLineDataManager();
    ZQAVTimeLineDataManager(const ZQAVTimeLineDataManager&) = delete;
    ZQAVTimeLineDataManager& operator=(const ZQAVTimeLineDataManager&) = delete;

    // ---- Access (main thread) ----
    // Every track; position 0 is the main track.
    TrackList allTracks() const { return allTracks_; }
    TrackList defaultTracks() const { return defaultTracks_; }
    TrackPtr mainVideoTrackData() const { return mainVideoTrackData_; }
    // The builder's composition track 1 (held weakly). Setting it publishes a snapshot.
    std::shared_ptr<media::CompositionTrack> videoTrack() const { return videoTrack_.lock(); }
    void setVideoTrack(const std::shared_ptr<media::CompositionTrack>& track);
    // Stored only; nothing sets it in the engine.
    media::Time currentTime() const { return currentTime_; }
    void setCurrentTime(const media::Time& time) { currentTime_ = time; }

    // The tracks holding at least one item, in list order.
    TrackList tracksArray() const;
    TrackList tracksWithType(int64_t trackType) const;
    TrackPtr trackWithTrackId(int32_t trackID) const;
    // The highest track ID; 0 for an empty list.
    int32_t maxTrackId() const;
    // The default audio track (ID 11), or null.
    TrackPtr getAudioTrack() const;
    // The main clip at the index, or null for an index out of range.
    ItemPtr getMainTrackItemAtIndex(int64_t index) const;
    QList<std::shared_ptr<ZQAVPhotoItem>> allPhotosOnMainTrack() const;
    // The main track's current item, as the last per-frame lookup left it.
    ItemPtr currentVideoItem() const;
    // A main clip's index on the main track (kNotFound when absent); 0 for any other item.
    int64_t indexOfItem(const ItemPtr& item) const;

    // ---- Placing and removing items (main thread; each publishes) ----
    // Puts the item on the first track of the type with room, else on a new track (ID: the highest plus
    // 2) right after the last track of the type, or — for the first track of a type — after the tracks of
    // lower types, never before the main track. Sets the item's trackID; answers the track. Refused (null)
    // for a null item or a type that is not 1 to 6 (main clips go through addAsset).
    TrackPtr addItem(const ItemPtr& item, int64_t trackType);
    // Files a clip by class: video and photo clips on the main track (after the clip whose range holds the
    // new clip's start, both ends included, else first; then re-chained); picture-in-picture videos and
    // photo layers as type 3, text layers and text templates as type 4 (through addItem). Any other item
    // is refused (false).
    bool addAsset(const ItemPtr& item);
    // Takes the item off the track of its trackID and places it again with addItem and that track's type.
    // Refused (null) when no non-main track of that ID holds the item.
    TrackPtr checkSpaceForItem(const ItemPtr& item);
    // Takes the item off the track of its trackID; false when no such track holds it. Does not re-chain.
    bool removeAsset(const ItemPtr& item);
    // Moves the main clip at `from` to `to` (taken out, then inserted: A B C D, 0 to 2 gives B C A D).
    // Refused unless both indexes lie within the main track. Does not re-chain.
    bool exchangeItemAtIndex(int64_t from, int64_t to);
    // Sets the main clips end to end from 0 in list order (plain setStartTime, no builder notice).
    void updateMainTrackItems();
    // Removes the track; refused for the main track and for an unknown ID.
    bool removeTrackWithTrackId(int32_t trackID);
    // Records the mute state on the track (nothing when there is no such track).
    void mutedTrackWithTrackId(int32_t trackID, bool isMuted);
    // Replaces every track; the first becomes the main track. Refused for an empty list or a null entry.
    bool setupWithTracks(const TrackList& tracks);
    // Back to the six default tracks, empty, in their order (currentIndex and isMuted are kept).
    void clear();

    // ---- Frozen copy (main thread) ----
    // A store of its own with copies of the tracks holding frozen copies of the items (ZQAVBaseItem::
    // frozenCopy; an item without one is shared), its main track following `videoTrack` (the caller's own
    // copy of composition track 1, whose segments are copied now). Later edits of this store, of its items
    // or of composition track 1 do not reach it: an export draws the timeline as it was at its start.
    std::shared_ptr<ZQAVTimeLineDataManager> frozenCopy(
        const std::shared_ptr<media::CompositionTrack>& videoTrack) const;

    // ---- Snapshot (main thread) ----
    // Publishes a snapshot of the tracks and of composition track 1 now (or at the end of the open batch).
    void publish();
    // Holds publishing back until the outermost batch ends, then publishes once.
    class PublishBatch {
      public:
        explicit PublishBatch(ZQAVTimeLineDataManager& store);
        ~PublishBatch();
        PublishBatch(const PublishBatch&) = delete;
        PublishBatch& operator=(const PublishBatch&) = delete;

      private:
        ZQAVTimeLineDataManager& store_;
    };

    // ---- Per-frame lookup (any thread) ----
    // The tracks with an item at `time`, in list order, as records of their own. A track other than the
    // main track is listed when one of its items' ranges holds the time (both ends included; the first
    // such item is current). The main track is listed when a segment of composition track 1 holds the
    // time: the clip at the segment's index is current when its range holds the time, else the first later
    // clip whose range does, else the first clip; a main track without clips is left out. Notes each listed
    // track's currentIndex on the track (for currentVideoItem and addTransition). The clip a main clip's
    // transition blends into is the main record's nextItem: the lookup does not write the clips' nextItem.
    QList<ZQAVTrackRecord> tracksAtTime(const media::Time& time);
    // Whether the time lies in the range with both ends included; false for an invalid time or range.
    static bool timeRangeContainTime(const media::TimeRange& range, const media::Time& time);

    // ---- Transitions and filters of main clips (main thread) ----
    // Sets the clip's transition type and containTransition (type != 0); a clip on the main track that is
    // not the last gets the following clip as nextItem.
    void addTransitionOnItem(const std::shared_ptr<ZQAVMainItem>& item, int64_t type);
    // On the main track's current clip (see currentVideoItem): nextItem = the track's next item, the type,
    // containTransition on. False when there is no current clip.
    bool addTransition(int64_t type);
    // On the clip at the index, blending into the clip after it; refused unless that clip exists.
    bool addTransitionAtIndex(int64_t type, int64_t index);
    // Every clip but the last: the type, useAllTransition on, containTransition = (type != 0), the following
    // clip as nextItem.
    void addTransitionOnAllItems(int64_t type);
    // The same with transitionDuration = seconds; type 0 then clears containTransition, the duration and
    // useAllTransition.
    void addTransitionOnAllItemsWithDuration(int64_t type, double seconds);
    // Every clip but the last gets entry i (mod 65) of a freshly shuffled list of the transition codes.
    void randomwAddTransitionsOnAllItems();
    // Every clip: useAllFilter on, then updateFilterType.
    void addFilterOnAllItemsWithType(int64_t type);
    // Every clip: useAllFilter on, then updateFileName with a non-null name, else updateFilterType.
    void addFilterOnAllItemsWithTypeWithImageName(int64_t type, const QString& imageName);
    // Every clip i gets entry i (mod 54) of a freshly shuffled list of the filter codes.
    void randomAddFilterOnAllItems();
    // Every clip: useAllFilter, useAllTransition and allUserAdjust off.
    void removeAllselected();

    // The code lists the random operations deal from, in ascending order: transitions 1-6 and 101-159,
    // filters 1-26 and 101-128.
    static QList<int64_t> transitionCodes();
    static QList<int64_t> filterCodes();

    // Empty when the store's invariants hold: the main track first and the only type-0 track, known track
    // types, unique tracks and track IDs, no null or repeated item, and the items of every other track
    // carrying its ID, in timeline order and not overlapping. Otherwise what is wrong.
    std::optional<QString> checkConsistency() const;

  private:
    struct Snapshot;

    QList<std::shared_ptr<ZQAVMainItem>> mainClips() const;
    bool holdsItem(const ItemPtr& item) const;
    void insertNewTrack(const TrackPtr& track);
    void publishNow();
    void endBatch();

    TrackList allTracks_;
    TrackList defaultTracks_;
    TrackPtr mainVideoTrackData_;
    std::weak_ptr<media::CompositionTrack> videoTrack_;
    media::Time currentTime_;
    int publishBatchDepth_ = 0;

    // The latest snapshot; the lock guards only the pointer.
    mutable std::mutex publishedMutex_;
    std::shared_ptr<const Snapshot> published_;
};
