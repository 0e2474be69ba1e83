// The picture <-> RGBA bitmap conversions behind ZQOpenGLTransitionHelper, and the CPU stand-in for the
// background fill. Plain functions on values; any thread.
#pragma once

#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"

#include <QImage>
#include <QSize>

#include <optional>
#include <span>
#include <vector>

namespace zqgl {

// `image` drawn into a new RGBA bitmap of the format's size (scaled smoothly when the sizes differ);
// nothing for a null picture, an invalid format or when memory runs out (each logged).
std::optional<std::vector<uint8_t>> imageToRgba(const QImage& image, const GLTransitionImageFormat& format);

// A picture with pixels of its own (Format_ARGB32_Premultiplied) from an RGBA bitmap; null when the
// format is invalid or the bitmap holds fewer than its total bytes (logged).
QImage rgbaToImage(std::span<const uint8_t> bitmap, const GLTransitionImageFormat& format);

// `image` fitted, aspect kept and centred, into an opaque black picture of `size` (black alone for a null
// picture); what the background fill shows when the engine cannot draw it.
QImage fitOverBlack(const QImage& image, QSize size);

}  // namespace zqgl
