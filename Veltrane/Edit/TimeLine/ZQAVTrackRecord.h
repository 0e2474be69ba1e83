// ZQAVTrackRecord — one answer of the track store's per-frame lookup (ZQAVTimeLineDataManager::tracksAtTime):
// which track (ID and type) has which item at the asked time, and the item after it on that track. For the
// main track (type 0) `nextItem` is the clip that the current clip's transition blends into.
//
// An immutable value: each lookup makes its own records, so any thread may keep and read them. The items
// are shared with the timeline model; their fields are read through their own guarded accessors.
#pragma once

#include <cstdint>
#include <memory>

class ZQAVBaseItem;

class ZQAVTrackRecord {
  public:
    ZQAVTrackRecord(int32_t trackID, int64_t trackType, int64_t currentIndex,
                    std::shared_ptr<ZQAVBaseItem> currentItem, std::shared_ptr<ZQAVBaseItem> nextItem)
        : trackID_(trackID),
          trackType_(trackType),
          currentIndex_(currentIndex),
          currentItem_(std::move(currentItem)),
          nextItem_(std::move(nextItem)) {}

    int32_t trackID() const { return trackID_; }
    // A ZQAVTimelineTrackType.
    int64_t trackType() const { return trackType_; }
    // Index of the current item in the track's list when the lookup ran.
    int64_t currentIndex() const { return currentIndex_; }
    // Never null in a lookup's answer.
    const std::shared_ptr<ZQAVBaseItem>& currentItem() const { return currentItem_; }
    // The item after the current one on the same track, or null.
    const std::shared_ptr<ZQAVBaseItem>& nextItem() const { return nextItem_; }

  private:
    int32_t trackID_;
    int64_t trackType_;
    int64_t currentIndex_;
    std::shared_ptr<ZQAVBaseItem> currentItem_;
    std::shared_ptr<ZQAVBaseItem> nextItem_;
};
