// Pixel conversion between decoded YUV frames and BGRA pictures through swscale, honouring the colour
// matrix and range tags: BT.601, BT.709 or BT.2020 matrix, limited or full range. Untagged streams are read
// as limited range with BT.601 below 720 lines and BT.709 from 720 lines up (the usual convention for
// untagged SD and HD video). 8-bit 4:2:0 frames at the picture's own size go through the direct
// conversions of Yuv420Conversion.h, everything else through swscale. One converter per decoder or
// writer; not thread-safe.
#pragma once

#include "platform/media/FFmpegPtr.h"
#include "platform/media/PicturePool.h"
#include "platform/media/VideoFrame.h"

#include <optional>

namespace media {

// The tags a converter actually applies: an unspecified matrix resolved by picture height, an
// unspecified range resolved to limited. Other fields are kept.
ColorTags resolvedColorTags(const ColorTags& tags, int height);

class FrameToBgra {
public:
    // `frame` (any pixel format swscale reads) to a BGRA picture of the same size, or of `size` when one
    // is given (scaled by area in the same pass); null on failure.
    QImage convert(const AVFrame* frame, const ColorTags& streamTags, const QSize& size = QSize());

private:
    // A picture of `size` for the next frame, its memory reused from frames already let go.
    QImage newPicture(const QSize& size);

    ff::SwsPtr context_;
    int width_ = 0, height_ = 0, format_ = -1;
    QSize outSize_;
    ColorTags tags_;
    std::optional<PicturePool> pictures_;
};

class BgraToYuv {
public:
    // `threads`: how many threads one conversion uses; 0 lets the picture's height decide.
    explicit BgraToYuv(int threads = 0) : threads_(threads) {}

    // Scales and converts `image` into `frame`, which must be allocated with its format and size set;
    // encodes with the resolved `tags`. Answers false on failure.
    bool convert(const QImage& image, AVFrame* frame, const ColorTags& tags);

private:
    ff::SwsPtr context_;
    int threads_ = 0;
    int srcWidth_ = 0, srcHeight_ = 0, dstWidth_ = 0, dstHeight_ = 0, dstFormat_ = -1;
    ColorTags tags_;
};

}  // namespace media
