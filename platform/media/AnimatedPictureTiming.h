// media::AnimatedPictureTiming — how long each frame of an animated picture (GIF, APNG) is shown, by the
// one rule of the engine's picture reader: a delay below 0.01 s or above 0.2 s is shown for 0.1 s (files
// carry 0 where they mean "as fast as the viewer likes", and viewers show frames no longer than that
// bound), delays from 0.01 s to 0.2 s stand; the bounds are compared at single precision, as the delay
// is read. The media framework's demuxers know only the lower bound, so the frames read as media are
// re-timed by a FrameClock: a picture read as frames and the same file read as media last equally long.
// A picture read as frames picks the frame shown at a time (`frameIndexAt`) by the rule video frames are
// picked by, its frames' starts counted in ticks of kFrameTimeBase as FrameClock counts them.
//
// The rule: stateless, any thread. A FrameClock belongs to one demuxing context and its thread.
#pragma once

#include "platform/media/FFmpegPtr.h"
#include "platform/media/Time.h"

#include <vector>

namespace media::AnimatedPictureTiming {

inline constexpr double kShortestShown = 0.01;
inline constexpr double kLongestShown = 0.2;
inline constexpr double kShownOtherwise = 0.1;

// How long a frame whose file asks for `fileDelay` seconds is shown.
double shownDelay(double fileDelay);

// The clock of an animated picture's frame times where no stream gives one: fine enough for a GIF's
// hundredths and an APNG's fractions alike (FFmpeg's APNG reader counts in it too).
inline constexpr AVRational kFrameTimeBase{1, 100000};

// `seconds` in ticks of `timeBase`, to the nearest.
int64_t ticksOf(double seconds, AVRational timeBase);

// The index of the frame shown at `time` of a picture that loops frames lasting `durations` ticks of
// `timeBase` each: the last frame whose start is at or before `time` within the loop, by the rule video
// frames are picked by. 0 for times at or before the start, times that are no number and durations that
// add up to nothing; -1 without frames.
int frameIndexAt(const std::vector<int64_t>& durations, AVRational timeBase, const Time& time);

// Whether the demuxer of this name reads animated pictures.
bool isAnimatedPictureFormat(const char* demuxerName);

// Sets the demuxer options that give the rule's lower bound ("gif", "apng"); others are left alone.
void setDemuxerOptions(const char* demuxerName, AVDictionary** options);

// Re-times the packets of an animated picture read in order from its start: each packet's duration
// becomes the shown delay, its time the sum of the shown delays before it. For other formats it leaves
// packets alone. Reading must start over (a fresh context, `reset`) after any seek.
class FrameClock {
  public:
    void reset(const AVFormatContext* context);
    void apply(const AVFormatContext* context, AVPacket* packet);
    bool isActive() const { return active_; }

  private:
    bool active_ = false;
    std::vector<int64_t> next_;  // per stream: the time of its next packet
};

}  // namespace media::AnimatedPictureTiming
