/*
 * Keeps a clip's frame and its source aligned while an edge is dragged. make sets up the State,
 * the two frame functions apply a drag step to it, and the two end functions apply a last step and
 * convert the result to time units. While the clip lies within its source, maxWidth equals -waveX
 * plus the frame's width plus maxRightWidth.
 */
#include "VideoClipTrim.h"

#include "app/timeline/TimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace VideoClipTrim {

namespace {

QRectF sourceInRow(const State& state) {
    return {state.frame.x() + state.waveX, state.frame.y(), state.maxWidth, state.frame.height()};
}

std::optional<Write> rangeWrite(const State& state, double sourceAtSpeed) {
    const auto range = TimelineGeometry::audioTrimRange(state.waveX, state.maxWidth, sourceAtSpeed,
                                                        state.frame.width(), state.maxWidth);
    if (!range) return std::nullopt;
    Write write;
    write.rangeStartUnits = range->start.value;
    write.rangeDurationUnits = range->duration.value;
    return write;
}

}  // namespace

State make(const QRectF& frame, double rangeStartPoints, double maxWidth, bool pictureInPicture) {
    State state;
    state.frame = frame;
    // With a range start of 20, a width of 50 and a maxWidth of 200, waveX is -20 and
    // maxRightWidth is 130.
    state.waveX = -rangeStartPoints;
    state.maxWidth = std::max(0.0, maxWidth);
    state.maxRightWidth = std::max(0.0, state.maxWidth - frame.width() - rangeStartPoints);
    state.pictureInPicture = pictureInPicture;
    return state;
}

bool movedLeftFrame(State& state, QRectF r) {
    if (!state.hasSource()) return false;
    if (!state.pictureInPicture) {
        // Outside picture-in-picture the clip's x is pinned and a left trim shows only in the
        // width. With 130 points kept on the right of 200, the width stops at 70, where waveX
        // reaches 0; a width of 30 gives -40.
        r.moveLeft(state.frame.x());
        if (r.width() + state.maxRightWidth > state.maxWidth)
            r.setWidth(state.maxWidth - state.maxRightWidth);
        state.frame = r;
        state.waveX = std::min(0.0, r.width() + state.maxRightWidth - state.maxWidth);
        return true;
    }
    state.frame = TimelineGeometry::clampLeftTrim(r, sourceInRow(state));
    state.waveX = state.frame.width() + state.maxRightWidth - state.maxWidth;
    return true;
}

bool movedFrame(State& state, QRectF r) {
    if (!state.hasSource()) return false;
    state.frame = TimelineGeometry::clampRightTrim(r, sourceInRow(state));
    // A right trim leaves waveX alone, so only the source remaining after the edge is worked out
    // anew.
    state.maxRightWidth = std::max(0.0, state.maxWidth - state.frame.width() + state.waveX);
    return true;
}

std::optional<Write> movedLeftEnd(State& state, const QRectF& proposed, double timeScale,
                                  double sourceAtSpeed) {
    if (!movedLeftFrame(state, proposed)) return std::nullopt;
    auto write = rangeWrite(state, sourceAtSpeed);
    // Taken from the frame after clamping, so the start time written matches where the edge
    // stopped.
    if (write) write->startTimeUnits = TimelineGeometry::timeForPoints(state.frame.x(), timeScale).value;
    return write;
}

std::optional<Write> movedRightEnd(State& state, const QRectF& proposed, double sourceAtSpeed) {
    // movedFrame runs first, so the state takes the last step even when a sourceAtSpeed of 0
    // prevents a write.
    if (!movedFrame(state, proposed) || !(sourceAtSpeed > 0)) return std::nullopt;
    return rangeWrite(state, sourceAtSpeed);
}

}  // namespace VideoClipTrim
