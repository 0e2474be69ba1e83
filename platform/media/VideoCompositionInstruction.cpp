/*
 * Guards the fields with one mutex, held only while a single value is copied in or out, so no
 * caller keeps a reference into the object. Each call is consistent by itself, but a setter on
 * another thread may run between two getters, so values read one after the other need not belong
 * together.
 */
#include "platform/media/VideoCompositionInstruction.h"

namespace media {

std::shared_ptr<VideoCompositionInstruction> VideoCompositionInstruction::create() {
    return std::make_shared<VideoCompositionInstruction>();
}

TimeRange VideoCompositionInstruction::timeRange() const {
    std::lock_guard lock(mutex_);
    return timeRange_;
}

void VideoCompositionInstruction::setTimeRange(const TimeRange& range) {
    std::lock_guard lock(mutex_);
    timeRange_ = range;
}

bool VideoCompositionInstruction::coversTime(const Time& time) const {
    // One copy serves both tests, so a concurrent setTimeRange cannot change the range between
    // them. timeRange() takes the mutex itself, and std::mutex is not recursive: locking here as
    // well would deadlock.
    const TimeRange range = timeRange();
    return !range.isValid() || range.containsTime(time);
}

bool VideoCompositionInstruction::enablePostProcessing() const {
    std::lock_guard lock(mutex_);
    return enablePostProcessing_;
}

void VideoCompositionInstruction::setEnablePostProcessing(bool enable) {
    std::lock_guard lock(mutex_);
    enablePostProcessing_ = enable;
}

bool VideoCompositionInstruction::containsTweening() const {
    std::lock_guard lock(mutex_);
    return containsTweening_;
}

void VideoCompositionInstruction::setContainsTweening(bool tweening) {
    std::lock_guard lock(mutex_);
    containsTweening_ = tweening;
}

int VideoCompositionInstruction::passthroughTrackID() const {
    std::lock_guard lock(mutex_);
    return passthroughTrackID_;
}

void VideoCompositionInstruction::setPassthroughTrackID(int trackID) {
    std::lock_guard lock(mutex_);
    passthroughTrackID_ = trackID;
}

std::optional<QList<int>> VideoCompositionInstruction::requiredSourceTrackIDs() const {
    std::lock_guard lock(mutex_);
    // An empty list is not the same as none: it names no tracks, while none stands for all of
    // them.
    return requiredSourceTrackIDs_;
}

void VideoCompositionInstruction::setRequiredSourceTrackIDs(const std::optional<QList<int>>& trackIDs) {
    std::lock_guard lock(mutex_);
    requiredSourceTrackIDs_ = trackIDs;
}

}  // namespace media
