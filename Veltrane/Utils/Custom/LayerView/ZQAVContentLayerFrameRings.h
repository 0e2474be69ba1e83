// ZQAVContentLayerFrameRings — the picture-in-picture frames pushed into one content layer, kept in a small
// ring per render target (the player's preview, each export), so that every target draws its own frames:
// the player renders a few frames ahead of what it shows and an export may run at the same time, both
// pushing frames for the same composition times.
//
// A ring holds the kDepth most recent frames of its target by push order (a frame stamped with a time the
// ring already holds replaces that frame); `frameAt` answers the newest frame stamped at or before the
// time asked (within kTimeTolerance), so a frame pushed for a later time is never drawn early. At most
// kMaxTargets rings are kept: a push for a further target drops the ring pushed to least recently.
//
// Owned (shared) by its content layer and by that layer's draw hook. Thread-safety: every member may be
// called from any thread; one short internal lock.
#pragma once

#include "platform/graphics/PushedFrame.h"
#include "platform/media/PlayerFrameRenderer.h"

#include <QImage>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

class ZQAVContentLayerFrameRings {
  public:
    using RenderTarget = uint64_t;

    // As deep as the player's render-ahead plus the frame on screen.
    static constexpr std::size_t kDepth = std::size_t(media::PlayerFrameRenderer::kAhead) + 1;
    static constexpr std::size_t kMaxTargets = 8;
    static constexpr double kTimeTolerance = graphics::PushedFrameStore::kTimeTolerance;

    // Keeps `image` stamped with `time` in the ring of `target`. A null picture or a time that is not a
    // number is ignored (answers false).
    bool push(RenderTarget target, const QImage& image, double time);
    // The picture of `target` to draw at `time`; nullopt when the target holds no frame at or before it.
    std::optional<QImage> frameAt(RenderTarget target, double time) const;
    // How many frames the ring of `target` holds.
    std::size_t count(RenderTarget target) const;
    std::size_t targetCount() const;
    void clear(RenderTarget target);
    void clearAll();

  private:
    struct Ring {
        std::deque<graphics::PushedFrame> frames;  // oldest push first
        uint64_t lastPush = 0;
    };
    mutable std::mutex mutex_;
    std::map<RenderTarget, Ring> rings_;
    uint64_t pushCounter_ = 0;
};
