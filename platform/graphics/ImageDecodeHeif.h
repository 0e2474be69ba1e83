// graphics::ImageDecodeHeif — the primary picture of a HEIC/HEIF file through libheif, with the file's
// rotation and mirroring applied, as BGRA premultiplied pixels. Used by ImageDecode; any thread.
#pragma once

#include "platform/graphics/ImageDecode.h"

namespace graphics {

class ImageDecodeHeif {
  public:
    static DecodedImage decode(const QByteArray& data, const PictureDecodeLimits& limits);
};

}  // namespace graphics
