/*
 * Converts between seconds, points and 1/600 s times; much of the ruler, badge and audio
 * arithmetic builds on the two conversions at the top. pointsForSeconds and secondsForPoints are
 * inverses at one positive scale, and the header width comes in only for table, ruler and playhead
 * positions, not inside a clip. Nothing is stored between calls, so results agree with each other
 * only while callers pass the same scale.
 */
#include "app/timeline/TimelineGeometry.h"

#include "ZQToolsKit/Tools/ToolString.h"

#include <algorithm>
#include <cmath>

namespace TimelineGeometry {

double pointsForSeconds(double seconds, double timeScale) {
    // Written as a negated comparison so that a NaN scale is refused as well. At scale 2, 10 s
    // take 10 / 2 * 12 = 60 points.
    if (!(timeScale > 0)) return 0.0;
    return seconds / timeScale * kPointsPerStep;
}

double secondsForPoints(double points, double timeScale) {
    if (!(timeScale > 0)) return 0.0;
    return points * timeScale / kPointsPerStep;
}

double tableXForSeconds(double seconds, double timeScale) {
    return kHeaderWidth + pointsForSeconds(seconds, timeScale);
}

media::Time timeFromSeconds(double seconds) {
    // Casting NaN or infinity to an integer is undefined, so those become zero. Truncation drops
    // the part below a tick: 1.9999 s is 1199.94 ticks and becomes 1199.
    if (!std::isfinite(seconds)) return media::Time::zero();
    return media::Time::make(int64_t(std::trunc(seconds * 600.0)), 600);
}

media::Time timeForPoints(double points, double timeScale) {
    return timeFromSeconds(secondsForPoints(points, timeScale));
}

TickRange visibleTicks(double visibleLeft, double visibleWidth, double stepPoints) {
    if (!(visibleWidth > 0) || !(stepPoints > 0)) return {};
    TickRange range;
    // With the left edge at 1000, width 800 and step 12, the first tick is trunc((1000 - 400 - 64)
    // / 12) = 44 and the count ceil(1600 / 12) = 134.
    range.first =
        int(std::trunc(std::max(0.0, visibleLeft - visibleWidth / 2.0 - kHeaderWidth) / stepPoints));
    range.count = int(std::ceil(2.0 * visibleWidth / stepPoints));
    return range;
}

double rulerLabelStep(double lineScale) {
    if (!(lineScale > 0) || !std::isfinite(lineScale)) return 1.0;
    static constexpr double kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600};
    // The steps ascend, so the first wide enough is the smallest. At scale 1, 2 s give 24 points
    // and 5 s give 60, so labels come every 5 s.
    for (const double step : kSteps)
        if (pointsForSeconds(step, lineScale) >= kMinLabelSpacing) return step;
    // Beyond an hour: whole hours.
    return std::ceil(secondsForPoints(kMinLabelSpacing, lineScale) / 3600.0) * 3600.0;
}

QList<Tick> rulerTicks(double visibleLeft, double visibleWidth, double lineScale) {
    QList<Tick> ticks;
    const double labelStep = rulerLabelStep(lineScale);
    const double tickSeconds = labelStep / 5.0;
    const double stepPoints = pointsForSeconds(tickSeconds, lineScale);
    const TickRange range = visibleTicks(visibleLeft, visibleWidth, stepPoints);
    ticks.reserve(range.count);
    for (int i = range.first; i < range.first + range.count; ++i) {
        Tick tick;
        tick.index = i;
        tick.x = kHeaderWidth + stepPoints * i;
        const bool labelled = i % 5 == 0;
        tick.height = labelled ? 5.0 : 3.0;
        if (labelled) tick.label = ToolString::stringFromDuration(double(i / 5) * labelStep);
        ticks.append(tick);
    }
    return ticks;
}

float playheadTime(double x, double width, double timeScale) {
    // The centre is x + width / 2; with width 800, x = -336 puts it on the header's edge, which is
    // time 0.
    const float position = float(x + width / 2.0 - kHeaderWidth);
    return float(position * timeScale / kPointsPerStep);
}

double playheadXForTime(float seconds, double width, double timeScale, double currentX) {
    if (!(timeScale > 0)) return currentX;
    return double(seconds) * kPointsPerStep / timeScale + kHeaderWidth - width / 2.0;
}

int arrowTypeAt(double x, double width, bool selected) {
    if (!selected) return 0;
    // On a clip narrower than 8 points the zones overlap and the left trim wins, being tested
    // first.
    if (x < kTrimZoneWidth) return 1;
    if (width - x < kTrimZoneWidth) return 2;
    return 3;
}

QRectF badgeInitialFrame(double clipWidth, double timeScale) {
    return {clipWidth - pointsForSeconds(kTransitionSeconds, timeScale), kBadgeY, kBadgeWidth, kBadgeHeight};
}

QRectF badgeFrameForTransition(const QRectF& badge, double clipWidth, double clipSeconds) {
    // A badge as wide as its clip starts at the clip's left edge (not 2 s before the end, which lies
    // outside a clip that short).
    if (clipSeconds < kTransitionSeconds) return {0.0, badge.y(), clipWidth, badge.height()};
    return {clipWidth - badge.width(), badge.y(), badge.width(), badge.height()};
}

QRectF transitionPreviewFrame(double clipWidth, double timeScale, bool keepsSound) {
    const double y = keepsSound ? kBadgeY : 0.0;
    const double twoSeconds = pointsForSeconds(kTransitionSeconds, timeScale);
    if (clipWidth < twoSeconds) return {0.0, y, clipWidth, kBadgeHeight};
    return {clipWidth - twoSeconds, y, twoSeconds, kBadgeHeight};
}

QRectF badgeFrameForClipWidth(const QRectF& badge, double clipWidth) {
    if (badge.width() > clipWidth) return {0.0, badge.y(), clipWidth, badge.height()};
    return {clipWidth - badge.width(), badge.y(), badge.width(), badge.height()};
}

double wholeSourceSeconds(double assetSeconds, double speed) {
    if (!(speed > 0) || !(assetSeconds > 0)) return 0.0;
    return assetSeconds / speed;
}

AudioClipLayout audioClipLayout(double rangeStart, double rangeDuration, double assetSeconds, double speed,
                                double timeScale) {
    AudioClipLayout layout;
    layout.clipWidth = pointsForSeconds(rangeDuration, timeScale);
    layout.maxWidth = pointsForSeconds(wholeSourceSeconds(assetSeconds, speed), timeScale);
    // A range start of 3 s at scale 1 gives -36, so the used part of the waveform begins at the
    // clip's left edge.
    layout.waveX = -pointsForSeconds(rangeStart, timeScale);
    return layout;
}

QRectF clampLeftTrim(const QRectF& proposed, const QRectF& wave) {
    // Only the left edge is moved back; the right edge stays, so a proposed 90..200 against a wave
    // from 100 becomes 100..200.
    if (proposed.left() < wave.left())
        return {wave.left(), proposed.y(), proposed.right() - wave.left(), proposed.height()};
    return proposed;
}

QRectF clampRightTrim(const QRectF& proposed, const QRectF& wave) {
    const double width = proposed.right() > wave.right() ? wave.right() - proposed.left() : proposed.width();
    return {proposed.x(), proposed.y(), width, proposed.height()};
}

std::optional<media::TimeRange> audioTrimRange(double waveX, double waveWidth, double sourceSeconds,
                                               double clipWidth, double maxWidth) {
    if (!(waveWidth > 0) || !(maxWidth > 0)) return std::nullopt;
    int64_t start = 0;
    // With waveX -36, waveWidth 120 and 10 source seconds the start is -3 * -600 = 1800 ticks, or
    // 3 s. A clipWidth of 60 in a maxWidth of 120 lasts 3000 ticks, or 5 s. A waveX of 0 or more
    // keeps the start at 0.
    if (waveX < 0) start = int64_t(std::trunc(float(waveX * sourceSeconds / waveWidth) * -600.0f));
    const int64_t duration = int64_t(std::trunc(clipWidth * sourceSeconds / maxWidth * 600.0));
    return media::TimeRange::make(media::Time::make(start, 600), media::Time::make(duration, 600));
}

QString thumbnailFileName(float seconds) {
    // QString's own formatting is the same in every locale (a point, never a comma).
    return QString::asprintf("%.1f.jpg", double(seconds));
}

media::Time thumbnailTime(float seconds) {
    const float units = seconds * 600.0f;
    if (!std::isfinite(units)) return media::Time::zero();
    return media::Time::make(int64_t(std::trunc(units)), 600);
}

QSizeF thumbnailStoredSize(const QSizeF& frameSize) {
    if (!(frameSize.width() > 0) || !(frameSize.height() > 0)) return {};
    // The larger factor makes both sides reach 120: a 1920 × 1080 frame uses 120 / 1080 and
    // becomes about 213 × 120.
    const double factor = std::max(kThumbnailSide / frameSize.width(), kThumbnailSide / frameSize.height());
    return frameSize * factor;
}

}  // namespace TimelineGeometry
