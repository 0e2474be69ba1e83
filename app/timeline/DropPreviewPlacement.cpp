#include "app/timeline/DropPreviewPlacement.h"

namespace DropPreviewPlacement {

bool contains(const QRectF& box, QPointF point) {
    return box.left() <= point.x() && point.x() < box.right() && box.top() <= point.y() &&
           point.y() < box.bottom();
}

namespace {

// The position of a new box at x: before the first box that starts to its right.
qsizetype indexForX(const QList<QRectF>& boxes, double x) {
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        if (boxes[i].left() > x) return i;
    }
    return boxes.size();
}

}  // namespace

Result place(const QList<QRectF>& boxes, QPointF point, double probeWidth) {
    Result result;
    result.x = point.x();
    if (boxes.isEmpty()) return result;

    result.indexSet = true;
    double x = point.x();
    qsizetype index = 0;
    bool beforeBox = false;
    // Right half, or a probe reaching into a box: follow that box.
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const QRectF& box = boxes[i];
        if (contains(box, point)) {
            if (x < box.left() + box.width() / 2) {
                beforeBox = true;
                break;
            }
            x = box.right();
            index = i + 1;
        } else if (contains(box, QPointF(x + probeWidth, point.y()))) {
            x = box.right();
            index = i + 1;
        }
    }
    // Left half: end where the box begins, and before any earlier box the new x falls into.
    if (beforeBox) {
        for (qsizetype i = boxes.size() - 1; i >= 0; --i) {
            const QRectF& box = boxes[i];
            if (contains(box, point) || contains(box, QPointF(x, point.y()))) {
                x = box.left() - probeWidth;
                index = i;
            }
        }
    }
    if (x < 0) {
        // Pushed before the row's start: the new box starts at 0, ahead of every box.
        x = 0;
        index = 0;
    } else if (index == 0) {
        // A gap: the first box to the right, or the end of the row.
        const qsizetype right = indexForX(boxes, x);
        if (right < boxes.size()) {
            index = right;
        } else if (x > boxes.last().right()) {
            index = boxes.size();
        }
    }
    result.x = x;
    result.index = index;
    return result;
}

}  // namespace DropPreviewPlacement
