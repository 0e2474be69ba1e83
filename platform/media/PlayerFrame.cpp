/*
 * Scales the content by the smaller of the two side ratios and centres it; an empty size returns
 * the whole bounds, which also avoids dividing by zero.
 */
#include "platform/media/PlayerFrame.h"

namespace media {

QRectF fitResizeAspect(const QSizeF& content, const QSizeF& bounds) {
    if (content.isEmpty() || bounds.isEmpty()) return QRectF(QPointF(0, 0), bounds);
    // 1920x1080 in 1000x1000: 1 > 1.78 is false, so k = 1000/1920 and the bars lie above and
    // below.
    const double k = bounds.width() / bounds.height() > content.width() / content.height()
                         ? bounds.height() / content.height()
                         : bounds.width() / content.width();
    const QSizeF fitted(k * content.width(), k * content.height());
    return QRectF(QPointF((bounds.width() - fitted.width()) / 2, (bounds.height() - fitted.height()) / 2),
                  fitted);
}

}  // namespace media
