/*
 * Pure functions between three spaces: the panel's area, the picture's own units and the clip's
 * source time. pictureFrame comes first, since its result is the pictureView that the region
 * conversions take; with an unplaced, empty view their scale would be zero.
 */
#include "app/editing/ClipPictureGeometry.h"

#include <algorithm>

namespace ClipPictureGeometry {

// The tighter axis sets the scale. An area of 208 x 108 leaves 200 x 100; a 400 x 100 picture
// gives r = max(2, 1) = 2, so it becomes 200 x 50 at x = 8, y = 54, its top at 104.
std::optional<QRectF> pictureFrame(const QSizeF& area, const QSizeF& picture) {
    const double room = 2 * kRegionInset;
    if (area.width() <= room || area.height() <= room) return std::nullopt;
    // Written as negated comparisons so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(picture.width() > 0) || !(picture.height() > 0)) return std::nullopt;
    const double r = std::max(picture.width() / (area.width() - room), picture.height() / (area.height() - room));
    const double w = picture.width() / r, h = picture.height() / r;
    return QRectF((area.width() - w + room) / 2, area.height() - h - kRegionInset, w, h);
}

QRectF regionToPicture(const QRectF& region, const QRectF& pictureView, const QSizeF& picture) {
    // One factor serves both axes because pictureFrame keeps the proportions. With k = 0.5 and the
    // view at x = 8, a region at x = 58 starts at 100 in the picture.
    const double k = unitScale(pictureView, picture);
    return QRectF((region.x() - pictureView.x()) / k, (region.y() - pictureView.y()) / k, region.width() / k,
                  region.height() / k);
}

QRectF pictureToRegion(const QRectF& rect, const QRectF& pictureView, const QSizeF& picture) {
    const double k = unitScale(pictureView, picture);
    return QRectF(pictureView.x() + rect.x() * k, pictureView.y() + rect.y() * k, rect.width() * k,
                  rect.height() * k);
}

// Both sides of defaultSize must be non-zero, as they are divisors.
QSizeF scaleSize(const QSizeF& picture, const QSizeF& defaultSize) {
    return QSizeF(picture.width() / defaultSize.width(), picture.height() / defaultSize.height());
}

QList<QRectF> areasOfRegions(const QList<QRectF>& regionsFrontFirst, const QRectF& pictureView,
                             const QSizeF& picture) {
    QList<QRectF> areas;
    for (const QRectF& region : regionsFrontFirst) areas.prepend(regionToPicture(region, pictureView, picture));
    return areas;
}

QRectF newAreaFrame(const QSizeF& area, const QList<QRectF>& taken) {
    QRectF candidate((area.width() - 120) / 2, (area.height() - 100) / 2, 120, 100);
    const auto isTaken = [&] {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const QRectF& frame) {
                               // exactly the same point, not Qt's fuzzy equality
                               return frame.x() == candidate.x() && frame.y() == candidate.y();
                           });
    };
    while (isTaken()) candidate.translate(10, 10);
    return candidate;
}

// With a start of 10 s, a range start of 4 s, a speed of 2 and the playhead at 12 s, the source
// time is (4 + 2) x 2 = 12 s.
media::Time mirrorSourceTime(const media::Time& playhead, const media::Time& startTime, const media::Time& rangeStart,
                             double speed) {
    return (rangeStart + (playhead - startTime)).multiplyByFloat64(speed);
}

}  // namespace ClipPictureGeometry
