/*
 * Feeds the overlay panel's settings to the shared template panel: the catalogue list, the
 * preview, and logging for selection and context menu but not for double clicks.
 */
#include "app/library/templates/ZQOverLayerLibraryView.h"

#include "app/library/ZQPlistHelper.h"

ZQOverLayerLibraryView::ZQOverLayerLibraryView(QWidget* parent) : ZQTemplateLibraryView(configuration(), parent) {}

ZQTemplateLibraryView::Configuration ZQOverLayerLibraryView::configuration() {
    Configuration c;
    c.resourceType = ZQTrackTypeOverlay;
    c.list = [] {
        QList<std::shared_ptr<ZQMaterialEntity>> records;
        for (const auto& record : ZQPlistHelper::instance().overLayerArray()) records.append(record);
        return records;
    };
    // The gesture picks the picture: for an `imageName` of "a", the menu plays "a" and a double
    // click plays "169a", so an image must exist under both names.
    c.preview = [](LibraryPreviewer& previewer, const ZQMaterialEntity& record, PreviewFrom from) {
        previewer.playWithImageName(from == PreviewFrom::kDoubleClick ? QStringLiteral("169%1").arg(record.imageName())
                                                                      : record.imageName(),
                                    true);
    };
    c.logsDoubleClick = false;
    c.logsSelection = true;
    c.logsContextMenu = true;
    return c;
}
