/*
 * Computes which part of a clip's thumbnail strip needs drawing for the current scroll position,
 * and where its waveform lies. layout() does the geometry in timeline seconds and points, and
 * tileSourceTime() then takes its result, with the same input, to find the source time of each
 * tile.
 */
#include "VideoStripLayout.h"

#include "app/timeline/TimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace VideoStripLayout {

namespace {

using TimelineGeometry::kHeaderWidth;
using TimelineGeometry::kPointsPerStep;
using TimelineGeometry::pointsForSeconds;

}  // namespace

TileSize tileSize(Kind kind) {
    switch (kind) {
        case Kind::WithSound:
            return {112, 42};
        case Kind::Silent:
            return {112 * 1.2, 63};
        case Kind::PictureInPicture:
            return {112, 50.4};
    }
    return {};
}

double sourceAtSpeed(double sourceDuration, double speed) {
    const double seconds = TimelineGeometry::wholeSourceSeconds(sourceDuration, speed);
    // A duration or speed that gives no finite length counts as no source, which leaves the strip
    // without tiles.
    return std::isfinite(seconds) ? seconds : 0;
}

Layout layout(const Input& in) {
    Layout out;
    if (!(in.timeScale > 0)) return out;
    const TileSize tile = tileSize(in.kind);
    out.maxWidth = pointsForSeconds(sourceAtSpeed(in.sourceDuration, in.speed), in.timeScale);

    const double visibleTime = in.timeScale * std::max(0.0, in.visibleLeft - kHeaderWidth) / kPointsPerStep;
    // A clip starting at 10 s with the view's left edge at 12 s has 2 s hidden: the strip starts
    // that much further right and showTimeStart is 2 s past rangeStart. A negative value means the
    // start is not scrolled off.
    const double hidden = visibleTime - in.startTime;
    out.offset = hidden > 0 ? pointsForSeconds(hidden, in.timeScale) : 0;
    out.showTimeStart = in.rangeStart + std::max(0.0, hidden);

    if (out.hasSource()) {
        out.imageMaxCount = int64_t(std::ceil(out.maxWidth / tile.width));
        const double inView = std::ceil(in.visibleWidth / tile.width);
        const double left =
            std::ceil(pointsForSeconds(in.rangeStart + in.rangeDuration - out.showTimeStart, in.timeScale) /
                      tile.width);
        // The smaller of the tiles that fill the view and those left in the clip; a clip scrolled
        // wholly past gives a negative number, held at 0.
        out.showCount = std::max<int64_t>(0, int64_t(std::min(inView, left)));
    }
    out.strip = QRectF(out.offset, 0, double(out.showCount) * tile.width, tile.height);
    out.waveformShown = in.kind == Kind::WithSound && out.hasSource();
    out.waveform = QRectF(-pointsForSeconds(in.rangeStart, in.timeScale), 0, out.maxWidth, in.viewHeight);
    return out;
}

double tileSourceTime(const Layout& layout, const Input& input, int64_t k) {
    if (layout.imageMaxCount <= 0) return 0;
    const double share = sourceAtSpeed(input.sourceDuration, input.speed) / double(layout.imageMaxCount);
    // The sum is in timeline seconds, and the speed turns it into source time. With a share of 3
    // s, showTimeStart 4, speed 2 and k = 2 it is (4 + 6) * 2 = 20.
    return (layout.showTimeStart + double(k) * share) * input.speed;
}

}  // namespace VideoStripLayout
