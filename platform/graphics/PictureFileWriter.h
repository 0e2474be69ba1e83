// graphics::PictureFileWriter — writes pictures to files: JPEG at a quality, and animated GIF from frames
// with their delays. A file is written whole under a temporary name and then renamed over the target, so a
// failed write never leaves a half-written file behind and never spoils an existing one. Stateless; any
// thread.
#pragma once

#include "platform/core/Error.h"

#include <QImage>
#include <QList>
#include <QString>

namespace graphics {

struct GifFrame {
    QImage image;
    double delay = 0.1;  // seconds; written in hundredths of a second, at least one
};

class PictureFileWriter {
  public:
    static const QString kErrorDomain;
    enum ErrorCode { NothingToWrite = 1, CannotWrite, EncoderFailed };

    // `quality` from 0 (smallest) to 1 (best). Transparent parts come out black. A null error on success.
    static core::Error writeJpeg(const QImage& image, const QString& path, double quality);

    // Frames in order, each shown for its delay. The canvas is the first frame's size; a frame of another
    // size is drawn at the canvas's top-left corner. `loopCount` is the GIF loop value: 0 repeats for ever,
    // n > 0 is written as n, and -1 writes no loop instruction.
    static core::Error writeGif(const QList<GifFrame>& frames, const QString& path, int loopCount = 0);
};

}  // namespace graphics
