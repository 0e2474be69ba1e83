// graphics::FrameDelays — how long each frame of an animated picture (GIF, APNG) is shown: the one rule
// that the frame decoder, the engine's animated pictures and the media framework's reading of such files
// all go by, and the readers of the delays as the files write them. As browsers show these files, a delay
// of a hundredth of a second or less (files carry 0 where they mean "as fast as the viewer likes") is shown
// for a tenth; every longer delay is shown as written, however long.
// Stateless; any thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstring>
#include <optional>

namespace graphics::FrameDelays {

// A delay of this many seconds or less is shown for kShortDelayShownFor instead.
inline constexpr double kShortDelayLimit = 0.01;
inline constexpr double kShortDelayShownFor = 0.1;

// How long a frame whose file asks for `fileDelay` seconds is shown. The limit is compared with room for
// the rounding of a delay read as a fraction (an APNG's 1/100).
inline double shownDelay(double fileDelay) {
    return fileDelay <= kShortDelayLimit + 1e-9 ? kShortDelayShownFor : fileDelay;
}

// The delay of each image of a GIF file exactly as its graphic control extensions write it, in hundredths
// of a second (0 stays 0; an image without such an extension reads as 0). One entry per whole image in
// file order (a file cut short or broken gives those before the break); nullopt when `data` is not a GIF.
// FFmpeg's GIF demuxer cannot tell 0 from 1 hundredth, hence this reader.
std::optional<QList<int>> gifHundredths(const QByteArray& data);

// The delay, in seconds, that an APNG frame control chunk gives, from the chunk's bytes as the file holds
// them (length, "fcTL", data): a packet of FFmpeg's APNG demuxer starts with its frame's. A zero denominator
// means hundredths of a second, as the format has it. nullopt when the `size` bytes hold no such chunk.
// FFmpeg's own reading of it overflows beyond about 21,000 s, hence this reader.
inline std::optional<double> apngDelay(const unsigned char* chunk, qsizetype size) {
    if (!chunk || size < 34 || std::memcmp(chunk + 4, "fcTL", 4) != 0) return std::nullopt;
    const quint16 numerator = qFromBigEndian<quint16>(chunk + 28);
    const quint16 denominator = qFromBigEndian<quint16>(chunk + 30);
    return double(numerator) / (denominator == 0 ? 100 : denominator);
}

}  // namespace graphics::FrameDelays
