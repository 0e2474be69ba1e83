// TimelineGeometry — the timeline's arithmetic without widgets: where a time lies on a row and on the
// ruler, times made from positions (truncated to 1/600 s), the ruler's visible ticks and labels, the
// playheads' centre ↔ time, title visibility, the drag handle's trim zones, the transition badge's frame,
// the audio clip's waveform window with its trim clamps and commits, and the thumbnail cache's file names.
//
// `timeScale` is seconds per 12 points (ZQTrackManager::timeScale). No function divides by a scale that is
// not positive or by a zero width: those cases answer 0, the unchanged input, or nothing (std::nullopt).
// Pure functions; any thread.
#pragma once

#include "platform/media/TimeRange.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace TimelineGeometry {

// Points per ruler step and the width of the track-header column left of time 0.
constexpr double kPointsPerStep = 12.0;
constexpr double kHeaderWidth = 64.0;

// Length in points of `seconds` at the scale (0 for a scale that is not positive).
double pointsForSeconds(double seconds, double timeScale);
// Seconds that `points` last at the scale.
double secondsForPoints(double points, double timeScale);
// x of a time in the track table and the ruler (header column included).
double tableXForSeconds(double seconds, double timeScale);
// {truncate(seconds × 600), 600}.
media::Time timeFromSeconds(double seconds);
// The time that `points` on a row last, truncated to 1/600 s.
media::Time timeForPoints(double points, double timeScale);

// ---- Ruler
// The ruler labels round times: every `labelStep` seconds (1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 15, 30 min,
// 1 h, ...), the smallest of them that lies at least kMinLabelSpacing points apart at the scale, with four
// small ticks between two labels.
constexpr double kMinLabelSpacing = 60.0;
double rulerLabelStep(double lineScale);
struct TickRange {
    int first = 0;
    int count = 0;
    int last() const { return first + count - 1; }
};
// Ticks of `stepPoints` apart drawn for the visible left edge L and the scroll view's width W: those from
// half a width before the visible part to half a width after it.
TickRange visibleTicks(double visibleLeft, double visibleWidth, double stepPoints = kPointsPerStep);
struct Tick {
    int index = 0;
    double x = 0;       // left edge, ruler coordinates
    double height = 0;  // 5 for labelled ticks, 3 otherwise
    QString label;      // "hh:mm:ss" on every fifth tick (a multiple of the label step), else empty
};
QList<Tick> rulerTicks(double visibleLeft, double visibleWidth, double lineScale);

// ---- Playheads: a view of `width` whose centre marks the time.
float playheadTime(double x, double width, double timeScale);
// The x that puts the centre at `seconds`; `currentX` when the scale is not positive.
double playheadXForTime(float seconds, double width, double timeScale, double currentX);

// ---- Clip titles: a title shows only when narrower than its view.
inline bool titleVisible(double titleWidth, double frameWidth) {
    return titleWidth < frameWidth;
}

// ---- Drag handle zones: 0 unselected, 1 left trim, 2 right trim, 3 body.
constexpr double kTrimZoneWidth = 4.0;
int arrowTypeAt(double x, double width, bool selected);

// ---- Transition badge (30 × 20 at y 20, inside its clip)
constexpr double kBadgeWidth = 30.0;
constexpr double kBadgeHeight = 20.0;
constexpr double kBadgeY = 20.0;
constexpr double kTransitionSeconds = 2.0;
// Where a new badge starts: 2 seconds before the clip's end.
QRectF badgeInitialFrame(double clipWidth, double timeScale);
// After a transition is added: as wide as a clip shorter than 2 s, else right-aligned at its own width.
QRectF badgeFrameForTransition(const QRectF& badge, double clipWidth, double clipSeconds);
// After the clip's frame changes: spanning the clip from 0 when wider than it, else right-aligned.
QRectF badgeFrameForClipWidth(const QRectF& badge, double clipWidth);
// The preview of a transition dragged over a clip: the clip's last 2 seconds (the whole clip when it is
// shorter), 20 high, at y 20 on a video clip that keeps its sound, at y 0 on a picture or a detached video.
QRectF transitionPreviewFrame(double clipWidth, double timeScale, bool keepsSound);

// ---- Audio clip: a window onto the waveform of the whole file at the clip's speed.
struct AudioClipLayout {
    double clipWidth = 0;  // the used range
    double maxWidth = 0;   // the whole file at the speed
    double waveX = 0;      // the waveform's x inside the clip (≤ 0)
};
// `rangeStart` and `rangeDuration` are the item's timeRange in timeline seconds; the file lasts
// `assetSeconds` at speed 1.
AudioClipLayout audioClipLayout(double rangeStart, double rangeDuration, double assetSeconds, double speed,
                                double timeScale);
// The whole file on the timeline: asset seconds ÷ speed (0 for a speed that is not positive).
double wholeSourceSeconds(double assetSeconds, double speed);
// A live trim of the left edge stops at the waveform's left end; `wave` is in the row's coordinates.
QRectF clampLeftTrim(const QRectF& proposed, const QRectF& wave);
// A live trim of the right edge stops at the waveform's right end.
QRectF clampRightTrim(const QRectF& proposed, const QRectF& wave);
// The committed time range of a trimmed audio clip, in timeline time, from the drawn geometry: the
// waveform's x in the clip and its width, the whole-source seconds, the clip's width and maxWidth.
// Nothing when the whole-source width is 0 (a file of no length): such a clip is not trimmed.
std::optional<media::TimeRange> audioTrimRange(double waveX, double waveWidth, double sourceSeconds,
                                               double clipWidth, double maxWidth);

// ---- Thumbnail cache
// "%.1f.jpg" of the time as a 32-bit float, always with a point ("3.1.jpg", "0.0.jpg").
QString thumbnailFileName(float seconds);
// The frame asked of the generator: {truncate(seconds × 600 in 32-bit float), 600}.
media::Time thumbnailTime(float seconds);
// The stored copy's size: covers 120 × 120 with the aspect ratio kept.
constexpr double kThumbnailSide = 120.0;
QSizeF thumbnailStoredSize(const QSizeF& frameSize);

}  // namespace TimelineGeometry
