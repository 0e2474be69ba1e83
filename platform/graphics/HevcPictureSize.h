// graphics::HevcPictureSize — the size a HEVC stream codes its pictures at, read from one sequence
// parameter set (SPS) NAL unit without decoding anything: the coded size and the size shown once its
// conformance window is cropped off. Lets a HEIC's stated size be held against its stream before a decoder
// allocates a picture of the stream's size. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace graphics {

struct HevcPictureSize {
    // pic_width/height_in_luma_samples: what a decoder allocates.
    std::uint32_t codedWidth = 0, codedHeight = 0;
    // After the conformance window: what a decoder hands out.
    std::uint32_t shownWidth = 0, shownHeight = 0;

    // `nal` is one whole NAL unit (its 2-byte header first, no start code); nullopt when it is not an SPS or
    // its fields run past its end or out of range.
    static std::optional<HevcPictureSize> fromSequenceParameterSet(const std::uint8_t* nal, std::size_t size);
    static bool isSequenceParameterSet(const std::uint8_t* nal, std::size_t size);
};

}  // namespace graphics
