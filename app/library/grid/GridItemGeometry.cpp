/*
 * Places the parts of a grid item by plain arithmetic; pictureRect fits the picture into
 * imageArea, which keeps the title band free at the bottom.
 */
#include "app/library/grid/GridItemGeometry.h"

#include <algorithm>

namespace GridItemGeometry {

namespace {
constexpr double kTitleBand = 26.0;  // the title and the gap above it
}

QRectF imageArea(QSizeF item, double i) {
    return QRectF(i, i, item.width() - 2 * i, item.height() - 2 * i - kTitleBand);
}

QRectF pictureRect(QSizeF item, double i, QSizeF picture) {
    if (picture.isEmpty()) return {};
    const QRectF area = imageArea(item, i);
    // The smaller ratio fits both sides: a 220 by 110 picture in a 110 by 110 area gets 0.5 and
    // becomes 110 by 55.
    const double s = std::min(area.width() / picture.width(), area.height() / picture.height());
    const double w = s * picture.width(), h = s * picture.height();
    return QRectF(i + (area.width() - w) / 2, i + (area.height() - h) / 2, w, h);
}

QRectF titleRect(QSizeF item, double i) { return QRectF(i, item.height() - i - kTitleHeight, item.width() - 2 * i, kTitleHeight); }

QPointF centerButtonCenter(QSizeF item, double i, bool addIcon) {
    const QPointF centre(item.width() / 2, item.height() / 2);
    if (addIcon) return centre + QPointF((item.width() - 2 * i) / 2 - 9, (item.height() - 2 * i) / 2 - 36);
    // 13 is half of kTitleBand, which puts the button at the centre of the image area.
    return centre - QPointF(0, 13);
}

QRectF badgeRect(QSizeF item, double side) { return QRectF(item.width() - 12 - side, 12, side, side); }

QRectF installViewRect(QSizeF item) {
    return QRectF(2, 2, item.width() - 4, std::max(0.0, item.height() - 20 - 2));
}

}  // namespace GridItemGeometry
