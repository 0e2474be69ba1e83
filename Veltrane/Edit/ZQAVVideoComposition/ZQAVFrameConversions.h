// ZQAVFrameConversions — how the compositors move a picture between its forms and place it in the frame:
// source frames and output buffers (BGRA QImages of the reader), plain pictures, placed pictures (a
// picture with the rectangle it covers in the frame's plane, what a filter graph would call an image with
// an extent) and the RGBA byte buffers of the OpenGL effects engine; the fit rules; and the black picture
// behind every frame.
//
// Coordinates: a placed picture's `extent` is measured from the frame's bottom-left corner, y up, like the
// fit rules; drawing flips it into the buffer's top-left rows.
//
// Class functions only, no state except the black picture, which is read once from the engine bundle
// ("Veltrane.bundle/black.png") and shared (thread-safe). Any thread; several at once.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <vector>

// A picture drawn scaled into `extent` of an unbounded plane; outside the extent the plane is clear.
struct ZQAVPlacedImage {
    QImage image;
    QRectF extent;
    bool isNull() const { return image.isNull() || extent.isEmpty(); }
};

class ZQAVFrameConversions {
  public:
    // ---- Fit rules ----

    // The frame fitted to `renderSize`, without bars: the picture scaled by s (the fit of
    // imageFixedWithImage) to floor(w × s) × floor(h × s) pixels. A null frame or an empty size gives a null
    // picture.
    static QImage pixelBufferrRefFixedWithpixelBufferRef(const QImage& pixelBuffer, const QSize& renderSize);
    // The pixel size pixelBufferrRefFixedWithpixelBufferRef gives a picture of `imageSize`, when a picture
    // of that size comes out of it unscaled; `imageSize` otherwise (or for an empty size).
    static QSize fixedPixelSize(const QSize& imageSize, const QSize& renderSize);
    // The picture fitted into `renderSize`: s = H / h when W / H > w / h, else W / w; placed at
    // (floor((W − w′) / 2), floor((H − h′) / 2)) with w′ = floor(w × s), h′ = floor(h × s), its size w × s
    // by h × s.
    static ZQAVPlacedImage imageFixedWithImage(const QImage& image, const QSize& renderSize);
    // Where a picture of `imageSize` fits inside `destination`: the same scale rule, centred, fractions kept,
    // measured from the destination's corner (its origin is not added).
    static QRectF frameFixedWithImageRef(const QSizeF& imageSize, const QRectF& destination);
    // Whether every pixel of a 32-bit picture with alpha (straight or premultiplied) has full alpha.
    static bool isOpaque(const QImage& image);
    // Copies `picture` into `into` (both Format_ARGB32_Premultiplied, of one size) when every pixel of
    // `picture` has full alpha, reading each row once for both; false otherwise, with the rows before the
    // first translucent one copied and the rest of `into` as it was.
    static bool copyIfOpaque(const QImage& picture, QImage& into);

    // ---- Drawing into an output buffer (BGRA, QImage::Format_ARGB32_Premultiplied) ----

    // Black over the whole buffer, then `image` (may be null) in the fitted rectangle. A buffer that cannot
    // be drawn on is left as it is ("CGContextRef gc" to the system log).
    static void renderImageRefToBuffer(const QImage& image, QImage& buffer);
    // `image` over the whole buffer (no black first); a null image leaves the buffer alone.
    static void drawFullFrame(const QImage& image, QImage& buffer);

    // ---- Placed pictures ----

    // Over black of `renderSize`: the black brought to the size with imageResizeWithImage, then the picture
    // composed over it (source over). The result covers exactly (0, 0, W, H).
    static ZQAVPlacedImage imageAppendBgWithImage(const ZQAVPlacedImage& image, const QSize& renderSize);
    // Scaled to fill `newSize` (the larger of the two axis ratios), then cropped to (0, 0, W, H).
    static ZQAVPlacedImage imageResizeWithImage(const ZQAVPlacedImage& image, const QSizeF& newSize);
    // The placed picture rendered over its extent: a picture of the extent's size in whole pixels.
    static QImage imageRefFromCIImage(const ZQAVPlacedImage& image);

    // ---- The engine's byte buffers ----

    // An RGBA buffer (rows of 4 × W bytes, top row first, alpha premultiplied) of `renderSize`, holding
    // `image` drawn into (0, 0, W, H). The buffer is made for the render size and drawn at the render size,
    // whatever the picture's own size. Empty for an empty size.
    static std::vector<uint8_t> imageFixedAndAppendBgWithImage(const QImage& image, const QSize& renderSize);

    // ---- Other forms ----

    // A buffer of the picture's size holding it over nothing (premultiplied ARGB); null for a null picture.
    static QImage pixelBufferFromCGImage(const QImage& image);
    // The buffer's whole picture, as a plain picture.
    static QImage createSourceImageFromBuffer(const QImage& pixelBuffer);

    // ---- The black picture ----

    // "black.png" of the engine bundle, read on the first call that finds it and kept; a null picture while
    // it cannot be read (the next call tries again).
    static QImage blackBgImageRef();

  private:
    // The black picture brought to `renderSize` by imageResizeWithImage, kept for the last few sizes: every
    // picture of a transition is laid over it.
    static ZQAVPlacedImage blackBackgroundForSize(const QSize& renderSize);
};
