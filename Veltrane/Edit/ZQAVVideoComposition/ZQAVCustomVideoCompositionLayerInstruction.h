// ZQAVCustomVideoCompositionLayerInstruction — a layer instruction naming one composition track, the item
// it carries and a filter code. The compositors draw from the timeline model, so nothing reads these; an
// instruction may still hold a list of them (ZQAVVideoCompositionInstruction::addMainLayerInstruction).
//
// A plain value holder made on the main thread; its owner keeps it on one thread.
#pragma once

#include "platform/core/Error.h"

#include <cstdint>
#include <memory>

class ZQAVBaseItem;

class ZQAVCustomVideoCompositionLayerInstruction {
  public:
    // Refused for track ID 0 (the invalid track): the error names the failed condition
    // "trackID != kCMPersistentTrackID_Invalid".
    static std::shared_ptr<ZQAVCustomVideoCompositionLayerInstruction> create(
        int32_t trackID, std::shared_ptr<ZQAVBaseItem> item, core::Error* error = nullptr);

    int32_t trackID() const { return trackID_; }
    void setTrackID(int32_t trackID) { trackID_ = trackID; }
    // A ZQAVFilterType; 0 unless set.
    int64_t filterType() const { return filterType_; }
    void setFilterType(int64_t type) { filterType_ = type; }
    const std::shared_ptr<ZQAVBaseItem>& item() const { return item_; }
    void setItem(std::shared_ptr<ZQAVBaseItem> item) { item_ = std::move(item); }

  private:
    ZQAVCustomVideoCompositionLayerInstruction() = default;

    int32_t trackID_ = 0;
    int64_t filterType_ = 0;
    std::shared_ptr<ZQAVBaseItem> item_;
};
