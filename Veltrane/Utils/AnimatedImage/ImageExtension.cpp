/*
 * Converts a picture to premultiplied ARGB32, passing a null picture through as null.
 */
#include "Veltrane/Utils/AnimatedImage/ImageExtension.h"

namespace ImageExtension {

QImage CGImage(const QImage& image) {
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace ImageExtension
