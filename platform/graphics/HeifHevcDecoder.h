// graphics::HeifHevcDecoder — libheif's decoder of HEVC-coded pictures, through libde265 on threads of our
// choosing. A photo's HEVC is usually coded so that its rows of blocks can be decoded side by side
// (wavefronts); libheif's own libde265 decoder uses one thread, which makes a 12 MP HEIC cost several times
// a JPEG of the same photo. A grid of tiles, as phones write, is another matter: libheif already decodes its
// tiles side by side on threads of its own, so a tile is decoded on one thread. Hands libheif the stream's
// colour description with its planes, as libheif's own decoder does. Registered once by ImageDecodeHeif,
// above libheif's own; libheif then makes one decoder per picture (or tile), on the thread that decodes it.
#pragma once

#include <cstdint>

struct heif_decoder_plugin;

namespace graphics {

class HeifHevcDecoder {
  public:
    static const heif_decoder_plugin* plugin();

    // Held on the thread that asks libheif for a picture: decoders made on it decode the whole picture
    // with several threads; decoders made elsewhere (libheif's own threads, decoding a grid's tiles) with
    // one. Nests.
    class WholePictureScope {
      public:
        WholePictureScope();
        ~WholePictureScope();
        WholePictureScope(const WholePictureScope&) = delete;
        WholePictureScope& operator=(const WholePictureScope&) = delete;

      private:
        bool outer_;
    };

    // libde265's threads for one picture, given the cores this process may use: up to 4 for a whole
    // picture, 1 for a grid's tile (libheif runs the tiles side by side).
    static int workerThreadsFor(int usableCores, bool tileOfGrid);
    // The cores the calling thread may run on (its affinity), at least 1.
    static int usableCores();
    // Decoders made so far in this process that decode on `threads` threads.
    static std::uint64_t decodersStarted(int threads);
};

}  // namespace graphics
