#include "Veltrane/Edit/TimeLine/PictureCropRefit.h"

#include <cmath>

namespace {

bool measurable(const QSizeF& size) {
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 &&
           size.height() > 0;
}

}  // namespace

namespace PictureCropRefit {

bool sameShape(const QSizeF& a, const QSizeF& b) {
    if (!measurable(a) || !measurable(b)) return false;
    // a.w/a.h == b.w/b.h up to one pixel of either side: |a.w*b.h - a.h*b.w| is under the sides' sum
    // times the ratio between the sizes, taken from the larger size.
    const double cross = std::abs(a.width() * b.height() - a.height() * b.width());
    const double slack = std::max(a.width() + a.height(), b.width() + b.height());
    return cross < slack;
}

QRectF refitted(const QRectF& crop, const QSizeF& before, const QSizeF& now) {
    if (crop.isEmpty() || !measurable(before) || !measurable(now) || before == now) return crop;
    if (!sameShape(before, now)) return QRectF();
    const double sx = now.width() / before.width(), sy = now.height() / before.height();
    return QRectF(crop.x() * sx, crop.y() * sy, crop.width() * sx, crop.height() * sy);
}

}  // namespace PictureCropRefit
