/*
 * Walks the elements of a motion path once, either to copy it with its end closed or to collect
 * its points. Both functions leave their input alone and build a new list.
 */
#include "Veltrane/Edit/TimeLine/ZQAVLayerAnimationConfigPath.h"

namespace BezierPathPoints {

std::optional<Path> CGPath(const Path& path) {
    if (path.isEmpty()) return std::nullopt;
    Path made;
    // Starts true and is cleared by a line or curve, so a path of moves alone gets no close, while
    // move, line, line becomes move, line, line, close.
    bool closed = true;
    for (const Element& element : path) {
        switch (element.type) {
            case ElementType::MoveTo:
                made.append(element);
                break;
            case ElementType::LineTo:
            case ElementType::CurveTo:
                made.append(element);
                closed = false;
                break;
            case ElementType::Close:
                made.append(Element{ElementType::Close, {}});
                closed = true;
                break;
            case ElementType::QuadCurveTo:
                break;  // a Bezier path holds no quadratic elements
        }
    }
    if (!closed) made.append(Element{ElementType::Close, {}});
    return made;
}

QList<QPointF> points(const Path& path) {
    QList<QPointF> out;
    for (const Element& element : path) {
        // Elements with fewer points than their type calls for give just the points they hold; a
        // full cubic gives three, a full quadratic two.
        if (element.type == ElementType::Close || element.points.isEmpty()) continue;
        out.append(element.points.first());
        if (element.type == ElementType::QuadCurveTo || element.type == ElementType::CurveTo) {
            if (element.points.size() > 1) out.append(element.points[1]);
        }
        if (element.type == ElementType::CurveTo && element.points.size() > 2) out.append(element.points[2]);
    }
    return out;
}

}  // namespace BezierPathPoints
