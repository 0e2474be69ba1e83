// ZQDragViewDelegate — what the drag handle reports to its clip view (every message optional: the bodies
// are empty). Points: the press and the first drag in the window's coordinates, the release in the
// handle's own.
#pragma once

#include <QPointF>

class ZQDragView;

class ZQDragViewDelegate {
  public:
    virtual ~ZQDragViewDelegate() = default;
    // A release of a single click; `drag` tells whether a drag began since the press.
    virtual void dragViewMouseUpDrag(ZQDragView* /*view*/, QPointF /*point*/, bool /*drag*/) {}
    // A single press, after the handle selected itself.
    virtual void dragViewMouseDown(ZQDragView* /*view*/, QPointF /*windowPoint*/) {}
    // The first move with the button held after a press.
    virtual void dragViewMouseStartDrag(ZQDragView* /*view*/, QPointF /*windowPoint*/) {}
    // The second press of a double click.
    virtual void dragViewWithDoubleMouseDown(ZQDragView* /*view*/) {}
};
