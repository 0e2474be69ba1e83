#include "platform/graphics/HeifStoredSizeCheck.h"

#include <algorithm>

namespace graphics {

namespace {

// Derived pictures (a grid, an identity turn, an overlay) may be made of derived pictures; a file does not
// need more than a few levels, and a loop of references must end.
constexpr int kDeepestDerivation = 4;

bool isDerived(const QByteArray& type) {
    return type == "grid" || type == "iden" || type == "iovl";
}

// A grid's tiles cover its picture, the last row and column cut off where they pass its edge: together
// they hold less than the picture grown by one tile each way. Tiles far larger than that would be decoded
// whole only to be cut away.
QString checkTilesCoverTheirGrid(const HeifItemBoxes& boxes, const HeifItem& grid,
                                 const std::vector<std::uint32_t>& tiles, const PictureDecodeLimits& limits) {
    if (!grid.statedWidth || !grid.statedHeight) return {};
    std::uint64_t held = 0, widest = 0, tallest = 0;
    for (const std::uint32_t id : tiles) {
        const HeifItem* tile = boxes.item(id);
        if (!tile || !tile->statedWidth || !tile->statedHeight) continue;
        const std::uint32_t width = *tile->statedWidth, height = *tile->statedHeight;
        if (width > std::uint32_t(limits.maxSide) || height > std::uint32_t(limits.maxSide) ||
            !limits.allows(int(width), int(height)))
            return QStringLiteral("a tile of %1 x %2 is too large").arg(width).arg(height);
        held += std::uint64_t(width) * height;
        widest = std::max<std::uint64_t>(widest, width), tallest = std::max<std::uint64_t>(tallest, height);
    }
    const std::uint64_t covered = (*grid.statedWidth + widest) * (*grid.statedHeight + tallest);
    if (held <= covered) return {};
    return QStringLiteral("its %1 tiles of %2 x %3 hold far more than its picture of %4 x %5")
        .arg(tiles.size())
        .arg(widest)
        .arg(tallest)
        .arg(*grid.statedWidth)
        .arg(*grid.statedHeight);
}

QString checkItem(const HeifItemBoxes& boxes, std::uint32_t id, int depth, bool tile,
                  const PictureDecodeLimits& limits) {
    const HeifItem* item = boxes.item(id);
    if (!item) return {};  // libheif decodes only items it knows
    if (item->type == "hvc1") return HeifStoredSizeCheck::mismatchOfHevcItem(*item, tile);
    if (!isDerived(item->type)) return {};  // not coded as HEVC: its own decoder checks its size
    if (depth >= kDeepestDerivation) return QStringLiteral("its pictures are derived too deeply");
    const bool grid = item->type == "grid";
    const std::vector<std::uint32_t> parts = boxes.referencedBy(id, "dimg");
    for (const std::uint32_t part : parts) {
        const QString reason = checkItem(boxes, part, depth + 1, grid, limits);
        if (!reason.isEmpty()) return reason;
    }
    return grid ? checkTilesCoverTheirGrid(boxes, *item, parts, limits) : QString();
}

}  // namespace

QString HeifStoredSizeCheck::mismatchOfHevcItem(const HeifItem& item, bool tile) {
    const QString what = tile ? QStringLiteral("a tile") : QStringLiteral("the picture");
    if (!item.statedWidth || !item.statedHeight)
        return QStringLiteral("%1 has no size in its header").arg(what);
    if (!item.coded)
        return QStringLiteral("%1 has no readable size in its stream's parameter sets").arg(what);
    const std::uint32_t width = *item.statedWidth, height = *item.statedHeight;
    const HevcPictureSize& coded = *item.coded;
    // Some writers state a picture they turn a quarter by its size as shown, turned.
    const bool turned = item.quarterTurns % 2 == 1;
    const bool shownAsStated = (coded.shownWidth == width && coded.shownHeight == height) ||
                               (turned && coded.shownWidth == height && coded.shownHeight == width);
    const bool paddedToBlocks = coded.codedWidth - coded.shownWidth < kLargestCodingBlock &&
                                coded.codedHeight - coded.shownHeight < kLargestCodingBlock;
    if (shownAsStated && paddedToBlocks) return {};
    // The size a decoder would hand out, or where that matches, the size it would allocate.
    const std::uint32_t storedWidth = shownAsStated ? coded.codedWidth : coded.shownWidth;
    const std::uint32_t storedHeight = shownAsStated ? coded.codedHeight : coded.shownHeight;
    return QStringLiteral("%1 is stored as %2 x %3 but its header says %4 x %5, which does not match")
        .arg(what)
        .arg(storedWidth)
        .arg(storedHeight)
        .arg(width)
        .arg(height);
}

QString HeifStoredSizeCheck::mismatch(const HeifItemBoxes& boxes, std::uint32_t primary,
                                      const PictureDecodeLimits& limits) {
    QString reason = checkItem(boxes, primary, 0, false, limits);
    // Its alpha plane (and depth map) is decoded with it.
    for (const std::uint32_t auxiliary : boxes.referring(primary, "auxl"))
        if (reason.isEmpty()) reason = checkItem(boxes, auxiliary, 0, false, limits);
    return reason;
}

}  // namespace graphics
