// ShellPanels — how the main window makes the panels it hosts: the six library panels, the preview panel,
// the timeline and the six edit panels. Each entry is a factory; while a panel is not part of the build its
// factory makes a ZQPanelSlot named after the panel, and an edit panel's `setBaseItem` keeps the item in
// that slot. Landing a panel means replacing its entry in ShellPanels.cpp (or installing one in a test).
// Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QScrollBar;

#include <array>
#include <functional>
#include <memory>

class ZQAVBaseItem;

struct ShellPanels {
    using Make = std::function<QWidget*()>;
    using SetBaseItem = std::function<void(QWidget* panel, const std::shared_ptr<ZQAVBaseItem>& item)>;
    using Remove = std::function<void(QWidget* panel)>;

    // The edit panels, in the order the main window closes them.
    enum EditKind { kImage, kVideo, kWord, kCut, kAudio, kGauss, kEditKindCount };

    struct EditPanel {
        QString name;  // the main window's property ("videoEditView", ...)
        Make make;
        SetBaseItem setBaseItem;
        // Run as the main window takes the panel away, before any other panel opens: the panel puts back
        // what it changed only for its own display and ends what it began. May be empty.
        Remove remove = {};
    };

    // Side-bar order: media, text, filter, overlay, transition, animation.
    static constexpr int kLibraryCount = 6;
    std::array<QString, kLibraryCount> libraryNames;
    std::array<Make, kLibraryCount> libraries;
    Make preview;
    Make timeline;
    std::array<EditPanel, kEditKindCount> editPanels;
    // The scroller of an edit panel taller than the area it opens in; empty for the platform's own.
    std::function<QScrollBar*()> editScroller;
    // The import sheet over `window` for `files`; `completion` runs once it has ended. A build without the
    // media library records each file as a dropped file is.
    std::function<void(QWidget* window, const QStringList& files, std::function<void()> completion)>
        importFiles;

    // The factories in use.
    static ShellPanels& current();
    // Puts this build's factories back.
    static void reset();
    // The names of the panels this build has no panel for yet (their factories make slots).
    static QStringList waitingSlots();

    QStringList standIns;
};
