#include "app/shell/ShellPanels.h"

#include "app/project/AppSettings.h"
#include "app/shell/ZQPanelSlot.h"

#include <QStringList>

namespace {

// The colours of the areas the panels fill (the panels paint their own).
const QColor kLibraryArea(24, 24, 25);
const QColor kEditArea(15, 15, 15);
const QColor kPreviewArea(0, 0, 0);
const QColor kTimelineArea(24, 24, 24);

ShellPanels::Make slot(const QString& name, const QColor& color) {
    return [name, color] { return new ZQPanelSlot(name, color); };
}

ShellPanels::EditPanel editSlot(const QString& name) {
    return {name, slot(name, kEditArea), [](QWidget* panel, const std::shared_ptr<ZQAVBaseItem>& item) {
                if (auto* placeholder = qobject_cast<ZQPanelSlot*>(panel)) placeholder->setBaseItem(item);
            }};
}

ShellPanels buildPanels() {
    ShellPanels panels;
    panels.libraryNames = {QStringLiteral("mediaLibraryView"),      QStringLiteral("textLibraryView"),
                           QStringLiteral("filterLibraryView"),     QStringLiteral("overLayerLibraryView"),
                           QStringLiteral("transitionLibraryView"), QStringLiteral("animationLibraryView")};
    for (int i = 0; i < ShellPanels::kLibraryCount; ++i) panels.libraries[i] = slot(panels.libraryNames[i], kLibraryArea);
    panels.preview = slot(QStringLiteral("preView"), kPreviewArea);
    panels.timeline = slot(QStringLiteral("trackView"), kTimelineArea);
    panels.editPanels[ShellPanels::kImage] = editSlot(QStringLiteral("imageEditView"));
    panels.editPanels[ShellPanels::kVideo] = editSlot(QStringLiteral("videoEditView"));
    panels.editPanels[ShellPanels::kWord] = editSlot(QStringLiteral("wordEditView"));
    panels.editPanels[ShellPanels::kCut] = editSlot(QStringLiteral("cutEditView"));
    panels.editPanels[ShellPanels::kAudio] = editSlot(QStringLiteral("audioEditView"));
    panels.editPanels[ShellPanels::kGauss] = editSlot(QStringLiteral("gaussEditView"));
    panels.importFiles = [](QWidget*, const QStringList& files, std::function<void()> completion) {
        for (const QString& file : files) AppSettings::importFileWithSourcePath(file);
        if (completion) completion();
    };
    return panels;
}

}  // namespace

ShellPanels& ShellPanels::current() {
    static ShellPanels panels = buildPanels();
    return panels;
}

void ShellPanels::reset() {
    current() = buildPanels();
}

QStringList ShellPanels::waitingSlots() {
    QStringList names;
    auto probe = [&names](const Make& make) {
        std::unique_ptr<QWidget> panel(make());
        if (qobject_cast<ZQPanelSlot*>(panel.get())) names << panel->objectName();
    };
    const ShellPanels& panels = current();
    for (const Make& make : panels.libraries) probe(make);
    probe(panels.preview);
    probe(panels.timeline);
    for (const EditPanel& panel : panels.editPanels) probe(panel.make);
    return names;
}
