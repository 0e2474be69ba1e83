/*
 * Takes frames from pushing threads and hands pictures to drawing threads, with one mutex around
 * each access to the deque.
 */
#include "platform/graphics/PushedFrame.h"

#include <cmath>

namespace graphics {

void PushedFrameStore::push(PushedFrame frame) {
    if (frame.image.isNull() || std::isnan(frame.time)) return;
    std::lock_guard lock(mutex_);
    for (auto it = frames_.begin(); it != frames_.end(); ++it) {
        // The replacement is appended below, so it counts as the newest push when old ones are
        // dropped.
        if (std::abs(it->time - frame.time) <= kTimeTolerance) {
            frames_.erase(it);
            break;
        }
    }
    frames_.push_back(std::move(frame));
    while (frames_.size() > kCapacity) frames_.pop_front();
}

std::optional<QImage> PushedFrameStore::frameAt(double time) const {
    std::lock_guard lock(mutex_);
    const PushedFrame* best = nullptr;
    // Push order need not be time order, so the whole deque is searched: stamps 3, 1, 2 asked at
    // 2.5 give 2.
    for (const auto& frame : frames_) {
        if (frame.time > time + kTimeTolerance) continue;
        if (!best || frame.time > best->time) best = &frame;
    }
    if (!best) return std::nullopt;
    return best->image;
}

void PushedFrameStore::clear() {
    std::lock_guard lock(mutex_);
    frames_.clear();
}

bool PushedFrameStore::isEmpty() const {
    std::lock_guard lock(mutex_);
    return frames_.empty();
}

}  // namespace graphics
