// PictureCropRefit — what becomes of a clip's crop when the picture it was set on is measured anew at another
// size (the file saved over on disk, or a cover's size giving way to the file's). A crop is kept in the
// units of the size the clip measured its picture by (ZQAVMainItem::defaultSize). A picture of the same shape
// (the same aspect, within the rounding of a scaled copy) keeps the same part cropped: the crop is scaled to
// the new size. A picture of another shape shows other content, so no part of it is known to be the one the
// user chose: the crop is dropped (whole picture). Stateless; any thread.
#pragma once

#include <QRectF>
#include <QSizeF>

namespace PictureCropRefit {

// Whether `a` and `b` are one shape: each side of one, scaled by the other side's ratio, lies within a
// pixel of the other's (a copy scaled down floors its sides).
bool sameShape(const QSizeF& a, const QSizeF& b);
// The crop for the picture measured at `now`, set when it was measured at `before`; the empty rectangle
// (no crop) when the shape changed. A crop or size that is empty or not finite is returned as it is.
QRectF refitted(const QRectF& crop, const QSizeF& before, const QSizeF& now);

}  // namespace PictureCropRefit
