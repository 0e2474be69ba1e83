#include "platform/graphics/HeifStoredSizeCheck.h"

namespace graphics {

namespace {

// Derived pictures (a grid, an identity turn, an overlay) may be made of derived pictures; a file does not
// need more than a few levels, and a loop of references must end.
constexpr int kDeepestDerivation = 4;

bool isDerived(const QByteArray& type) {
    return type == "grid" || type == "iden" || type == "iovl";
}

QString checkItem(const HeifItemBoxes& boxes, std::uint32_t id, int depth, bool tile) {
    const HeifItem* item = boxes.item(id);
    if (!item) return {};  // libheif decodes only items it knows
    if (item->type == "hvc1") return HeifStoredSizeCheck::mismatchOfHevcItem(*item, tile);
    if (!isDerived(item->type)) return {};  // not coded as HEVC: its own decoder checks its size
    if (depth >= kDeepestDerivation) return QStringLiteral("its pictures are derived too deeply");
    for (const std::uint32_t part : boxes.referencedBy(id, "dimg")) {
        const QString reason = checkItem(boxes, part, depth + 1, item->type == "grid");
        if (!reason.isEmpty()) return reason;
    }
    return {};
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

QString HeifStoredSizeCheck::mismatch(const HeifItemBoxes& boxes, std::uint32_t primary) {
    QString reason = checkItem(boxes, primary, 0, false);
    // Its alpha plane (and depth map) is decoded with it.
    for (const std::uint32_t auxiliary : boxes.referring(primary, "auxl"))
        if (reason.isEmpty()) reason = checkItem(boxes, auxiliary, 0, false);
    return reason;
}

}  // namespace graphics
