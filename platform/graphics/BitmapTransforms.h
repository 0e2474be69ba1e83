// graphics::BitmapTransforms — whole-picture operations that make a new picture: cropping, rotation with
// mirroring into the bounding box, and high-quality (Lanczos) scaling. Stateless; callable from any thread
// at once. A null picture or an unusable size gives a null picture.
#pragma once

#include "platform/graphics/Bitmap.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace graphics {

class BitmapTransforms {
  public:
    // The part of `image` inside `rect` (pixels, origin at the top-left corner), clipped to the picture;
    // null when nothing of the rectangle lies on it.
    static QImage cropped(const QImage& image, const QRect& rect);

    // The picture turned by `radians` (counter-clockwise as seen, like a y-up bitmap) and mirrored — left to
    // right when `mirrorX`, top to bottom when `mirrorY`, applied before the turn — drawn centred into a
    // new bitmap of `layout` as large as the turned picture's bounding box (whole pixels, truncated).
    // Corners the picture does not cover stay transparent (black in the X layouts).
    static QImage rotatedMirrored(const QImage& image, double radians, bool mirrorX, bool mirrorY,
                                  PixelLayout layout = PixelLayout::BGRAPremultipliedFirst);

    // The size of the bounding box rotatedMirrored() makes for a picture of `size`.
    static QSize rotatedBounds(QSize size, double radians);

    // The picture resampled to `size` with a Lanczos filter. Keeps the picture's layout when it is one of
    // the four bitmap layouts, otherwise answers BGRA premultiplied.
    static QImage scaled(const QImage& image, QSize size);
};

}  // namespace graphics
