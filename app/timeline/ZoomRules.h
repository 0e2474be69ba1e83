// ZoomRules — the arithmetic of the timeline's zoom without widgets: the slider steps of the zoom buttons,
// the track column's width for a timeline length, the playhead kept on its time across a scale change,
// the zoom balance, the column's growth after an add or a drop, the player-follow rate and the playhead
// jump after a click on a clip.
//
// `timeScale` is seconds per 12 points. The slider shows 6.2 − timeScale, from 0.2 to 6.0. Nothing divides
// by a scale that is not positive: such a scale answers the input unchanged, the header width, or nothing.
// Pure functions; any thread.
#pragma once

#include <QList>

#include <optional>

namespace ZoomRules {

constexpr double kSliderMin = 0.2;
constexpr double kSliderMax = 6.0;
constexpr double kSliderSum = 6.2;  // slider value + timeScale
constexpr float kZoomStep = 0.29f;
constexpr double kSetUpScale = 0.45;
constexpr double kOpenedProjectScale = 3.1;
constexpr double kBalanceDelay = 0.3;

// The slider value after a zoom-in button step (more seconds per step): at least the minimum.
float zoomInValue(float sliderValue);
// After a zoom-out step: at most the maximum.
float zoomOutValue(float sliderValue);

// The track column's width for `totalTime` seconds: totalTime × 1.1 ÷ scale × 12 + 64.
double columnWidth(double totalTime, double timeScale);

// The track playhead's new left edge when the scale goes from `oldScale` to `newScale`: the same time
// stays under it, and it never lies left of the header column.
double playheadLeftAfterScale(double left, double oldScale, double newScale);

// The zoom balance: the whole seconds the view shows, or the end of the longest track when greater.
struct Column {
    double totalTime = 0;
    double width = 0;
};
Column balance(double viewWidth, double timeScale, const QList<double>& trackEnds);
// After an add whose track ends at `trackEnd` seconds: 200 steps beyond that end, when longer than now.
std::optional<Column> columnAfterAdd(double trackEnd, double timeScale, double totalTime);
// After files dropped on a row whose end is `addMaxTime` whole seconds.
std::optional<Column> columnAfterDrop(long long addMaxTime, double timeScale, double totalTime);
// At layout: the visible track column, when wider than the column's width.
std::optional<Column> columnAtLayout(double tableWidth, double columnWidth, double timeScale);
// At set-up and 0.3 s later: the view's visible seconds.
Column columnForView(double viewWidth, double timeScale);

// How often the playheads follow the player, per second: ceil(6.2 − timeScale), 1 to 6.
int followRate(double timeScale);

// A click on a clip at `x` in the track column: the left edge that centres a playhead of `width` there,
// in table coordinates, and the time it marks.
double jumpLeft(double x, double width);
float jumpSeconds(double x, double timeScale);

}  // namespace ZoomRules
