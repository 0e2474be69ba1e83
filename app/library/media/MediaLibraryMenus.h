// MediaLibraryMenus — the entries of the media library's four pop-up menus (import, kind, sort, context) as
// plain values, and the way the panel turns entries into a ZQMenu: each row made by
// LibraryMenu::createMenuItem as every library panel makes its rows (title in the current language, icon
// with its "Hover" companion, hover background, title colours, action), with its tag, enabled state and
// mark. The entry lists are pure and tested without showing anything. Main thread only.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class ZQMenu;
class ZQMenuItem;

struct MediaMenuEntry {
    enum class Action { None, AddToTrack, Review, Rename, Delete, JumpFile, ShowInfo, ImportFile, SelectCategory,
                        SelectFilter, SelectSortMethod };

    int tag = 0;
    QString textKey;
    QString icon;
    Action action = Action::None;
    bool separator = false;
    bool enabled = true;
    bool selected = false;
};

// How a menu looks: its rows and background, its entries' colours and its separators.
struct MediaMenuLook {
    double rowHeight = 40;
    double radius = 6;
    QColor background = Qt::white;
    QColor titleColor = Qt::black;
    QColor hoverBackground = QColor::fromRgbF(92 / 255.0, 159 / 255.0, 228 / 255.0);
    double labelX = -1;  // negative: placed by the menu
    QColor separatorColor = QColor::fromRgbF(225 / 255.0, 225 / 255.0, 225 / 255.0);
    double separatorWidth = 0.5;
};

namespace MediaLibraryMenus {

// Add, preview | rename, delete | show in folder, details; with more than one entry selected only delete
// is enabled (as the grid enables them).
QList<MediaMenuEntry> contextEntries(int64_t selectedCount);
// Files (tag 0) and a folder (tag 1).
QList<MediaMenuEntry> importEntries();
// All, audio, video, picture: tags 0 to 3, the kinds of the library.
QList<MediaMenuEntry> kindEntries();
// The four sort keys, a separator, ascending and descending; the current key and direction marked.
QList<MediaMenuEntry> sortEntries(int64_t sortType, int64_t sortMethod);
// The text key of a kind ("all", "audio", "enum_formattype_video", "image"); "all" for any other value.
QString kindTextKey(int64_t kind);

using ActionHandler = std::function<void(MediaMenuEntry::Action, ZQMenuItem*)>;
// A new menu (deleted once closed) with the entries in order.
ZQMenu* makeMenu(const QList<MediaMenuEntry>& entries, const MediaMenuLook& look, const ActionHandler& handler);

}  // namespace MediaLibraryMenus
