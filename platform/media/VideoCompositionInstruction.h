// media::VideoCompositionInstruction — tells a reader which span of composition time a compositor covers
// and which source frames it needs. An instruction whose time range is invalid covers every time. The
// compositor of this system draws from its own model, so the instruction carries no drawing data; an
// engine may derive from it to add its own.
//
// Shared by the video composition and every reader made from it: the main thread sets the fields while
// readers read them on their threads, so each accessor takes a short lock.
#pragma once

#include "platform/media/TimeRange.h"

#include <QList>

#include <memory>
#include <mutex>
#include <optional>

namespace media {

class VideoCompositionInstruction {
  public:
    static std::shared_ptr<VideoCompositionInstruction> create();
    VideoCompositionInstruction() = default;
    virtual ~VideoCompositionInstruction() = default;

    TimeRange timeRange() const;
    void setTimeRange(const TimeRange& range);
    // True when the range is invalid (covers everything) or contains `time`.
    bool coversTime(const Time& time) const;

    // Layers may be laid over the frames (the export's animation tool needs it).
    bool enablePostProcessing() const;
    void setEnablePostProcessing(bool enable);
    // False: the result is taken to be unchanged while the source frames are unchanged.
    bool containsTweening() const;
    void setContainsTweening(bool tweening);
    // 0: no pass-through, every frame goes through the compositor.
    int passthroughTrackID() const;
    void setPassthroughTrackID(int trackID);
    // None: the frames of every video track are supplied. A list: only those tracks' frames.
    std::optional<QList<int>> requiredSourceTrackIDs() const;
    void setRequiredSourceTrackIDs(const std::optional<QList<int>>& trackIDs);

  private:
    mutable std::mutex mutex_;
    TimeRange timeRange_ = TimeRange::invalid();
    bool enablePostProcessing_ = true;
    bool containsTweening_ = false;
    int passthroughTrackID_ = 0;
    std::optional<QList<int>> requiredSourceTrackIDs_;
};

}  // namespace media
