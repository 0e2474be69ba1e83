/*
 * Builds the media library's pop-up menus in two steps: the entry functions describe the rows as
 * plain values, and makeMenu turns such a list into a ZQMenu whose rows report to one handler.
 * Tags repeat from menu to menu, and within the sort menu, so a handler needs the action and the
 * tag together to know what was chosen. Texts stay language keys until makeMenu looks them up.
 */
#include "app/library/media/MediaLibraryMenus.h"

#include "app/library/grid/GridSelection.h"
#include "app/library/templates/LibraryMenu.h"
#include "app/project/AppSettings.h"

#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "frameworks/ZQCustomUI/ZQMenuSeparatorItem.h"

namespace MediaLibraryMenus {

namespace {

using Action = MediaMenuEntry::Action;

MediaMenuEntry entry(int tag, const char* key, const char* icon, Action action) {
    MediaMenuEntry e;
    e.tag = tag;
    e.textKey = QString::fromLatin1(key);
    e.icon = QString::fromLatin1(icon);
    e.action = action;
    return e;
}

MediaMenuEntry separator() {
    MediaMenuEntry e;
    e.separator = true;
    e.enabled = false;
    return e;
}

// Indexed by the kind's tag: kindEntries numbers its rows by position here and kindTextKey reads
// by the same number. A new kind also needs the bound of 4 raised in both.
const char* const kKindKeys[] = {"all", "audio", "enum_formattype_video", "image"};

}  // namespace

QList<MediaMenuEntry> contextEntries(int64_t selectedCount) {
    QList<MediaMenuEntry> entries = {
        entry(0, "add_to_track", "rightAddToTrack", Action::AddToTrack),
        entry(1, "preview", "rightReview", Action::Review),
        separator(),
        entry(2, "rename", "rightRename", Action::Rename),
        entry(3, "delete", "rightDelete", Action::Delete),
        separator(),
        entry(4, "open_container_folder", "rightImportFolder", Action::JumpFile),
        entry(5, "detail", "rightInfomation", Action::ShowInfo),
    };
    // Separators are skipped because their tag is the default 0, the tag of add_to_track, and the
    // lookup could enable them.
    for (MediaMenuEntry& e : entries)
        if (!e.separator) e.enabled = GridSelection::menuEntryEnabled(e.tag, selectedCount);
    return entries;
}

// Both rows carry the same action, so only the tag of the chosen item tells files from a folder.
QList<MediaMenuEntry> importEntries() {
    return {entry(0, "import_file", "rightImportFiles", Action::ImportFile),
            entry(1, "import_folder", "rightImportFolder", Action::ImportFile)};
}

QList<MediaMenuEntry> kindEntries() {
    QList<MediaMenuEntry> entries;
    for (int tag = 0; tag < 4; ++tag) entries.append(entry(tag, kKindKeys[tag], "", Action::SelectCategory));
    return entries;
}

QList<MediaMenuEntry> sortEntries(int64_t sortType, int64_t sortMethod) {
    QList<MediaMenuEntry> entries = {entry(0, "name", "", Action::SelectFilter),
                                     entry(1, "duration", "", Action::SelectFilter),
                                     entry(2, "type", "", Action::SelectFilter),
                                     entry(3, "importtime", "", Action::SelectFilter)};
    // Runs before the direction rows are added, since their tags 0 and 1 would also be compared
    // with sortType. With sortType 1 and sortMethod 0, "duration" and "ascending" end up marked; a
    // sortType outside 0 to 3 marks no key.
    for (MediaMenuEntry& e : entries) e.selected = e.tag == sortType;
    entries.append(separator());
    // Taken by value because the elements of an initializer list are const and `selected` is still
    // to be set.
    for (MediaMenuEntry e : {entry(0, "ascending", "", Action::SelectSortMethod),
                             entry(1, "descending", "", Action::SelectSortMethod)}) {
        e.selected = e.tag == sortMethod;
        entries.append(e);
    }
    return entries;
}

QString kindTextKey(int64_t kind) {
    return QString::fromLatin1(kind >= 0 && kind < 4 ? kKindKeys[kind] : kKindKeys[0]);
}

ZQMenu* makeMenu(const QList<MediaMenuEntry>& entries, const MediaMenuLook& look, const ActionHandler& handler) {
    ZQMenu* menu = ZQMenu::NewMenu();
    menu->setRowHeight(look.rowHeight);
    menu->setRadius(look.radius);
    QFont font = menu->itemFont();
    font.setPixelSize(12);
    menu->setItemFont(font);
    menu->setBackgroundColor(look.background);
    for (const MediaMenuEntry& e : entries) {
        if (e.separator) {
            auto* line = ZQMenuSeparatorItem::SeparatorItem();
            line->setColor(look.separatorColor);
            line->setLineWidth(look.separatorWidth);
            menu->addItem(line);
            continue;
        }
        // The row's callback runs after this function has returned, when the entry behind `e` may
        // be gone, so it captures copies of the action and the handler. The handler must not be
        // empty: calling an empty std::function throws.
        const auto action = e.action;
        ZQMenuItem* item = LibraryMenu::createMenuItem(AppSettings::GetAppLang(e.textKey), look.titleColor, look.titleColor,
                                          e.icon, look.hoverBackground,
                                          [handler, action](ZQMenuItem* chosen) { handler(action, chosen); });
        item->setTag(e.tag);
        item->setEnabled(e.enabled);
        item->setIsSelected(e.selected);
        item->setLabelX(look.labelX);
        menu->addItem(item);
    }
    return menu;
}

}  // namespace MediaLibraryMenus
