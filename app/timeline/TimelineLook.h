// TimelineLook — the timeline's shared colours and drawing: the clip fill, the selection outline of clip
// handles and transition badges, pictures fitted into their tiles, the ruler's greys and the playhead blue,
// and the clip context menus' look (ZQMenu rows 30 high, radius 4, system font 12, white; items blue when
// hovered). Menus are made from entries computed by pure functions (TimelineMenuEntry), so their titles,
// ticks and enabled states are tested without showing anything. Main thread only (except the colour constants).
#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class QImage;
class QPainter;
class ZQMenu;
class ZQMenuItem;

namespace TimelineLook {

inline QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
inline QColor timelineBackground() { return rgb(24, 24, 24); }
inline QColor clipFill() { return rgb(41, 48, 67); }
inline QColor clipTitle() { return rgb(98, 163, 223); }
inline QColor outlineSelected() { return QColor::fromRgbF(1.0f, 0.99f, 0.61f); }
inline QColor outlineUnselected() { return rgb(46, 55, 78); }
inline QColor rulerGrey() { return rgb(170, 170, 170); }
inline QColor playhead() { return rgb(80, 110, 181); }
inline QColor mainTrackWave() { return rgb(51, 70, 119); }
// The 1-point line along the bottom of a clip row and of a track header.
inline QColor rowLine() { return rgb(19, 19, 19); }
inline QColor headerLine() { return rgb(22, 22, 22); }

// The outline of `bounds` (no fill): 4 wide pale yellow when selected (half of it clipped away), else 1
// wide dark blue-grey.
void drawSelectionOutline(QPainter& painter, const QRectF& bounds, bool selected);
// The picture as large as fits inside `area` in its own shape, from the area's left edge (where a tile's
// time lies) and centred top to bottom; the rest of the area is left as it was. Nothing for a null picture.
void drawPictureFitted(QPainter& painter, const QImage& picture, const QRectF& area);

}  // namespace TimelineLook

// One row of a clip context menu, or a separator line between rows.
struct TimelineMenuEntry {
    QString title;
    int tag = 0;
    bool enabled = true;
    bool ticked = false;
    bool separator = false;
    bool operator==(const TimelineMenuEntry&) const = default;
    static TimelineMenuEntry separatorLine() { return {QString(), -1, false, false, true}; }
};

namespace TimelineMenu {

// A ZQMenu with the clip menus' look holding the entries; `choose` gets the chosen entry's tag. The menu
// deletes itself once closed.
ZQMenu* make(const QList<TimelineMenuEntry>& entries, std::function<void(int tag)> choose);

}  // namespace TimelineMenu
