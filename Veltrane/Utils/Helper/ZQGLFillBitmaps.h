// ZQGLFillBitmaps — the memory of one compositor's background fill, kept from frame to frame: the
// picture's RGBA copy handed to the effects engine, the engine's RGBA output, and the picture made from
// that output. A fill of the sizes of the last one writes into the same memory again.
//
// Why: a fill at 1280x720 moves about 10 MB through these three. Made anew for each frame, they are given
// back to the allocator at the frame's end, and glibc hands free memory at the top of a thread's heap back
// to the system (whether it does depends on what else that heap holds, such as what was left by a large
// photo's decode); the next frame then faults every page of them in again, thousands of faults a frame.
// Kept, they stay in use and are never given back.
//
// Ownership and threads: one compositor owns it and uses it under its frame lock; it is not locked itself.
//
//   ZQGLFillBitmaps kept;
//   const auto input = kept.input(picture);                 // RGBA bytes of the picture
//   engineFill(kept.output(size).data(), input.data(), ...); // the engine writes the output bitmap
//   const QImage filled = kept.picture(size);
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <span>
#include <vector>

class ZQGLFillBitmaps {
  public:
    // The picture's pixels as RGBA bytes, alpha premultiplied, rows of exactly width x 4 bytes, top row
    // first, in the kept input bitmap; empty for a null picture or when memory runs out.
    std::span<const uint8_t> input(const QImage& image);
    // The kept output bitmap of `size` (width x 4 x height bytes, whatever it held before); empty for an
    // empty size or when memory runs out.
    std::span<uint8_t> output(QSize size);
    // The output bitmap of `size` as a picture (Format_ARGB32_Premultiplied). Written into the picture this
    // call answered last time when no one holds that one any more; a picture still held elsewhere is never
    // changed. Null when the output bitmap does not hold `size` or memory runs out.
    QImage picture(QSize size);

  private:
    std::vector<uint8_t> input_, output_;
    QSize outputSize_;
    QImage picture_;
};
