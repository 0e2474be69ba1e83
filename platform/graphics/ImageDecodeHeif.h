// graphics::ImageDecodeHeif — the primary picture of a HEIC/HEIF file through libheif, with the file's
// rotation and mirroring applied, as BGRA premultiplied pixels; or only its size as shown, from the file's
// boxes without decoding a pixel. Used by ImageDecode; any thread.
#pragma once

#include "platform/graphics/ImageDecode.h"

namespace graphics {

class ImageDecodeHeif {
  public:
    static DecodedImage decode(const QByteArray& data, const PictureDecodeLimits& limits);
    // The size libheif states for the primary picture, after its rotation, mirroring and cropping: the
    // size its decode has. A picture over the bounds answers TooLarge with that size; one whose header
    // gives no size, or whose stream is stored at another size than its header says (read from the
    // stream's parameter sets, nothing decoded), answers Damaged saying so. decode() refuses them alike
    // before decoding.
    static PictureInfo readInfo(const QByteArray& data, const PictureDecodeLimits& limits);

    // Whole decodes of HEIC pictures started in this process so far (the costly part of a HEIC).
    static quint64 decodesStarted();
};

}  // namespace graphics
