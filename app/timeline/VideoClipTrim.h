// VideoClipTrim — the geometry of a video clip's four edge trims, without widgets. The clip view keeps
// its frame, the waveform's x (where the source starts, relative to the clip) and `maxRightWidth` (the
// source left after the right edge); a trim never pulls an edge past the source's first or last frame.
// Letting go of an edge yields the times to write: a left edge the start time and then the range, a right
// edge the range alone, in whole units of 1/600 s (timeline time).
//
// A clip without a source (its media is gone) neither moves nor writes. Pure; any thread.
#pragma once

#include <QRectF>

#include <cstdint>
#include <optional>

namespace VideoClipTrim {

struct State {
    QRectF frame;              // in the row
    double waveX = 0;          // the waveform's x in the clip view: minus the points before the clip
    double maxWidth = 0;       // the waveform's width: the whole source at the clip's speed
    double maxRightWidth = 0;  // points of the source after the clip's right edge
    bool pictureInPicture = false;
    bool hasSource() const { return maxWidth > 0; }
};

// The state of a clip whose range starts `rangeStart` points into the source.
State make(const QRectF& frame, double rangeStartPoints, double maxWidth, bool pictureInPicture);

// The edges while dragged; false when nothing moved (no source).
bool movedLeftFrame(State& state, QRectF proposed);
bool movedFrame(State& state, QRectF proposed);

struct Write {
    std::optional<int64_t> startTimeUnits;  // a left edge only
    int64_t rangeStartUnits = 0;
    int64_t rangeDurationUnits = 0;
};
// The edges let go: the drag step, then what to write; none without a source. `sourceAtSpeed` is the
// whole source at the clip's speed in seconds.
std::optional<Write> movedLeftEnd(State& state, const QRectF& proposed, double timeScale,
                                  double sourceAtSpeed);
std::optional<Write> movedRightEnd(State& state, const QRectF& proposed, double sourceAtSpeed);

}  // namespace VideoClipTrim
