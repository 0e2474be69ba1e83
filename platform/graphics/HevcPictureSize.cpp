#include "platform/graphics/HevcPictureSize.h"

#include <vector>

namespace graphics {

namespace {

constexpr int kSpsNalType = 33;
// The SPS fields up to the conformance window need far fewer bytes; a longer one is read only so far.
constexpr std::size_t kBytesRead = 256;

// Reads the SPS's bits (emulation prevention bytes already removed); every read is checked against the end.
class BitReader {
  public:
    explicit BitReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    bool bits(int count, std::uint32_t* out) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (at_ >= bytes_.size() * 8) return false;
            value = value << 1 | ((bytes_[at_ / 8] >> (7 - at_ % 8)) & 1u);
            ++at_;
        }
        *out = value;
        return true;
    }

    bool skip(std::size_t count) {
        if (count > bytes_.size() * 8 - at_) return false;
        at_ += count;
        return true;
    }

    // ue(v): Exp-Golomb; the values here fit 32 bits, longer codes are refused.
    bool unsignedGolomb(std::uint32_t* out) {
        int zeros = 0;
        std::uint32_t bit = 0;
        while (true) {
            if (!bits(1, &bit)) return false;
            if (bit) break;
            if (++zeros > 31) return false;
        }
        std::uint32_t rest = 0;
        if (!bits(zeros, &rest)) return false;
        *out = std::uint32_t((std::uint64_t(1) << zeros) - 1 + rest);
        return true;
    }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

// The payload after the NAL header without the emulation prevention bytes (00 00 03 → 00 00).
std::vector<std::uint8_t> payloadOf(const std::uint8_t* nal, std::size_t size) {
    std::vector<std::uint8_t> out;
    int zeros = 0;
    for (std::size_t i = 2; i < size && out.size() < kBytesRead; ++i) {
        if (zeros >= 2 && nal[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = nal[i] == 0 ? zeros + 1 : 0;
        out.push_back(nal[i]);
    }
    return out;
}

// profile_tier_level(1, maxSubLayersMinus1): only skipped, its length depends on the sub-layers it describes.
bool skipProfileTierLevel(BitReader& reader, std::uint32_t maxSubLayersMinus1) {
    // general profile space, tier, profile, 32 compatibility flags, 48 constraint bits, level.
    if (!reader.skip(2 + 1 + 5 + 32 + 48 + 8)) return false;
    bool profilePresent[8] = {}, levelPresent[8] = {};
    for (std::uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        std::uint32_t flag = 0;
        if (!reader.bits(1, &flag)) return false;
        profilePresent[i] = flag;
        if (!reader.bits(1, &flag)) return false;
        levelPresent[i] = flag;
    }
    if (maxSubLayersMinus1 > 0 && !reader.skip(2 * (8 - maxSubLayersMinus1))) return false;
    for (std::uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i] && !reader.skip(88)) return false;
        if (levelPresent[i] && !reader.skip(8)) return false;
    }
    return true;
}

}  // namespace

bool HevcPictureSize::isSequenceParameterSet(const std::uint8_t* nal, std::size_t size) {
    return nal && size >= 2 && ((nal[0] >> 1) & 0x3f) == kSpsNalType;
}

std::optional<HevcPictureSize> HevcPictureSize::fromSequenceParameterSet(const std::uint8_t* nal,
                                                                         std::size_t size) {
    if (!isSequenceParameterSet(nal, size)) return std::nullopt;
    const std::vector<std::uint8_t> payload = payloadOf(nal, size);
    BitReader reader(payload);
    std::uint32_t maxSubLayersMinus1 = 0;
    // sps_video_parameter_set_id (4 bits), then the sub-layers, then the temporal nesting flag.
    if (!reader.skip(4) || !reader.bits(3, &maxSubLayersMinus1) || maxSubLayersMinus1 > 6 || !reader.skip(1))
        return std::nullopt;
    if (!skipProfileTierLevel(reader, maxSubLayersMinus1)) return std::nullopt;

    std::uint32_t spsId = 0, chromaFormat = 0, separatePlanes = 0;
    if (!reader.unsignedGolomb(&spsId) || spsId > 15 || !reader.unsignedGolomb(&chromaFormat) ||
        chromaFormat > 3)
        return std::nullopt;
    if (chromaFormat == 3 && !reader.bits(1, &separatePlanes)) return std::nullopt;

    HevcPictureSize result;
    std::uint32_t cropped = 0;
    if (!reader.unsignedGolomb(&result.codedWidth) || !reader.unsignedGolomb(&result.codedHeight) ||
        !reader.bits(1, &cropped))
        return std::nullopt;
    if (result.codedWidth == 0 || result.codedHeight == 0) return std::nullopt;

    std::uint64_t left = 0, right = 0, top = 0, bottom = 0;
    if (cropped) {
        std::uint32_t offsets[4] = {};
        for (std::uint32_t& offset : offsets)
            if (!reader.unsignedGolomb(&offset)) return std::nullopt;
        left = offsets[0], right = offsets[1], top = offsets[2], bottom = offsets[3];
    }
    // The window is counted in chroma samples: two luma samples a step where chroma is halved that way.
    const bool chromaPlanes = chromaFormat != 0 && !separatePlanes;
    const std::uint64_t stepX = chromaPlanes && chromaFormat != 3 ? 2 : 1;
    const std::uint64_t stepY = chromaPlanes && chromaFormat == 1 ? 2 : 1;
    const std::uint64_t cropX = stepX * (left + right), cropY = stepY * (top + bottom);
    if (cropX >= result.codedWidth || cropY >= result.codedHeight) return std::nullopt;
    result.shownWidth = std::uint32_t(result.codedWidth - cropX);
    result.shownHeight = std::uint32_t(result.codedHeight - cropY);
    return result;
}

}  // namespace graphics
