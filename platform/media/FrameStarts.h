// media::ff::FrameStarts — when a video frame counts as started, the one rule by which every reader of a
// video (preview, export, thumbnails, re-exports) picks the frame shown at a time: the last frame that has
// started by then. Internal to platform/media; a plain value, any thread.
//
// A frame starts where its stream stores it, except for what the container's clock does to that start:
// - Rounding. Matroska, WebM and FLV count whole milliseconds, an MP4 any time scale (600, 1000) that need
//   not divide a frame's length: a 30 fps frame 2, which starts at 66.67 ms, is stored at 67 ms.
// - Wandering. A phone stamps each frame as it was captured, up to a millisecond either side of its rate's
//   grid.
// Either way the stored start lies just after the instant the frame stands for, where a timeline of the
// same rate asks for it; taken as stored, the frame before would show twice and this one never. So a frame
// whose stored start lies at most the slack after a point of its stream's frame grid (whole frame lengths
// at the stream's rate from where the times asked for start, the asset's time 0; not from the first
// frame's stamp, which may be rounded itself) counts from that point. The slack is a millisecond
// plus one tick of the clock, which covers the rounding and the wandering together, and never more than an
// eighth of a frame: a source at twice a timeline's rate still gives every other frame, and a frame shows
// early by no more than that. A frame on the grid, or away from it (a variable rate), starts as stored, so
// where the clock is exact a frame shows from its own start exactly; so do the frames of an animated
// picture, whose clock the program keeps itself (exact()).
#pragma once

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
}

#include <algorithm>
#include <cstdint>

namespace media::ff {

class FrameStarts {
  public:
    // Every frame starts where it is stored.
    static FrameStarts exact() { return FrameStarts(); }

    // The grid of a stream counted in `timeBase`, a frame every 1/`frameRate` from `origin` (an unknown
    // rate: exact).
    static FrameStarts onGrid(AVRational timeBase, AVRational frameRate, int64_t origin) {
        FrameStarts starts;
        if (timeBase.num <= 0 || timeBase.den <= 0 || frameRate.num <= 0 || frameRate.den <= 0) return starts;
        // A frame's length in ticks: (1 / frameRate) / timeBase.
        av_reduce(&starts.stepNum_, &starts.stepDen_, int64_t(timeBase.den) * frameRate.den,
                  int64_t(timeBase.num) * frameRate.num, INT32_MAX);
        if (starts.stepNum_ <= 0 || starts.stepDen_ <= 0) return exact();
        const int64_t millisecond =
            av_rescale_rnd(1, timeBase.den, int64_t(timeBase.num) * 1000, AV_ROUND_UP);
        const int64_t eighth = starts.stepNum_ / (8 * int64_t(starts.stepDen_));
        starts.slack_ = std::min(millisecond + 1, eighth);
        starts.origin_ = origin;
        return starts;
    }

    // The tick from which the frame stored at `frameStart` counts as started.
    int64_t startOf(int64_t frameStart) const {
        if (slack_ <= 0 || frameStart < origin_) return frameStart;
        const int64_t index = av_rescale_rnd(frameStart - origin_, stepDen_, stepNum_, AV_ROUND_DOWN);
        // The grid point taken down to its tick: at most a tick early, as the time asked is taken down.
        const int64_t gridPoint = origin_ + av_rescale_rnd(index, stepNum_, stepDen_, AV_ROUND_DOWN);
        return frameStart - gridPoint <= slack_ ? gridPoint : frameStart;
    }

    // Whether the frame stored at `frameStart` has started by `ts`, the time asked taken down to the tick at
    // or before it (toStreamTs).
    bool startedBy(int64_t frameStart, int64_t ts) const { return startOf(frameStart) <= ts; }

  private:
    int stepNum_ = 0, stepDen_ = 1;  // a frame's length in ticks, stepNum_ / stepDen_
    int64_t origin_ = 0;
    int64_t slack_ = 0;  // 0: exact
};

}  // namespace media::ff
