/*
 * Turns mouse travel into a swap or a new clip frame; each call depends on its arguments alone, so
 * the caller keeps the drag's start values.
 */
#include "ClipMoveRules.h"

#include <algorithm>
#include <cmath>

namespace ClipMoveRules {

Swap reorderStep(const QList<double>& widths, int index, double offset) {
    if (index < 0 || index >= widths.size() || !std::isfinite(offset)) return {};
    const int neighbour = offset > 0 ? index + 1 : index - 1;
    if (neighbour < 0 || neighbour >= widths.size()) return {};
    const double halfSum = widths[index] / 2 + widths[neighbour] / 2;
    if (std::fabs(offset) <= halfSum) return {};
    // Widths 100 and 60 give a half sum of 80: an offset of 85 swaps and consumes 80, leaving 5
    // towards the next swap.
    return {neighbour, offset > 0 ? halfSum : -halfSum};
}

double mainLeftTrimWidth(double startWidth, double d, double minWidth) {
    return std::max(startWidth - d, minWidth);
}

double mainRightTrimWidth(double startWidth, double d, double minWidth) {
    return std::max(startWidth + d, minWidth);
}

Edge otherLeftTrim(double startX, double startWidth, double d, double minWidth) {
    const double right = startX + startWidth;
    Edge edge{right - (startWidth - d), startWidth - d};
    // The right edge stays put: x 50, width 200 and d -80 give x -30, which becomes x 0 and width
    // 250.
    if (edge.x < 0) edge = {0, right};
    if (edge.width < minWidth) edge = {right - minWidth, minWidth};
    return edge;
}

double otherRightTrimWidth(double startWidth, double d, double minWidth) {
    return std::max(startWidth + d, minWidth);
}

}  // namespace ClipMoveRules
