// graphics::HeifItemBoxes — the items of a HEIF file as its boxes describe them, read without decoding
// anything: each item's type, its stated size (ispe), the size its HEVC parameter sets (hvcC) code it at,
// and the references between items (a grid's tiles, an alpha plane). libheif keeps these to itself; they
// let a stream's size be held against its header before a decoder allocates anything. Every size and offset
// is checked against the file's bytes. A value; any thread.
#pragma once

#include "platform/graphics/HevcPictureSize.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace graphics {

struct HeifItem {
    std::uint32_t id = 0;
    QByteArray type;  // four characters: "hvc1", "grid", "iden", "iovl", "Exif"...
    std::optional<std::uint32_t> statedWidth, statedHeight;  // from its ispe
    bool hasHevcConfiguration = false;                       // an hvcC among its properties
    std::optional<HevcPictureSize> coded;                    // from the first SPS in its hvcC
    int quarterTurns = 0;                                    // anticlockwise, from its irot
};

class HeifItemBoxes {
  public:
    // nullopt when the file's boxes cannot be read (libheif would refuse it too).
    static std::optional<HeifItemBoxes> read(const QByteArray& file);

    const HeifItem* item(std::uint32_t id) const;
    // The items `from` refers to by a reference of `type` ("dimg": a grid's tiles, in order).
    std::vector<std::uint32_t> referencedBy(std::uint32_t from, const char* type) const;
    // The items that refer to `to` by a reference of `type` ("auxl": its alpha plane and depth map).
    std::vector<std::uint32_t> referring(std::uint32_t to, const char* type) const;

  private:
    struct Reference {
        QByteArray type;
        std::uint32_t from = 0;
        std::vector<std::uint32_t> to;
    };
    std::map<std::uint32_t, HeifItem> items_;
    std::vector<Reference> references_;

    friend class HeifItemBoxesReader;
};

}  // namespace graphics
