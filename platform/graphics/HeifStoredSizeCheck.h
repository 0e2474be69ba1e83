// graphics::HeifStoredSizeCheck — whether the HEVC pictures a HEIC's primary picture is decoded from (the
// picture itself, or a grid's tiles, and its alpha plane) are stored at the sizes its header states. A
// decoder allocates what the stream says, not what the header says: a stream far larger than its header
// would cost gigabytes before the picture could be refused, and one smaller would be drawn squashed; so
// would a grid whose tiles, each true to its own header, are far larger than the grid. Read
// from the boxes and parameter sets only, before anything is decoded. Stateless; any thread.
#pragma once

#include "platform/graphics/HeifItemBoxes.h"
#include "platform/graphics/PictureFileFormat.h"

#include <QString>

#include <cstdint>

namespace graphics {

class HeifStoredSizeCheck {
  public:
    // A coded picture may be larger than it is shown by its conformance window, which pads it to whole
    // coding blocks: never by as much as HEVC's largest block.
    static constexpr std::uint32_t kLargestCodingBlock = 64;

    // Why the pictures decoded for item `primary` do not match their header, or a grid's tiles are out of
    // all proportion to it (larger than `limits` or holding far more than the grid shows); empty when
    // they match.
    static QString mismatch(const HeifItemBoxes& boxes, std::uint32_t primary,
                            const PictureDecodeLimits& limits);
    // Why one HEVC item does not match its header; empty when it does. `tile`: it is one of a grid's.
    static QString mismatchOfHevcItem(const HeifItem& item, bool tile);
};

}  // namespace graphics
