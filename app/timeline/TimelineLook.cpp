/*
 * Paints the selection outline and fitted pictures, and turns a list of menu entries into a
 * ZQMenu. Both drawing functions wrap their changes in save and restore, so the caller's pen,
 * brush and render hints survive. The menu builder fixes the look and passes each entry's title,
 * tag, enabled state and tick on to an item whose action reports the tag.
 */
#include "app/timeline/TimelineLook.h"

#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "frameworks/ZQCustomUI/ZQMenuSeparatorItem.h"

#include <QApplication>
#include <QPainter>

namespace TimelineLook {

void drawSelectionOutline(QPainter& painter, const QRectF& bounds, bool selected) {
    painter.save();
    QPen pen(selected ? outlineSelected() : outlineUnselected());
    pen.setWidthF(selected ? 4.0 : 1.0);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A 1-point line sits inside the edge pixels; a wide one is centred on the edge and half clipped.
    painter.drawRect(selected ? bounds : bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

void drawPictureFitted(QPainter& painter, const QImage& picture, const QRectF& area) {
    if (picture.isNull() || area.isEmpty()) return;
    // A 160 × 90 picture in an 80 × 60 area scales to 80 × 45 and starts 7.5 below the area's top.
    const QSizeF size = QSizeF(picture.size()).scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF(area.left(), area.center().y() - size.height() / 2), size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
}

}  // namespace TimelineLook

namespace TimelineMenu {

ZQMenu* make(const QList<TimelineMenuEntry>& entries, std::function<void(int)> choose) {
    ZQMenu* menu = ZQMenu::NewMenu();
    menu->setRowHeight(30);
    menu->setRadius(4);
    QFont font = QApplication::font();
    font.setPointSizeF(12);
    menu->setItemFont(font);
    menu->setBackgroundColor(Qt::white);
    menu->setXOffsetBetweenIconTitle(-20);
    for (const TimelineMenuEntry& entry : entries) {
        if (entry.separator) {
            ZQMenuSeparatorItem* line = ZQMenuSeparatorItem::SeparatorItem();
            line->setLineWidth(0.5);
            line->setColor(QColor(225, 225, 225));
            menu->addItem(line);
            // A separator uses none of the entry's other fields and gets no action.
            continue;
        }
        ZQMenuItem* item = ZQMenuItem::NewMenuItem();
        item->setTitle(entry.title);
        item->setTag(entry.tag);
        item->setEnabled(entry.enabled);
        item->setIsSelected(entry.ticked);
        item->setHoverBackgroundColor(QColor(24, 119, 225));
        item->setTitleColor(QColor(51, 51, 51));
        item->setTitleHoverColor(Qt::white);
        item->setTitleDownColor(Qt::white);
        // Each action holds its own copy of choose, because the menu is used after this function
        // returns; an empty function is skipped, since calling it would throw.
        item->setAction([choose](ZQMenuItem* chosen) {
            if (choose) choose(chosen->tag());
        });
        menu->addItem(item);
    }
    return menu;
}

}  // namespace TimelineMenu
