/*
 * Keeps pushed frames apart per render target and picks the one to draw for a given time. A push
 * stores a frame in its target's ring, dropping another ring or older frames when a limit is
 * reached, and a lookup searches that ring alone. Both go through one map guarded by one mutex.
 */
#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayerFrameRings.h"

#include <cmath>

bool ZQAVContentLayerFrameRings::push(RenderTarget target, const QImage& image, double time) {
    if (image.isNull() || std::isnan(time)) return false;
    std::lock_guard lock(mutex_);
    // Only a target without a ring can cause an eviction; at the limit, a push to a known target
    // drops no ring.
    if (!rings_.count(target) && rings_.size() >= kMaxTargets) {
        auto oldest = rings_.begin();
        for (auto it = rings_.begin(); it != rings_.end(); ++it)
            if (it->second.lastPush < oldest->second.lastPush) oldest = it;
        rings_.erase(oldest);
    }
    Ring& ring = rings_[target];
    for (auto it = ring.frames.begin(); it != ring.frames.end(); ++it) {
        if (std::abs(it->time - time) <= kTimeTolerance) {
            ring.frames.erase(it);
            break;
        }
    }
    // Appending after the erase makes a replacing frame the newest push, so it is the last to be
    // trimmed.
    ring.frames.push_back(graphics::PushedFrame{image, time});
    while (ring.frames.size() > kDepth) ring.frames.pop_front();
    ring.lastPush = ++pushCounter_;
    return true;
}

std::optional<QImage> ZQAVContentLayerFrameRings::frameAt(RenderTarget target, double time) const {
    std::lock_guard lock(mutex_);
    const auto found = rings_.find(target);
    if (found == rings_.end()) return std::nullopt;
    const graphics::PushedFrame* best = nullptr;
    for (const auto& frame : found->second.frames) {
        // Frames lie in push order, not time order, so the whole ring is compared: tolerance
        // aside, stamps 2.0, 1.0, 3.0 and a request for 2.5 give 2.0.
        if (frame.time > time + kTimeTolerance) continue;
        if (!best || frame.time > best->time) best = &frame;
    }
    if (!best) return std::nullopt;
    return best->image;
}

std::size_t ZQAVContentLayerFrameRings::count(RenderTarget target) const {
    std::lock_guard lock(mutex_);
    const auto found = rings_.find(target);
    return found == rings_.end() ? 0 : found->second.frames.size();
}

std::size_t ZQAVContentLayerFrameRings::targetCount() const {
    std::lock_guard lock(mutex_);
    return rings_.size();
}

void ZQAVContentLayerFrameRings::clear(RenderTarget target) {
    std::lock_guard lock(mutex_);
    rings_.erase(target);
}

void ZQAVContentLayerFrameRings::clearAll() {
    std::lock_guard lock(mutex_);
    rings_.clear();
}
