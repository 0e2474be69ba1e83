// graphics::LayerSnapshot — an immutable copy of a layer tree as it was at one moment: every layer's state,
// sublayers in order, mask, animations by key, draw hook and pushed frames. Layer::snapshot() takes it under
// the tree's short read lock; the renderer then draws from it on any thread while the main thread goes on
// editing the live layers. Animations and pictures are shared with the live tree, never copied, since
// neither changes once handed over.
//
// A snapshot is a plain value: any thread may read it at once. The pushed-frame store is the live one (it
// has its own lock), so a frame pushed for time t after the snapshot was taken is still drawn at t.
#pragma once

#include "platform/graphics/Animation.h"
#include "platform/graphics/LayerState.h"
#include "platform/graphics/PushedFrame.h"

#include <QPainter>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace graphics {

// Custom drawing of a layer (the drawInContext: stand-in), drawn over the background and contents and below
// the sublayers. Called on the rendering thread, so it must only read what it captured or what is safe to
// read there. The painter's (0, 0) is the top-left corner of the layer's bounds, x right and y down, in
// points; `state` is the layer as presented at `localTime` (its bounds give the size).
using LayerDrawHook = std::function<void(QPainter& painter, const LayerState& state, double localTime)>;

struct KeyedAnimation {
    QString key;
    std::shared_ptr<const Animation> animation;
};

struct LayerSnapshot {
    LayerState state;
    std::vector<LayerSnapshot> sublayers;       // back to front
    std::shared_ptr<const LayerSnapshot> mask;  // in this layer's bounds space; its timing runs on ours
    std::vector<KeyedAnimation> animations;     // in the order they were added
    LayerDrawHook drawHook;
    std::shared_ptr<const PushedFrameStore> pushedFrames;

    // The layer's local time at its superlayer's local time, nullopt when it is not shown then.
    std::optional<double> localTime(double superlayerTime) const {
        return state.timing.localTime(superlayerTime);
    }
    // The state with every animation applied at `localTime`, in the order they were added.
    LayerState presentation(double localTime) const;
};

}  // namespace graphics
