// graphics::LayerTiming — when a layer of the tree is shown: its begin time and duration on its superlayer's
// timeline and what it does outside that interval (the fill mode). Also the timing constants shared with the
// animations. Plain values; any thread.
//
// Time in the tree is always explicit: the renderer is asked for a time and every layer and animation is
// evaluated at it. A layer's local time is its superlayer's local time minus its begin time; the root's is
// the time given to the renderer (the composition's time for the player and the export).
//
// Begin time 0. Core Animation reads a begin time of 0 as "now" when an animation is added, which is why the
// engine gives its animations kBeginTimeAtZero and moves a layer start of exactly 0 to 30/600 s. Here there
// is no "now": 0 and kBeginTimeAtZero both mean the start of the superlayer's timeline. The engine's move of
// a 0 start to 0.05 s is its own rule and keeps its effect: such a layer appears 0.05 s after the start.
#pragma once

#include <limits>
#include <optional>

namespace graphics {

// What a layer or an animation shows outside its active interval.
enum class FillMode {
    Removed,    // nothing before and after (the default)
    Forwards,   // its end state after the interval
    Backwards,  // its start state before the interval
    Both,       // both of the above
};

bool fillsBackwards(FillMode mode);
bool fillsForwards(FillMode mode);

// The begin time that means "the start of the timeline" (the tiny positive value engines pass instead of 0).
inline constexpr double kBeginTimeAtZero = 1e-100;
// A duration without end: the default of a layer.
inline constexpr double kDurationForever = std::numeric_limits<double>::infinity();

struct LayerTiming {
    double beginTime = 0.0;              // seconds on the superlayer's timeline
    double duration = kDurationForever;  // seconds; 0 means the layer is never shown, whatever its fill
    FillMode fillMode = FillMode::Removed;

    // The layer's local time for its superlayer's local time `parentTime`, clamped to the interval while the
    // layer fills; nullopt when the layer is not shown at that time. The active interval is
    // [beginTime, beginTime + duration).
    std::optional<double> localTime(double parentTime) const;

    bool operator==(const LayerTiming&) const = default;
};

}  // namespace graphics
