// ZQAVTimelineTrack — one track of the engine's timeline model: an ordered list of timeline items of one
// kind (ZQAVTimelineTrackType) with the track's ID, which also names the composition track of its media.
// The track keeps its items in the order it is given and answers where a new item would fit without
// overlapping; keeping the list sorted and free of overlaps is the track store's job
// (ZQAVTimeLineDataManager), which owns every track.
//
// Threads: the track is edited and read on the main thread only. The one exception is `currentIndex`, which
// the store's per-frame lookup notes from compositor threads; it is atomic, so the main thread may read
// `currentItem`/`nextItem` at any time. Compositors never read the list itself: they get immutable records
// from the store's published snapshot (ZQAVTrackRecord).
//
//   auto track = ZQAVTimelineTrack::create(ZQAVTimelineTrackTypeText, 9);
//   const int64_t index = track->haveSpaceForTheItem(item);
//   if (index >= 0) track->insertAsset(item, index);
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrackType.h"
#include "platform/core/ArchiveTypes.h"
#include "platform/media/TimeRange.h"

#include <QList>

#include <atomic>
#include <memory>

namespace core {
class KeyedUnarchiver;
class ArchiveClassRegistry;
}  // namespace core

class ZQAVBaseItem;

class ZQAVTimelineTrack : public core::Codable {
  public:
    using ItemList = QList<std::shared_ptr<ZQAVBaseItem>>;

    // An empty track of type 0 with ID 0.
    static std::shared_ptr<ZQAVTimelineTrack> create();
    static std::shared_ptr<ZQAVTimelineTrack> create(int64_t trackType, int32_t trackID);
    // Reads an archived track (the archive factory of "ZQAVTimelineTrack"): its items, ID and type.
    // An entry of "trackItems" that is no timeline item fails the whole read.
    static std::shared_ptr<ZQAVTimelineTrack> createWithCoder(core::KeyedUnarchiver& coder);

    ZQAVTimelineTrack(const ZQAVTimelineTrack&) = delete;
    ZQAVTimelineTrack& operator=(const ZQAVTimelineTrack&) = delete;
    ~ZQAVTimelineTrack() override;

    // The items in list order (a copy; QList shares it cheaply).
    ItemList dataArray() const { return dataArray_; }
    // Replaces the list; null entries are left out.
    void setDataArray(const ItemList& items);
    int32_t trackID() const { return trackID_; }
    void setTrackID(int32_t trackID) { trackID_ = trackID; }
    int64_t trackType() const { return trackType_; }
    void setTrackType(int64_t trackType) { trackType_ = trackType; }
    // Index of the item at the time of the last per-frame lookup (any thread may read or write it).
    int64_t currentIndex() const { return currentIndex_.load(std::memory_order_relaxed); }
    void setCurrentIndex(int64_t index) { currentIndex_.store(index, std::memory_order_relaxed); }
    // Recorded by the store's mute call; nothing reads it.
    bool isMuted() const { return isMuted_; }
    void setIsMuted(bool muted) { isMuted_ = muted; }
    int64_t count() const { return dataArray_.size(); }

    // The item at `currentIndex`, or none (also for a negative index).
    std::shared_ptr<ZQAVBaseItem> currentItem() const;
    // The item after it, or none.
    std::shared_ptr<ZQAVBaseItem> nextItem() const;

    // Adds the item at the end. Refused (false, nothing changes) for a null item.
    bool appendAsset(const std::shared_ptr<ZQAVBaseItem>& item);
    // Inserts the item at `index` (0 to the item count). Refused for a null item or an index out of range.
    bool insertAsset(const std::shared_ptr<ZQAVBaseItem>& item, int64_t index);
    // Takes every occurrence of the item out; false when the track does not hold it.
    bool removeAsset(const std::shared_ptr<ZQAVBaseItem>& item);
    void removeAllObjects() { dataArray_.clear(); }
    bool containsItem(const std::shared_ptr<ZQAVBaseItem>& item) const { return dataArray_.contains(item); }
    int64_t indexOfItem(const std::shared_ptr<ZQAVBaseItem>& item) const { return dataArray_.indexOf(item); }

    // Where the item can be inserted without overlapping any item of the track, or -1 when it overlaps one.
    // Times are compared in seconds; items that only touch do not overlap. Scans in list order: an item
    // that overlaps gives -1; one that starts after the new item gives its index; the last item, ending at
    // or before the new item's start, gives the item count. An empty track (or no decision) gives 0.
    int64_t haveSpaceForTheItem(const std::shared_ptr<ZQAVBaseItem>& item) const;
    // The first item whose insertRange contains the time (start included, end excluded), or none.
    std::shared_ptr<ZQAVBaseItem> itemFromTrackTime(const media::Time& time) const;

    // Archiving: "trackItems" (the items as objects), "trackID", "trackType". currentIndex and isMuted
    // are not archived.
    QString archivedClassName() const override { return QStringLiteral("ZQAVTimelineTrack"); }
    void encode(core::KeyedArchiver& coder) const override;
    static void registerArchiveClasses(core::ArchiveClassRegistry& registry);

    static const QString kTrackItemsKey, kTrackIDKey, kTrackTypeKey;

  private:
    ZQAVTimelineTrack() = default;

    ItemList dataArray_;
    int32_t trackID_ = 0;
    int64_t trackType_ = 0;
    std::atomic<int64_t> currentIndex_{0};
    bool isMuted_ = false;
};
