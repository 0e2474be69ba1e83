// core::Folders — the per-user folders the program keeps its files in: the application-support folder
// (the XDG data folder), the documents folder and the configuration folder. Tests point all three at a
// temporary folder with setOverrideRoot(). Any thread may ask; overriding is for start-up and tests.
#pragma once

#include <QString>

namespace core {

class Folders {
public:
    // ~/.local/share (or its XDG override): where "Morvella" keeps its database, covers and thumbnails.
    static QString applicationSupport();
    // ~/Documents (XDG documents folder): where exports go.
    static QString documents();
    // ~/.config (XDG config folder): where user defaults live.
    static QString configuration();

    // With a root set, the three folders are <root>/ApplicationSupport, <root>/Documents and
    // <root>/Config. An empty root returns to the user's real folders.
    static void setOverrideRoot(const QString& root);
    static QString overrideRoot();

    // Creates the folder and its parents; answers whether it exists afterwards.
    static bool ensureExists(const QString& path);
};

}  // namespace core
