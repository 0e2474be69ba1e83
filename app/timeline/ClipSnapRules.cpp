/*
 * Turns a drag into a snap in two stages. snapPositions and choose reduce the other clips' edges
 * to one candidate with two reach flags; guideShown, snapMove and the trim functions then decide
 * from that Choice. Positions are points at one zoom, so the same timeScale has to be passed
 * throughout.
 */
#include "ClipSnapRules.h"

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "app/timeline/TimelineGeometry.h"

#include <cmath>

namespace ClipSnapRules {

namespace {

constexpr double kUnits = 600.0;

// Whole points make near distances equal: 3.2 and 3.9 both count as 3.
double cutDistance(double a, double b) {
    return std::trunc(std::fabs(a - b));
}

}  // namespace

using TimelineGeometry::kPointsPerStep;
using TimelineGeometry::pointsForSeconds;

int64_t unitsForPoints(double x, double timeScale) {
    return TimelineGeometry::timeForPoints(x, timeScale).value;
}

double minimumWidth(double timeScale) {
    return pointsForSeconds(1.0, timeScale);
}

QList<double> snapPositions(const TrackList& tracks, const ZQAVBaseItem* except, double timeScale) {
    QList<double> positions;
    const auto append = [&positions](double x) {
        if (std::isfinite(x) && !positions.contains(x)) positions.append(x);
    };
    // The walking order matters because choose keeps the earlier of equal distances, so a later
    // track wins a tie.
    for (auto track = tracks.crbegin(); track != tracks.crend(); ++track) {
        if (!*track) continue;
        for (const auto& item : (*track)->trackItems()) {
            // Without the exclusion the dragged clip would be offered its own old edges.
            if (!item || item.get() == except) continue;
            const media::TimeRange range = item->insertRange();
            append(pointsForSeconds(range.start.seconds(), timeScale));
            append(pointsForSeconds(range.end().seconds(), timeScale));
        }
    }
    return positions;
}

Choice choose(const QList<double>& positions, double left, double right) {
    Choice choice;
    const auto distance = [left, right](double p) {
        return std::min(cutDistance(p, left), cutDistance(p, right));
    };
    for (qsizetype i = 0; i < positions.size(); ++i) {
        // The first position is taken unconditionally; otherwise the default 0 would compete
        // although it may not be in the list.
        if (i == 0 || distance(positions[i]) < distance(choice.position)) choice.position = positions[i];
    }
    choice.leftInReach = cutDistance(choice.position, left) < kReach;
    // Both edges are tested against the one chosen position, so a narrow clip can have both in
    // reach.
    choice.rightInReach = cutDistance(choice.position, right) < kReach;
    return choice;
}

bool guideShown(const Choice& choice, DragKind kind) {
    switch (kind) {
        case DragKind::Move:
            return choice.any();
        case DragKind::LeftEdge:
            return choice.leftInReach;
        case DragKind::RightEdge:
            return choice.rightInReach;
    }
    return false;
}

std::optional<MoveSnap> snapMove(const Choice& choice, double width, double timeScale) {
    const double c = choice.position;
    // Tested first, so the left edge wins when both are in reach. A position worth 1200.3 units is
    // raised to 1201 and starts the clip at 1202.
    if (choice.leftInReach)
        return MoveSnap{c, int64_t(std::ceil(c / kPointsPerStep * timeScale * kUnits)) + 1};
    if (choice.rightInReach) {
        const double x = c - width;
        return MoveSnap{x, unitsForPoints(x, timeScale)};
    }
    return std::nullopt;
}

std::optional<Span> snapLeftTrim(const Choice& choice, double startX, double startWidth, double minWidth) {
    if (!choice.leftInReach) return std::nullopt;
    // The right edge stays fixed: x 100 and width 200 snapped to 95 give width 205.
    const Span span{choice.position, startX + startWidth - choice.position};
    if (span.width <= 0 || span.width < minWidth) return std::nullopt;
    return span;
}

std::optional<Span> snapRightTrim(const Choice& choice, double startX, double minWidth) {
    if (choice.leftInReach || !choice.rightInReach) return std::nullopt;
    const Span span{startX, choice.position - startX};
    if (span.width <= 0 || span.width < minWidth) return std::nullopt;
    return span;
}

}  // namespace ClipSnapRules
