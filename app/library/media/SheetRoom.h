// SheetRoom — the rules that keep a sheet within its window and the screen: how the sheet's lists share
// the height that is left once its fixed parts are placed, and where the sheet goes so that all of it lies
// within the bounds. Pure geometry, without widgets; any thread.
//
//   const QList<int> heights = SheetRoom::share({wantedRefusals, wantedCutShort}, room, kLeast);
//   sheet->move(SheetRoom::placeWithin(sheet->frameGeometry(), bounds));
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace SheetRoom {

// Heights for lists that want `wanted` each, `room` in all. While the wants fit, each list gets its want;
// otherwise a list that wants no more than an even share of what is left keeps its want, and the others
// split the rest evenly. No list gets less than `least` or its want, whichever is smaller, even where that
// passes `room` (a window too small for the least of every list).
QList<int> share(const QList<int>& wanted, int room, int least);

// The top-left corner for a window whose frame is `frame` now, so that the frame lies within `bounds`:
// where it is, when it fits; else moved by the least distance; a frame larger than the bounds in a
// direction keeps its top (or left) edge on the bounds' one.
QPoint placeWithin(const QRect& frame, const QRect& bounds);

}  // namespace SheetRoom
