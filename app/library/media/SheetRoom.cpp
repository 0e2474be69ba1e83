#include "app/library/media/SheetRoom.h"

#include <algorithm>
#include <numeric>

namespace SheetRoom {

QList<int> share(const QList<int>& wanted, int room, int least) {
    QList<int> heights = wanted;
    if (std::accumulate(wanted.begin(), wanted.end(), 0) <= room) return heights;
    // The smaller wants first: what one of them leaves unused goes to the larger ones.
    QList<qsizetype> order(wanted.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return wanted[a] < wanted[b]; });
    int left = std::max(room, 0);
    auto lists = int(order.size());
    for (const qsizetype index : order) {
        const int even = left / lists;
        const int want = wanted[index];
        const int height = std::max(std::min(want, even), std::min(want, least));
        heights[index] = height;
        left = std::max(left - height, 0);
        --lists;
    }
    return heights;
}

namespace {

// The start of a span of `length` at `start`, moved by the least distance into [low, low + span).
int placeAlong(int start, int length, int low, int span) {
    if (length >= span) return low;
    return std::clamp(start, low, low + span - length);
}

}  // namespace

QPoint placeWithin(const QRect& frame, const QRect& bounds) {
    return {placeAlong(frame.left(), frame.width(), bounds.left(), bounds.width()),
            placeAlong(frame.top(), frame.height(), bounds.top(), bounds.height())};
}

}  // namespace SheetRoom
