// graphics::FrameDelays — how long each frame of an animated picture asks to be shown, and the one rule for
// delays too short to mean what they say. Every reader of animated pictures goes by these: the frame
// decoder (AnimatedImageDecode), and the media framework's GIF and APNG demuxers, which are set to the same
// rule, so a picture read as frames and the same file read as media show each frame equally long.
// Stateless; any thread. The rule's constants need no library (the media framework uses them alone).
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace graphics::FrameDelays {

// A delay of this many seconds or less is shown for kShortDelayShownFor instead: files carry 0 (and one
// hundredth) where they mean "as fast as the viewer likes", and viewers show such frames for a tenth.
inline constexpr double kShortDelayLimit = 0.01;
inline constexpr double kShortDelayShownFor = 0.1;

// The rule in GIF's hundredths and in APNG's frames per second, for demuxers that take it that way:
// delays under kGifMinimumHundredths, and delays of 1/(kApngMaximumFps + 1) s or less, are shown for
// kShortDelayShownFor.
inline constexpr int kGifMinimumHundredths = 2;
inline constexpr int kApngMaximumFps = 99;
inline constexpr int kShownForHundredths = 10;
inline constexpr int kShownForFps = 10;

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
