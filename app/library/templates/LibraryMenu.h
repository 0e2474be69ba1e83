// LibraryMenu — the context menu of the template and animation-clip panels: "add to track" (tag 0) and
// "preview" (tag 1), with icons, in ZQMenu rows 40 high, radius 6, the system font of size 12, on white;
// black titles and a blue hover background. The entries (titles in the current language, icons, enabled
// states) come from a pure function, so they are tested without showing anything; the grid applies the
// same enabled rule when it pops the menu up. Main thread only.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class ZQMenu;
class ZQMenuItem;

struct LibraryMenuEntry {
    QString title;
    QString iconName;
    int tag = 0;
    bool enabled = true;
    bool operator==(const LibraryMenuEntry&) const = default;
};

namespace LibraryMenu {

enum Tag : int { kAddToTrack = 0, kPreview = 1 };

// The two entries, titled in the current language, enabled as the grid enables them for this many
// selected entries.
QList<LibraryMenuEntry> entries(int64_t selectedCount);

// One menu row: title, icon (and as hover icon the image named by the icon's name followed by "Hover"),
// hover background, title colour, hover and pressed title colour; choosing it calls `action`.
ZQMenuItem* createMenuItem(const QString& title, const QColor& titleColor, const QColor& hoverTitleColor,
                           const QString& iconName, const QColor& hoverBackgroundColor,
                           std::function<void(ZQMenuItem*)> action);

// A new menu (it deletes itself once closed) holding the entries; `choose` gets the chosen entry's tag.
ZQMenu* make(const QList<LibraryMenuEntry>& entries, std::function<void(int tag)> choose);

}  // namespace LibraryMenu
