// BezierPathPoints — a motion path as a list of path elements (move, line, quadratic and cubic curves,
// close), its conversion into a path whose open end is closed, and the list of its points. Support for
// ZQAVLayerAnimationConfig; nothing in the engine calls it. Plain values; any thread.
#pragma once

#include <QList>
#include <QPointF>

#include <optional>

namespace BezierPathPoints {

enum class ElementType { MoveTo, LineTo, QuadCurveTo, CurveTo, Close };

struct Element {
    ElementType type = ElementType::MoveTo;
    QList<QPointF> points;  // move/line: 1; quadratic: control, end; cubic: two controls, end; close: none
    bool operator==(const Element&) const = default;
};

using Path = QList<Element>;

// The path with its last subpath closed unless it already ends closed (or with a lone move); nullopt for a
// path without elements. Only move, line, cubic curve and close elements are taken over.
std::optional<Path> CGPath(const Path& path);
// Every point of the path in order: the first point of each element but a close, plus the further points
// of curve elements.
QList<QPointF> points(const Path& path);

}  // namespace BezierPathPoints
