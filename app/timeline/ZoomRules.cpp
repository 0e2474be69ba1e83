/*
 * Stateless arithmetic between time and points on the timeline. The time scale is the seconds
 * covered by one step of kStep points, so points = seconds / scale × kStep, and a larger scale
 * packs more time into the same width. A Column pairs a length in time with its width in points.
 */
#include "app/timeline/ZoomRules.h"

#include "app/timeline/TimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace ZoomRules {

namespace {
using TimelineGeometry::kHeaderWidth;
constexpr double kStep = TimelineGeometry::kPointsPerStep;
constexpr double kColumnMargin = 1.1;
constexpr double kStepsAfterEnd = 200.0;
}  // namespace

float zoomInValue(float sliderValue) {
    return std::max(float(kSliderMin), sliderValue - kZoomStep);
}

float zoomOutValue(float sliderValue) {
    return std::min(float(kSliderMax), sliderValue + kZoomStep);
}

double columnWidth(double totalTime, double timeScale) {
    // Written as a negated test so that NaN is caught along with zero and negative scales.
    if (!(timeScale > 0)) return kHeaderWidth;
    return totalTime * kColumnMargin / timeScale * kStep + kHeaderWidth;
}

double playheadLeftAfterScale(double left, double oldScale, double newScale) {
    if (!(oldScale > 0) || !(newScale > 0)) return std::max(kHeaderWidth, left);
    // Keeps the time under the playhead: 300 points past the header at scale 2 become 200 at scale
    // 3. The result never falls left of the header's edge.
    return std::max(kHeaderWidth, kHeaderWidth + (left - kHeaderWidth) * oldScale / newScale);
}

Column balance(double viewWidth, double timeScale, const QList<double>& trackEnds) {
    // Starts from the whole seconds that fill the view and grows to the latest track end: a view
    // of 47.6 with ends at 30.2 and 61.9 gives 61, drawn 61 × 1.1 = 67.1 seconds wide.
    double length = std::trunc((viewWidth - kHeaderWidth) * timeScale / kStep);
    for (double end : trackEnds) length = std::max(length, std::trunc(end));
    return {length, columnWidth(length, timeScale)};
}

std::optional<Column> columnAfterAdd(double trackEnd, double timeScale, double totalTime) {
    if (!(timeScale > 0)) return std::nullopt;
    // With an end at 50 and scale 0.5 the candidate is 150; a total of 150 or more already has the
    // room, and nullopt means no change.
    const double candidate = trackEnd + kStepsAfterEnd * timeScale;
    if (!(candidate > totalTime)) return std::nullopt;
    return Column{candidate, candidate / timeScale * kStep * kColumnMargin};
}

std::optional<Column> columnAfterDrop(long long addMaxTime, double timeScale, double totalTime) {
    if (!(timeScale > 0)) return std::nullopt;
    // Rounds down to whole steps: 51 at scale 2 gives 25.5 + 200, cut to 225 steps, or 450 in
    // time. The width here takes no extra margin.
    const double candidate = std::trunc(double(addMaxTime) / timeScale + kStepsAfterEnd) * timeScale;
    if (!(candidate > totalTime)) return std::nullopt;
    return Column{candidate, candidate / timeScale * kStep};
}

std::optional<Column> columnAtLayout(double tableWidth, double columnWidth, double timeScale) {
    // Both widths compared exclude the header; the column is only ever widened to fill the table.
    const double visible = tableWidth - kHeaderWidth;
    if (!(visible > columnWidth)) return std::nullopt;
    return Column{visible / kStep * timeScale, visible};
}

Column columnForView(double viewWidth, double timeScale) {
    return {timeScale * (viewWidth - kHeaderWidth) / kStep, viewWidth - kHeaderWidth};
}

int followRate(double timeScale) {
    // The small allowance keeps a scale of exactly 1.2, 2.2 ... on the slower side, as 6.2 − s is not exact.
    const double rate = std::ceil(kSliderSum - timeScale - 1e-9);
    // NaN would pass through clamp, and converting it to int is undefined.
    if (!std::isfinite(rate)) return 1;
    return int(std::clamp(rate, 1.0, 6.0));
}

// Centres x, counted from the header's right edge, in a view of `width`: x = 1000 in a width of
// 800 gives 600 plus the header.
double jumpLeft(double x, double width) {
    return x + kHeaderWidth - width / 2.0;
}

float jumpSeconds(double x, double timeScale) {
    return float(timeScale * x / kStep);
}

}  // namespace ZoomRules
