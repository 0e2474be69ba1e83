// The size a HEVC sequence parameter set codes its pictures at, read from its bits: past a profile, tier
// and level description of any number of sub-layers, with its conformance window counted in chroma
// samples, through emulation prevention bytes; a unit cut short or of another kind is declined.
#include "platform/graphics/HevcPictureSize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using graphics::HevcPictureSize;

namespace {

// Writes an SPS's leading fields bit by bit, as a HEVC encoder would.
class SpsWriter {
  public:
    void bits(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bit((value >> i) & 1);
    }
    void unsignedGolomb(std::uint32_t value) {
        const std::uint64_t coded = std::uint64_t(value) + 1;
        int length = 0;
        while ((coded >> length) > 1) ++length;
        bits(0, length);
        for (int i = length; i >= 0; --i) bit(int((coded >> i) & 1));
    }
    // The NAL unit: its header (type 33, or `type`), then the payload with emulation prevention bytes.
    std::vector<std::uint8_t> nal(int type = 33) {
        while (used_ % 8 != 0) bit(0);
        std::vector<std::uint8_t> out{std::uint8_t(type << 1), 1};
        int zeros = 0;
        for (const std::uint8_t byte : bytes_) {
            if (zeros >= 2 && byte <= 3) out.push_back(3), zeros = 0;
            out.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return out;
    }

  private:
    void bit(int value) {
        if (used_ % 8 == 0) bytes_.push_back(0);
        if (value) bytes_.back() |= std::uint8_t(0x80 >> (used_ % 8));
        ++used_;
    }
    std::vector<std::uint8_t> bytes_;
    std::size_t used_ = 0;
};

struct Sps {
    int subLayers = 1;  // 1 to 7
    bool subLayerProfiles = false, subLayerLevels = false;
    int chroma = 1;  // 0 grey, 1 4:2:0, 2 4:2:2, 3 4:4:4
    bool window = false;
    std::uint32_t width = 0, height = 0;
    std::uint32_t left = 0, right = 0, top = 0, bottom = 0;  // the conformance window, in chroma samples
    bool separatePlanes = false;                             // 4:4:4 coded as three grey pictures
};

std::vector<std::uint8_t> spsOf(const Sps& s) {
    SpsWriter w;
    w.bits(0, 4);  // video parameter set
    w.bits(s.subLayers - 1, 3);
    w.bits(1, 1);                       // temporal nesting
    w.bits(1, 8);                       // profile space, tier, profile (Main)
    w.bits(0x60000000, 32);             // compatibility
    w.bits(0xb000, 16), w.bits(0, 32);  // 48 constraint bits: zeros in their middle (emulation prevention)
    w.bits(93, 8);                      // level 3.1
    for (int i = 0; i < s.subLayers - 1; ++i) w.bits(s.subLayerProfiles, 1), w.bits(s.subLayerLevels, 1);
    if (s.subLayers > 1) w.bits(0, 2 * (8 - (s.subLayers - 1)));
    for (int i = 0; i < s.subLayers - 1; ++i) {
        if (s.subLayerProfiles) w.bits(0, 32), w.bits(0, 32), w.bits(0, 24);  // 88 bits
        if (s.subLayerLevels) w.bits(90, 8);
    }
    w.unsignedGolomb(0);  // sequence parameter set id
    w.unsignedGolomb(std::uint32_t(s.chroma));
    if (s.chroma == 3) w.bits(s.separatePlanes, 1);
    w.unsignedGolomb(s.width);
    w.unsignedGolomb(s.height);
    w.bits(s.window, 1);
    if (s.window) {
        w.unsignedGolomb(s.left), w.unsignedGolomb(s.right);
        w.unsignedGolomb(s.top), w.unsignedGolomb(s.bottom);
    }
    w.bits(0, 8);  // bit depths and what follows, unread
    return w.nal();
}

}  // namespace

TEST(HevcPictureSize, TheCodedAndShownSizesAreReadPastEverySubLayer) {
    const struct {
        const char* name;
        Sps sps;
        std::uint32_t codedWidth, codedHeight, shownWidth, shownHeight;
    } cases[] = {
        {"one layer", {1, false, false, 1, false, 4032, 3024}, 4032, 3024, 4032, 3024},
        {"a tile", {1, false, false, 1, false, 512, 512}, 512, 512, 512, 512},
        {"the largest", {1, false, false, 1, false, 16384, 16384}, 16384, 16384, 16384, 16384},
        {"three layers, profiles and levels", {3, true, true, 1, false, 1920, 1080}, 1920, 1080, 1920, 1080},
        {"seven layers, levels only", {7, false, true, 1, false, 640, 480}, 640, 480, 640, 480},
        {"4:2:0 cropped in pairs",
         {1, false, false, 1, true, 4032, 3072, 0, 0, 0, 24},
         4032,
         3072,
         4032,
         3024},
        {"4:2:0 cropped on every side", {1, false, false, 1, true, 168, 88, 1, 2, 1, 2}, 168, 88, 162, 82},
        {"4:2:2 halves only across", {1, false, false, 2, true, 168, 88, 1, 2, 1, 2}, 168, 88, 162, 85},
        {"4:4:4 crops one to one", {1, false, false, 3, true, 168, 88, 1, 2, 1, 2}, 168, 88, 165, 85},
        {"separate planes crop one to one",
         {1, false, false, 3, true, 168, 88, 1, 2, 1, 2, true},
         168,
         88,
         165,
         85},
        {"grey crops one to one", {1, false, false, 0, true, 168, 88, 1, 2, 1, 2}, 168, 88, 165, 85},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> nal = spsOf(c.sps);
        const auto size = HevcPictureSize::fromSequenceParameterSet(nal.data(), nal.size());
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->codedWidth, c.codedWidth);
        EXPECT_EQ(size->codedHeight, c.codedHeight);
        EXPECT_EQ(size->shownWidth, c.shownWidth);
        EXPECT_EQ(size->shownHeight, c.shownHeight);
    }
}

TEST(HevcPictureSize, UnitsCutShortOfAnotherKindOrCroppedAwayAreDeclined) {
    const std::vector<std::uint8_t> whole = spsOf({1, false, false, 1, true, 640, 480, 0, 0, 0, 4});
    ASSERT_TRUE(HevcPictureSize::fromSequenceParameterSet(whole.data(), whole.size()).has_value());
    // Every shorter cut ends before the conformance window's last offset has been read whole.
    for (std::size_t cut = 0; cut + 2 < whole.size(); ++cut)
        EXPECT_FALSE(HevcPictureSize::fromSequenceParameterSet(whole.data(), cut).has_value()) << cut;

    SpsWriter picture;
    picture.bits(0xffff, 16);
    const std::vector<std::uint8_t> slice = picture.nal(19);  // a picture's slice, not a parameter set
    EXPECT_FALSE(HevcPictureSize::fromSequenceParameterSet(slice.data(), slice.size()).has_value());

    const std::vector<std::uint8_t> croppedAway = spsOf({1, false, false, 1, true, 64, 64, 16, 16, 0, 0});
    EXPECT_FALSE(
        HevcPictureSize::fromSequenceParameterSet(croppedAway.data(), croppedAway.size()).has_value());
    const std::vector<std::uint8_t> noWidth = spsOf({1, false, false, 1, false, 0, 64});
    EXPECT_FALSE(HevcPictureSize::fromSequenceParameterSet(noWidth.data(), noWidth.size()).has_value());
    EXPECT_FALSE(HevcPictureSize::fromSequenceParameterSet(nullptr, 0).has_value());
}
