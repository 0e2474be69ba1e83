// GifFrameDelays — the delay each image of a GIF file asks for, read from its graphic control extensions
// exactly as written (hundredths of a second; 0 stays 0, and an image without such an extension reads as
// 0). The frame decoder's demuxer turns a 0 delay into one hundredth, which would make a GIF meant for
// the usual 0.1 s fallback play ten times too fast. Stateless; any thread.
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace GifFrameDelays {

// One entry per whole image in file order (a file cut short or broken gives those before the break);
// nullopt when `data` is not a GIF.
std::optional<QList<int>> read(const QByteArray& data);

}  // namespace GifFrameDelays
