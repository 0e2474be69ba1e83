// GridItemGeometry — where a grid item places its picture, title, centre button, corner badge and progress
// ring, in the item's own coordinates (origin top left, y down). Pure functions; any thread.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace GridItemGeometry {

inline constexpr double kTitleHeight = 20.0;
inline constexpr double kButtonSide = 20.0;
inline constexpr double kBadgeSide = 28.0;

QRectF imageArea(QSizeF item, double inset);
// The picture scaled to fit the image area (it may grow), centred in it; empty for an empty picture.
QRectF pictureRect(QSizeF item, double inset, QSizeF picture);
QRectF titleRect(QSizeF item, double inset);
// The centre of the centre button: the image area's bottom-right corner for "addIcons", else centred
// horizontally and 13 points above the item's centre.
QPointF centerButtonCenter(QSizeF item, double inset, bool addIcon);
QRectF badgeRect(QSizeF item, double side = kBadgeSide);
QRectF installViewRect(QSizeF item);

}  // namespace GridItemGeometry
