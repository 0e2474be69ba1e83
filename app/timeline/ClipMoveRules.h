// ClipMoveRules — the arithmetic of clip moves and edge trims, without widgets.
//
// Main track: a dragged clip changes places with a neighbour once the mouse has travelled more than half
// the sum of their widths beyond the last swap; its edges trim with a one-second minimum and no snapping.
// Other tracks: a left-edge trim keeps the right edge, never passes the timeline's start, and the
// one-second minimum applies after that limit; a right-edge trim keeps the left edge.
// Pure functions; any thread.
#pragma once

#include <QList>

namespace ClipMoveRules {

// A reorder step of the clip at `index` among clips of `widths`, with the mouse `offset` points from the
// drag's current start point: the neighbour it swaps with (none: -1) and the offset consumed, which the
// timeline adds to its start point (0 without a swap, signed like the offset).
struct Swap {
    int neighbour = -1;
    double consumed = 0;
};
Swap reorderStep(const QList<double>& widths, int index, double offset);

// Main-track trims: the new width from the width at the start, the mouse travel d and the minimum.
double mainLeftTrimWidth(double startWidth, double d, double minWidth);
double mainRightTrimWidth(double startWidth, double d, double minWidth);

// Other tracks' trims from the frame at the start (x, width).
struct Edge {
    double x = 0;
    double width = 0;
};
Edge otherLeftTrim(double startX, double startWidth, double d, double minWidth);
double otherRightTrimWidth(double startWidth, double d, double minWidth);

}  // namespace ClipMoveRules
