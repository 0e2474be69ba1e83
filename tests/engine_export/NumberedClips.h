// Clips a case makes with the ffmpeg tool whose every frame carries its number as a stripe of eight
// blocks along the top of the picture, black for 0 and white for 1, lowest bit leftmost: numbers up to 255,
// where the grey block of the fixtures stops short of 73. A block neither dark nor light (a grey picture
// made up for a frame that did not decode) reads as no number.
#pragma once

#include "ExportTestSupport.h"
#include "MediaTestSupport.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace exporttest {

// The filter that draws the stripe (16 x 16 blocks, 128 pixels wide) over a YUV 4:2:0 picture.
inline QString stripeFilter() {
    return QStringLiteral(
        "format=yuv420p,geq="
        "lum='if(lt(Y\\,16)*lt(X\\,128)\\,16+219*mod(floor(N/pow(2\\,floor(X/16)))\\,2)\\,lum(X\\,Y))':"
        "cb='if(lt(Y\\,8)*lt(X\\,64)\\,128\\,cb(X\\,Y))':cr='if(lt(Y\\,8)*lt(X\\,64)\\,128\\,cr(X\\,Y))'");
}

// Makes `path`: `seconds` of 320 x 180 numbered pictures at `rate` frames a second, with `before` placed
// before the picture input (an -itsoffset), `inputs` after it (a sound) and `output` (codecs, muxer
// options) before the path. Answers whether the tool succeeded.
inline bool makeNumberedClip(const QString& path, int rate, double seconds, const QStringList& output,
                             const QStringList& inputs = {}, const QStringList& before = {}) {
    const QString source = QStringLiteral("testsrc2=size=320x180:rate=%1:duration=%2").arg(rate).arg(seconds);
    return mediatest::runFfmpeg(before + QStringList{"-f", "lavfi", "-i", source} + inputs +
                                QStringList{"-vf", stripeFilter()} + output + QStringList{path});
}

// The number in a picture's stripe, or -1 when a block is neither dark nor light.
inline int stripeNumber(const QImage& image) {
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const double grey = mediatest::meanGrey(image, QRect(bit * 16 + 4, 4, 8, 8));
        if (grey > 176)
            number |= 1 << bit;
        else if (grey >= 80)
            return -1;
    }
    return number;
}

// The stripe numbers of every frame of the file's first video track, in order.
inline std::vector<int> stripeNumbers(const QString& path) {
    std::vector<int> numbers;
    for (const media::VideoFrame& frame : framesOf(path)) numbers.push_back(stripeNumber(frame.image));
    return numbers;
}

// `from`, `from` - 1, … down to `to`.
inline std::vector<int> countingDown(int from, int to = 0) {
    std::vector<int> numbers;
    for (int n = from; n >= to; --n) numbers.push_back(n);
    return numbers;
}

}  // namespace exporttest
