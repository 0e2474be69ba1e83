/*
 * Builds the table of factories the main window makes its panels from, choosing by build flag
 * between a real panel and a placeholder slot. buildPanels() first fills the library and edit
 * entries with slots, then overwrites those whose feature is compiled in. It next makes each
 * library and edit panel once to learn which are still slots. The finished table sits in one
 * static object, which current() hands out for use or replacement and reset() rebuilds.
 */
#include "app/shell/ShellPanels.h"

#include "app/project/AppSettings.h"
#include "app/shell/ZQPanelSlot.h"

#include <QStringList>

#if defined(HAVE_MORVELLA_PREVIEW)
#include "app/preview/ZQAVPreView.h"
#include "app/preview/ZQAVScroller.h"
#endif
#if defined(HAVE_MORVELLA_LIBRARY_MEDIA)
#include "app/library/media/ZQMediaLibraryView.h"
#include "app/library/media/ZQSourceImportController.h"
#endif
#if defined(HAVE_MORVELLA_TIMELINE)
#include "app/timeline/ZQTrackView.h"
#endif
#if defined(HAVE_MORVELLA_EDITING)
#include "app/editing/ZQAudioEditView.h"
#include "app/editing/ZQCutEditView.h"
#include "app/editing/ZQGaussEditView.h"
#include "app/editing/ZQImageEditView.h"
#include "app/editing/ZQVideoEditView.h"
#include "app/editing/ZQWordEditView.h"
#endif
#if defined(HAVE_MORVELLA_LIBRARY_TEMPLATES)
#include "app/library/templates/ZQAnimationLibraryView.h"
#include "app/library/templates/ZQFilterLibraryView.h"
#include "app/library/templates/ZQOverLayerLibraryView.h"
#include "app/library/templates/ZQTextLibraryView.h"
#include "app/library/templates/ZQTransitionLibraryView.h"
#endif

namespace {

// The colours of the areas the panels fill (the panels paint their own).
const QColor kLibraryArea(24, 24, 25);
const QColor kEditArea(15, 15, 15);
const QColor kPreviewArea(0, 0, 0);
const QColor kTimelineArea(24, 24, 24);

// The name and colour are captured by value, so the factory may outlive the table it was built
// from. Each call makes a fresh slot without a parent, which the caller owns.
ShellPanels::Make slot(const QString& name, const QColor& color) {
    return [name, color] { return new ZQPanelSlot(name, color); };
}

// Slots of this build: every factory that still makes a ZQPanelSlot.
QStringList standInsOf(const ShellPanels& panels) {
    QStringList names;
    auto probe = [&names](const ShellPanels::Make& make) {
        // The probe owns the widget and deletes it at the end of the call, so probing leaves no
        // panel behind. It does run each panel's constructor and destructor, which is why a
        // QApplication must exist by then.
        std::unique_ptr<QWidget> made(make());
        if (qobject_cast<ZQPanelSlot*>(made.get())) names << made->objectName();
    };
    // Libraries come before edit panels, so the names are listed in table order.
    for (const ShellPanels::Make& make : panels.libraries) probe(make);
    for (const ShellPanels::EditPanel& edit : panels.editPanels) probe(edit.make);
    return names;
}

// A panel of the build, named as the main window's property for it.
template <class Panel>
ShellPanels::Make panel(const QString& name) {
    return [name] {
        QWidget* made = new Panel;
        // Set after construction, so it replaces an object name the panel's constructor may have
        // given itself.
        made->setObjectName(name);
        return made;
    };
}

// An edit panel of the build: made as the others, given its item through its own setBaseItem.
template <class Panel>
ShellPanels::EditPanel editPanel(const QString& name) {
    // The table holds plain QWidget pointers, so each callback casts back to the panel's own
    // class. A widget of another class, or null, fails the cast and the call does nothing.
    return {name, panel<Panel>(name), [](QWidget* made, const std::shared_ptr<ZQAVBaseItem>& item) {
                if (auto* edit = qobject_cast<Panel*>(made)) edit->setBaseItem(item);
            },
            [](QWidget* made) {
                if (auto* edit = qobject_cast<Panel*>(made)) edit->removeView();
            }};
}

// The fourth member, remove, stays empty here, and calling an empty std::function throws: whoever
// takes a panel away has to test it first.
ShellPanels::EditPanel editSlot(const QString& name) {
    return {name, slot(name, kEditArea), [](QWidget* panel, const std::shared_ptr<ZQAVBaseItem>& item) {
                if (auto* placeholder = qobject_cast<ZQPanelSlot*>(panel)) placeholder->setBaseItem(item);
            }};
}

ShellPanels buildPanels() {
    ShellPanels panels;
    // The position is the library's index everywhere: libraries[i] is made under libraryNames[i],
    // so the two arrays must keep the same order.
    panels.libraryNames = {QStringLiteral("mediaLibraryView"),      QStringLiteral("textLibraryView"),
                           QStringLiteral("filterLibraryView"),     QStringLiteral("overLayerLibraryView"),
                           QStringLiteral("transitionLibraryView"), QStringLiteral("animationLibraryView")};
    // Slots go in first and the flagged blocks below overwrite them, so a build with neither
    // library feature still has a callable factory at every index.
    for (int i = 0; i < ShellPanels::kLibraryCount; ++i)
        panels.libraries[i] = slot(panels.libraryNames[i], kLibraryArea);
#if defined(HAVE_MORVELLA_LIBRARY_TEMPLATES)
    // Each index must match the name's place above: 1 is textLibraryView, 5 is
    // animationLibraryView. Index 0 belongs to the media block, which has its own flag.
    panels.libraries[1] = panel<ZQTextLibraryView>(panels.libraryNames[1]);
    panels.libraries[2] = panel<ZQFilterLibraryView>(panels.libraryNames[2]);
    panels.libraries[3] = panel<ZQOverLayerLibraryView>(panels.libraryNames[3]);
    panels.libraries[4] = panel<ZQTransitionLibraryView>(panels.libraryNames[4]);
    panels.libraries[5] = panel<ZQAnimationLibraryView>(panels.libraryNames[5]);
#endif
#if defined(HAVE_MORVELLA_LIBRARY_MEDIA)
    panels.libraries[0] = panel<ZQMediaLibraryView>(panels.libraryNames[0]);
#endif
#if defined(HAVE_MORVELLA_PREVIEW)
    panels.preview = panel<ZQAVPreView>(QStringLiteral("preView"));
    panels.editScroller = [] { return new ZQAVScroller(Qt::Vertical); };
#else
    panels.preview = slot(QStringLiteral("preView"), kPreviewArea);
#endif
#if defined(HAVE_MORVELLA_TIMELINE)
    panels.timeline = panel<ZQTrackView>(QStringLiteral("trackView"));
#else
    panels.timeline = slot(QStringLiteral("trackView"), kTimelineArea);
#endif
    panels.editPanels[ShellPanels::kImage] = editSlot(QStringLiteral("imageEditView"));
    panels.editPanels[ShellPanels::kVideo] = editSlot(QStringLiteral("videoEditView"));
    panels.editPanels[ShellPanels::kWord] = editSlot(QStringLiteral("wordEditView"));
    panels.editPanels[ShellPanels::kCut] = editSlot(QStringLiteral("cutEditView"));
    panels.editPanels[ShellPanels::kAudio] = editSlot(QStringLiteral("audioEditView"));
    panels.editPanels[ShellPanels::kGauss] = editSlot(QStringLiteral("gaussEditView"));
#if defined(HAVE_MORVELLA_EDITING)
    // These assignments replace the whole entry, so the slot's setBaseItem goes with its factory
    // and the real panel's remove callback comes in.
    panels.editPanels[ShellPanels::kImage] = editPanel<ZQImageEditView>(QStringLiteral("imageEditView"));
    panels.editPanels[ShellPanels::kVideo] = editPanel<ZQVideoEditView>(QStringLiteral("videoEditView"));
    panels.editPanels[ShellPanels::kWord] = editPanel<ZQWordEditView>(QStringLiteral("wordEditView"));
    panels.editPanels[ShellPanels::kAudio] = editPanel<ZQAudioEditView>(QStringLiteral("audioEditView"));
    panels.editPanels[ShellPanels::kCut] = editPanel<ZQCutEditView>(QStringLiteral("cutEditView"));
    panels.editPanels[ShellPanels::kGauss] = editPanel<ZQGaussEditView>(QStringLiteral("gaussEditView"));
#endif
#if defined(HAVE_MORVELLA_LIBRARY_MEDIA)
    // The media library's import sheet (it releases itself once it has ended).
    panels.importFiles = [](QWidget* window, const QStringList& files, std::function<void()> completion) {
        auto* sheet = new ZQSourceImportController;
        // The sheet's bool is dropped, so completion runs whichever value it reports; an empty
        // completion is allowed.
        auto done = [completion](bool) {
            if (completion) completion();
        };
        // One file is passed as a plain string, two or more as a list of variants; an empty list
        // also takes the second branch.
        if (files.size() == 1) {
            sheet->showForWindow(window, files.first(), {}, done);
        } else {
            sheet->showForWindow(window, QVariantList(files.begin(), files.end()), {}, done);
        }
    };
#else
    panels.importFiles = [](QWidget*, const QStringList& files, std::function<void()> completion) {
        // Without the sheet the files are recorded one after another before this returns, so
        // completion runs inside the call itself rather than later.
        for (const QString& file : files) AppSettings::importFileWithSourcePath(file);
        if (completion) completion();
    };
#endif
    // The preview and the timeline are probed by their names alone: making the real ones starts the
    // engine's player or sets the project's time scale.
    panels.standIns = standInsOf(panels);
#if !defined(HAVE_MORVELLA_PREVIEW)
    // Added after the probed names; a build with none of the features lists 6 libraries, 6 edit
    // panels and these 2, 14 names in all.
    panels.standIns << QStringLiteral("preView");
#endif
#if !defined(HAVE_MORVELLA_TIMELINE)
    panels.standIns << QStringLiteral("trackView");
#endif
    return panels;
}

}  // namespace

ShellPanels& ShellPanels::current() {
    // The first call makes the library and edit panels for the probe, so it must come after the
    // QApplication. A panel constructor that called current() during that build would re-enter
    // this initialisation, which is undefined.
    static ShellPanels panels = buildPanels();
    return panels;
}

void ShellPanels::reset() {
    // The whole table is replaced, including factories installed since, and the probe runs again.
    current() = buildPanels();
}

// Answers the list taken when the table was built; a factory installed later through current()
// does not change it.
QStringList ShellPanels::waitingSlots() {
    return current().standIns;
}
