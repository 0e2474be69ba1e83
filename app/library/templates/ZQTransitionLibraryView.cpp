/*
 * Feeds the transition panel's settings to the shared template panel: the catalogue list, the
 * preview, and logging for the context menu only.
 */
#include "app/library/templates/ZQTransitionLibraryView.h"

#include "app/library/ZQPlistHelper.h"

ZQTransitionLibraryView::ZQTransitionLibraryView(QWidget* parent) : ZQTemplateLibraryView(configuration(), parent) {}

ZQTemplateLibraryView::Configuration ZQTransitionLibraryView::configuration() {
    Configuration c;
    c.resourceType = ZQTrackTypeTransition;
    c.list = [] {
        QList<std::shared_ptr<ZQMaterialEntity>> records;
        for (const auto& record : ZQPlistHelper::instance().transitionArray()) records.append(record);
        return records;
    };
    // The unchecked cast relies on `list` above using `transitionArray` alone. Menu and double
    // click preview alike.
    c.preview = [](LibraryPreviewer& previewer, const ZQMaterialEntity& record, PreviewFrom) {
        previewer.playWithTransitionType(static_cast<const ZQReTransitionEntity&>(record).transitionType(), true);
    };
    c.logsDoubleClick = false;
    c.logsSelection = false;
    c.logsContextMenu = true;
    return c;
}
