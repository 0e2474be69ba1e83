/*
 * Feeds the text panel's settings to the shared template panel: the catalogue list and the
 * preview, with all logging off.
 */
#include "app/library/templates/ZQTextLibraryView.h"

#include "app/library/ZQPlistHelper.h"

ZQTextLibraryView::ZQTextLibraryView(QWidget* parent) : ZQTemplateLibraryView(configuration(), parent) {}

ZQTemplateLibraryView::Configuration ZQTextLibraryView::configuration() {
    Configuration c;
    c.resourceType = ZQTrackTypeText;
    c.list = [] {
        QList<std::shared_ptr<ZQMaterialEntity>> records;
        for (const auto& record : ZQPlistHelper::instance().textArray()) records.append(record);
        return records;
    };
    // Plays `previewPath`, while the grid item shows `imageName`. The gesture is ignored, so menu
    // and double click preview alike.
    c.preview = [](LibraryPreviewer& previewer, const ZQMaterialEntity& record, PreviewFrom) {
        previewer.playWithImageName(record.previewPath(), true);
    };
    c.logsDoubleClick = false;
    c.logsSelection = false;
    c.logsContextMenu = false;
    return c;
}
