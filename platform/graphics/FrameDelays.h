// graphics::FrameDelays — how long each frame of an animated picture asks to be shown, and the frame
// decoder's rule for delays too short to mean what they say (AnimatedImageFrame::shownDelay goes by it).
// The media side does not follow this rule: GIF and APNG files read as media, and the engine's animated
// pictures, are timed by media::AnimatedPictureTiming, whose rule shows a delay below 0.01 s or above 0.2 s
// for 0.1 s. The two readings differ for a delay of exactly 0.01 s (a tenth here, a hundredth there) and for
// delays above 0.2 s (kept here, a tenth there).
// Stateless; any thread.
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace graphics::FrameDelays {

// A delay of this many seconds or less is shown for kShortDelayShownFor instead: files carry 0 (and one
// hundredth) where they mean "as fast as the viewer likes", and viewers show such frames for a tenth.
inline constexpr double kShortDelayLimit = 0.01;
inline constexpr double kShortDelayShownFor = 0.1;

// How long a frame whose file asks for `fileDelay` seconds is shown.
inline double shownDelay(double fileDelay) {
    return fileDelay <= kShortDelayLimit + 1e-9 ? kShortDelayShownFor : fileDelay;
}

// The delay of each image of a GIF file exactly as its graphic control extensions write it, in hundredths
// of a second (0 stays 0; an image without such an extension reads as 0). One entry per whole image in
// file order (a file cut short or broken gives those before the break); nullopt when `data` is not a GIF.
// FFmpeg's GIF demuxer cannot tell 0 from 1 hundredth, hence this reader.
std::optional<QList<int>> gifHundredths(const QByteArray& data);

}  // namespace graphics::FrameDelays
