// media::PlayerFrame — a picture a player hands to its display: the composed frame of one composition
// time with the player's overlay (the layer tree) drawn over it at that time, fitted resize-aspect into
// the display size (black bars where the aspect ratios differ). A value type (QImage shares its pixels
// implicitly): copy freely, any thread.
#pragma once

#include "platform/media/Time.h"

#include <QImage>
#include <QRectF>

namespace media {

struct PlayerFrame {
    QImage image;      // Format_ARGB32_Premultiplied, the display size (the render size when none is set)
    Time time;         // the composition time it shows
    QRectF videoRect;  // where the picture lies in `image`
    bool isNull() const { return image.isNull(); }
};

// The rectangle of `content` fitted into `bounds` keeping its aspect ratio, centred.
QRectF fitResizeAspect(const QSizeF& content, const QSizeF& bounds);

}  // namespace media
