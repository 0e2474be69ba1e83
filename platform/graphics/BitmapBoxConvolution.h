// graphics::BitmapBoxConvolution — box convolution of 8-bit, 4-channel pixels with edges extended (pixels
// beyond the border repeat the border pixel), the blur that the blur areas of a clip use. Every channel is
// averaged as stored, whatever the layout. Stateless; callable from any thread at once.
#pragma once

#include "platform/core/Error.h"

#include <QImage>
#include <QRect>

#include <optional>

namespace graphics {

class BitmapBoxConvolution {
  public:
    // The largest kernel side accepted.
    static constexpr int kMaxKernel = 4095;

    // A new picture of the same size and format: each pixel the rounded mean of the kernelWidth x
    // kernelHeight pixels around it. Kernel sides must be odd and between 1 and kMaxKernel; the picture must
    // hold 32-bit pixels. Otherwise an error and no picture.
    static std::optional<QImage> convolve(const QImage& image, int kernelWidth, int kernelHeight,
                                          core::Error* error = nullptr);

    // Blurs only the pixels of `rect` (clipped to the picture) in place, as if that rectangle had been cut
    // out, convolved on its own (its own borders extended) and put back. Pixels outside stay as they are.
    static bool convolveRect(QImage& image, const QRect& rect, int kernelSize, core::Error* error = nullptr);
};

}  // namespace graphics
