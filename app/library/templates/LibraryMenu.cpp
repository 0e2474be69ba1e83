/*
 * Builds the panels' context menu in two steps: entries() decides what the rows say and whether
 * they are enabled, and make() turns such a list into menu rows through createMenuItem(). The tag
 * ties the two together, as it selects the enabled rule and is what the caller receives on a
 * choice.
 */
#include "app/library/templates/LibraryMenu.h"

#include "app/library/grid/GridSelection.h"
#include "app/project/AppSettings.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"

#include <QApplication>

namespace LibraryMenu {

QList<LibraryMenuEntry> entries(int64_t selectedCount) {
    QList<LibraryMenuEntry> list = {
        {AppSettings::GetAppLang(QStringLiteral("add_to_track")), QStringLiteral("rightAddToTrack"), kAddToTrack},
        {AppSettings::GetAppLang(QStringLiteral("preview")), QStringLiteral("rightReview"), kPreview},
    };
    // The enabled state comes from the grid's own rule, so menu and grid cannot disagree for the
    // same selection count.
    for (LibraryMenuEntry& entry : list) entry.enabled = GridSelection::menuEntryEnabled(entry.tag, selectedCount);
    return list;
}

ZQMenuItem* createMenuItem(const QString& title, const QColor& titleColor, const QColor& hoverTitleColor,
                           const QString& iconName, const QColor& hoverBackgroundColor,
                           std::function<void(ZQMenuItem*)> action) {
    ZQMenuItem* item = ZQMenuItem::NewMenuItem();
    item->setTitle(title);
    item->setIconImage(ZQImageLibrary::imageNamed(iconName));
    // "rightReview" pairs with "rightReviewHover". An empty name gets an empty pixmap, as the
    // suffix alone would otherwise be looked up as an image.
    item->setIconHoverImage(iconName.isEmpty() ? QPixmap() : ZQImageLibrary::imageNamed(iconName + "Hover"));
    item->setHoverBackgroundColor(hoverBackgroundColor);
    item->setTitleColor(titleColor);
    item->setTitleHoverColor(hoverTitleColor);
    item->setTitleDownColor(hoverTitleColor);
    item->setAction(std::move(action));
    return item;
}

ZQMenu* make(const QList<LibraryMenuEntry>& entries, std::function<void(int)> choose) {
    ZQMenu* menu = ZQMenu::NewMenu();
    menu->setRowHeight(40);
    menu->setRadius(6);
    QFont font = QApplication::font();
    font.setPointSizeF(12);
    menu->setItemFont(font);
    menu->setBackgroundColor(Qt::white);
    const QColor hoverBackground = QColor::fromRgbF(92 / 255.0f, 159 / 255.0f, 228 / 255.0f, 1.0f);
    for (const LibraryMenuEntry& entry : entries) {
        // Each row's action holds its own copy of `choose`, so it outlives this call. The tag is
        // read when the row is chosen, which is why it can be set after the item is created.
        ZQMenuItem* item = createMenuItem(entry.title, Qt::black, Qt::black, entry.iconName, hoverBackground,
                                          [choose](ZQMenuItem* chosen) {
                                              if (choose) choose(chosen->tag());
                                          });
        item->setTag(entry.tag);
        item->setEnabled(entry.enabled);
        menu->addItem(item);
    }
    return menu;
}

}  // namespace LibraryMenu
