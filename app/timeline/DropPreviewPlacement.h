// DropPreviewPlacement — where a template or picture dragged over a row would land, without widgets.
// The row's clip boxes are given in list order; the drag point P and a probe width (the width of 4 s)
// decide the new box's x and its position in the list:
//   - over the right half of a box (or when the probe would reach into a box) the new box follows it,
//     cascading along the row;
//   - over the left half of a box the new box ends where that box begins, cascading to the left past
//     every box the new x falls into;
//   - in a gap the x stays and the position is that of the first box to its right.
// A new box never starts before 0: an x pushed left of the row's start is clamped to 0 and the box goes
// first in the list.
//
// Pure; any thread.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

namespace DropPreviewPlacement {

struct Result {
    double x = 0;
    // Position in the row's list; unset (the row's current value stays) on an empty row.
    qsizetype index = 0;
    bool indexSet = false;
};

// `boxes` are the clip frames in list order, `point` is the drag point in row coordinates, `probeWidth`
// the width of the 4-second probe in points.
Result place(const QList<QRectF>& boxes, QPointF point, double probeWidth);

// The half-open rectangle test of the rows: minX <= px < maxX and minY <= py < maxY.
bool contains(const QRectF& box, QPointF point);

}  // namespace DropPreviewPlacement
