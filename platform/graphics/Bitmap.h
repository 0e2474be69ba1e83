// graphics::Bitmap — a block of 8-bit, 4-byte pixels in one of the four layouts the engine draws in, either
// owned or laid over memory that the caller owns (an output frame, an RGBA buffer for the effects engine).
// It is a thin value over QImage: copies of an owned bitmap share pixels until one is written; copies of a
// wrapped bitmap all write the caller's memory, which the caller keeps alive and unmoved for as long as any
// copy lives. A bitmap may be used from any thread, one thread at a time.
#pragma once

#include "platform/core/Error.h"

#include <QImage>
#include <QSize>

#include <optional>

namespace graphics {

// Byte order in memory of one pixel.
enum class PixelLayout {
    BGRAPremultipliedFirst,  // B G R A, premultiplied (32-bit little-endian, alpha first)
    BGRX,                    // B G R x, alpha ignored (32-bit little-endian, alpha skipped first)
    RGBAPremultipliedLast,   // R G B A, premultiplied (alpha last)
    RGBX,                    // R G B x, alpha ignored (alpha skipped last)
};

QImage::Format qImageFormat(PixelLayout layout);
std::optional<PixelLayout> pixelLayoutOf(QImage::Format format);
bool hasAlpha(PixelLayout layout);

class Bitmap {
  public:
    // The largest side and pixel count a bitmap may have; larger requests are refused.
    static constexpr int kMaxSide = 32768;
    static constexpr qint64 kMaxPixels = 256LL * 1024 * 1024;

    Bitmap() = default;

    // A new bitmap of `size` pixels, every byte 0 (transparent black, or black for the X layouts). Empty
    // (isNull) when the size is empty, too large or memory runs out.
    static Bitmap create(QSize size, PixelLayout layout);

    // A bitmap over caller memory of `byteCount` bytes: `size` pixels, rows `bytesPerRow` apart. Refused with
    // an error when the rows do not hold `size.width()` pixels, the buffer is shorter than the rows need, or
    // the pointer is null — so nothing drawn into it can land outside the caller's buffer.
    static std::optional<Bitmap> wrap(void* data, qsizetype byteCount, QSize size, qsizetype bytesPerRow,
                                      PixelLayout layout, core::Error* error = nullptr);

    // Any picture converted into `layout` (a copy unless it already is in that layout).
    static Bitmap fromImage(const QImage& image, PixelLayout layout);

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    QSize size() const { return image_.size(); }
    qsizetype bytesPerRow() const { return image_.bytesPerLine(); }
    PixelLayout layout() const { return layout_; }
    bool isWrapped() const { return external_ != nullptr; }

    // The first byte of the first row, for writing: the caller's memory for a wrapped bitmap; for an owned
    // one its own pixels, unshared from other copies first.
    uchar* bits();
    const uchar* constBits() const { return image_.constBits(); }

    // The pixels as a QImage for reading with Qt's image functions. Draw through a DrawingContext or
    // bits(), never through a copy of this QImage (a copy writes into pixels of its own).
    const QImage& image() const { return image_; }

    // A picture of the pixels as they are now that owns its own memory (the CGBitmapContextCreateImage
    // stand-in): later drawing into the bitmap does not change it.
    QImage makeImage() const;

  private:
    Bitmap(QImage image, PixelLayout layout, uchar* external)
        : image_(std::move(image)), layout_(layout), external_(external) {}

    QImage image_;
    PixelLayout layout_ = PixelLayout::BGRAPremultipliedFirst;
    uchar* external_ = nullptr;  // the caller's memory when wrapped
};

}  // namespace graphics
