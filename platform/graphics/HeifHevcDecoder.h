// graphics::HeifHevcDecoder — libheif's decoder of HEVC-coded pictures, through libde265 with several
// worker threads. A photo's HEVC is usually coded so that its rows of blocks can be decoded side by side
// (wavefronts); libheif's own libde265 decoder uses one thread, which makes a 12 MP HEIC cost several times
// a JPEG of the same photo. Registered once by ImageDecodeHeif, above libheif's own; libheif then makes one
// decoder per picture (or grid tile), on the thread that decodes it.
#pragma once

struct heif_decoder_plugin;

namespace graphics {

class HeifHevcDecoder {
  public:
    static const heif_decoder_plugin* plugin();
    // libde265's worker threads for one picture.
    static int workerThreads();
};

}  // namespace graphics
