// media::AnimatedPictureTiming — the frame times of an animated picture (GIF, APNG) read as media, by the
// program's one rule for how long such a frame is shown (graphics::FrameDelays::shownDelay: a delay of a
// hundredth or less shows for a tenth, every longer one as written). FFmpeg's GIF and APNG demuxers replace
// short delays by options of their own, which `setDemuxerOptions` sets to that rule; a FrameClock then lays
// the frames end to end by their shown delays, so that a picture read as frames and the same file read as
// media show the same frame at every time and last equally long.
// A picture read as frames picks the frame shown at a time (`frameIndexAt`) by the rule video frames are
// picked by (FrameStarts.h) on a clock the program keeps itself, so exactly: each frame from its own start,
// its frames' starts counted in ticks of kFrameTimeBase as FrameClock counts them.
//
// The functions: stateless, any thread. A FrameClock belongs to one demuxing context and its thread.
#pragma once

#include "platform/media/FFmpegPtr.h"
#include "platform/media/Time.h"

#include <vector>

namespace media::AnimatedPictureTiming {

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

// Sets the options under which the demuxer of this name ("gif", "apng") replaces exactly the delays that the
// rule shows for a tenth, and by a tenth; others are left alone.
void setDemuxerOptions(const char* demuxerName, AVDictionary** options);

// Times the packets of an animated picture read in order from its start: each packet lasts the shown
// delay of its frame (an APNG frame's delay read from its control chunk as the frame decoder reads it,
// beyond the range of FFmpeg's own reading; a GIF's from the packet's duration), and starts at the sum of
// the shown delays before it. For other formats it leaves packets alone. Reading must start over (a fresh
// context, `reset`) after any seek.
class FrameClock {
  public:
    void reset(const AVFormatContext* context);
    void apply(const AVFormatContext* context, AVPacket* packet);
    bool isActive() const { return active_; }

  private:
    bool active_ = false;
    bool apng_ = false;
    std::vector<int64_t> next_;  // per stream: the time of its next packet
};

}  // namespace media::AnimatedPictureTiming
