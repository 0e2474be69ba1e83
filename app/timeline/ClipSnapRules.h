// ClipSnapRules — where a dragged clip of a track other than the main one may snap, without widgets.
// The snap positions are the start and end x of every other item (row-cell points at the zoom of the drag
// start); a clip's left or right edge snaps to the nearest one when it lies within 10 points. With no
// position at all the timeline's start (x 0) is the one on offer.
//
// Times made from positions are whole units of 1/600 s. A snap never leaves a clip shorter than one second
// nor without length: such a snap is refused and the plain drop applies.
// Pure functions over the project's tracks; main thread (the items are the engine's).
#pragma once

#include "app/project/ZQTrackModel.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <optional>

class ZQAVBaseItem;

namespace ClipSnapRules {

constexpr double kReach = 10.0;  // points

using TrackList = QList<std::shared_ptr<ZQTrackModel>>;

// Whole units of 1/600 s (cut towards zero) of `x` row-cell points.
int64_t unitsForPoints(double x, double timeScale);
// One second in points: the shortest a trimmed clip may be.
double minimumWidth(double timeScale);

// The snap positions: the tracks walked from the last to the first, each track's items in order, every item
// other than `except` giving its start then its end, each position once.
QList<double> snapPositions(const TrackList& tracks, const ZQAVBaseItem* except, double timeScale);

struct Choice {
    double position = 0;  // 0 when the list is empty
    bool leftInReach = false;
    bool rightInReach = false;
    bool any() const { return leftInReach || rightInReach; }
};
// The position nearest either edge (distances cut to whole points; the earlier of equals stays) and which
// edges lie within reach of it.
Choice choose(const QList<double>& positions, double left, double right);

enum class DragKind { Move, LeftEdge, RightEdge };
// Whether the guide stays shown during a drag: a move shows it for either edge, a trim only for its edge.
bool guideShown(const Choice& choice, DragKind kind);

// A move dropped on a snap: the view's x and the item's start in units of 1/600 s.
struct MoveSnap {
    double x = 0;
    int64_t startUnits = 0;
};
// Left edge in reach: the clip starts 1/600 s after the position (raised to whole units first); right edge
// in reach: its view ends on the position and its start is cut down to whole units. Nothing in reach: none.
std::optional<MoveSnap> snapMove(const Choice& choice, double width, double timeScale);

// A trim dropped on a snap, from the frame at the drag start (x, width): the new x and width, or none when
// the moving edge is not in reach or when the clip would end shorter than `minWidth` (a left trim whose
// right edge is in reach instead does nothing, as does a right trim whose left edge is).
struct Span {
    double x = 0;
    double width = 0;
};
std::optional<Span> snapLeftTrim(const Choice& choice, double startX, double startWidth, double minWidth);
std::optional<Span> snapRightTrim(const Choice& choice, double startX, double minWidth);

}  // namespace ClipSnapRules
