// kit::ImageExtension — the application's image helpers: the image as a plain bitmap for layer contents,
// a resize to a given size and the aspect-keeping fill of a target size used for covers, thumbnails and
// drag images. Images are values (QImage): the resize answers a new image and leaves its input alone.
// Stateless; any thread.
#pragma once

#include <QImage>
#include <QSizeF>

namespace kit::ImageExtension {

// The first frame as an ARGB32 premultiplied bitmap; null for an image without pixels.
QImage CGImage(const QImage& image);
// The image drawn into a new image of `size` (rounded to whole pixels, at least 1x1) with smooth
// interpolation; null, with "Invalid Image" in the system log, when the input is not a valid image.
QImage resizeWithNewSize(const QImage& image, const QSizeF& size);
// The size that covers `target` with the image's aspect ratio kept (one side may be longer).
QSizeF adjustedSize(const QSizeF& imageSize, const QSizeF& target);
// resizeWithNewSize with adjustedSize: covers the target, nothing cropped.
QImage adjuectWithNewSize(const QImage& image, const QSizeF& target);

}  // namespace kit::ImageExtension
