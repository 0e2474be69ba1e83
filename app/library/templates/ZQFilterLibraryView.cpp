/*
 * Feeds the filter panel's settings to the shared template panel, which does all the grid work:
 * the catalogue list to show, the preview to run and the clicks to log.
 */
#include "app/library/templates/ZQFilterLibraryView.h"

#include "app/library/ZQPlistHelper.h"

ZQFilterLibraryView::ZQFilterLibraryView(QWidget* parent) : ZQTemplateLibraryView(configuration(), parent) {}

ZQTemplateLibraryView::Configuration ZQFilterLibraryView::configuration() {
    Configuration c;
    c.resourceType = ZQTrackTypeFilter;
    c.list = [] {
        QList<std::shared_ptr<ZQMaterialEntity>> records;
        // The list is new, but its pointers share the catalogue's records instead of copying them.
        for (const auto& record : ZQPlistHelper::instance().filterArray()) records.append(record);
        return records;
    };
    c.preview = [](LibraryPreviewer& previewer, const ZQMaterialEntity& record, PreviewFrom) {
        // The cast is unchecked and relies on `list` above taking its records from `filterArray`
        // alone.
        const auto& filter = static_cast<const ZQReFilterEntity&>(record);
        // Code 99 still previews by picture; 100 is the first to go to the GL preview.
        if (filter.filterType() > 99) {
            previewer.playWithGLFilterType(filter.filterType(), true);
        } else {
            previewer.playWithImageName(filter.imageName(), true);
        }
    };
    c.logsDoubleClick = true;
    c.logsSelection = true;
    c.logsContextMenu = true;
    return c;
}
