// ClipPictureGeometry — the arithmetic the crop and blur panels share, free of widgets: where the clip's
// still picture sits in the panel's picture area, how a region rectangle in the area maps to a rectangle in
// the picture's own units (pixels of the still picture, origin at its lower-left corner, y upwards) and
// back, the scale that carries those units to the clip's natural size, where the blur panel puts a new
// area, and which source frame mirrors the preview's playhead.
//
// All rectangles are in y-up coordinates: the area's from its lower-left corner, the picture's from its
// own. Stateless.
#pragma once

#include "platform/media/Time.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace ClipPictureGeometry {

// How far a region rectangle's frame reaches beyond its region on every side.
inline constexpr double kRegionInset = 4.0;

inline QRectF grown(const QRectF& r) { return r.adjusted(-kRegionInset, -kRegionInset, kRegionInset, kRegionInset); }
inline QRectF inset(const QRectF& r) { return r.adjusted(kRegionInset, kRegionInset, -kRegionInset, -kRegionInset); }

// The zero rectangle (no crop); exact, not Qt's fuzzy comparison.
inline bool isZeroRect(const QRectF& r) { return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0; }

// The picture view's frame in an area of size `area`: the picture fitted inside the area less 4 points on
// every side, its top 4 points below the area's top, centred and shifted 4 points right. Nothing when the
// area leaves no room (a side of 8 points or less, as a widget has before it is first laid out) or the
// picture has no size.
std::optional<QRectF> pictureFrame(const QSizeF& area, const QSizeF& picture);

// Points of the picture view per unit of the picture.
inline double unitScale(const QRectF& pictureView, const QSizeF& picture) { return pictureView.width() / picture.width(); }

// A region in the area's coordinates as a rectangle in the picture's units (exact quotients).
QRectF regionToPicture(const QRectF& region, const QRectF& pictureView, const QSizeF& picture);
// A rectangle in the picture's units as a region in the area's coordinates.
QRectF pictureToRegion(const QRectF& rect, const QRectF& pictureView, const QSizeF& picture);

// The picture's size over the clip's natural size, axis by axis (the clip's `scaleSize`).
QSizeF scaleSize(const QSizeF& picture, const QSizeF& defaultSize);

// The blur areas of the regions listed front first: the front region gives the last area.
QList<QRectF> areasOfRegions(const QList<QRectF>& regionsFrontFirst, const QRectF& pictureView,
                             const QSizeF& picture);

// A new blur rectangle's frame: 120 x 100 points centred in the area, moved 10 right and 10 up as long as
// a frame of `taken` starts at the same point.
QRectF newAreaFrame(const QSizeF& area, const QList<QRectF>& taken);

// The clip's own source time at a playhead time: the clip's source range starts at `rangeStart` (timeline
// time) and plays at `speed`, from `startTime` on the timeline. (rangeStart + playhead - startTime) x speed.
media::Time mirrorSourceTime(const media::Time& playhead, const media::Time& startTime, const media::Time& rangeStart,
                             double speed);

}  // namespace ClipPictureGeometry
