/*
 * Turns a Configuration into a working library panel. Set-up reads the configured list once and
 * starts the grid, which then asks here for each item. The centre button and the menu's add entry
 * meet in `addToTrack`, which posts a notification and does not touch the track itself. The menu's
 * preview and a double click both run the configured preview function, telling it which of the two
 * it was.
 */
#include "app/library/templates/ZQTemplateLibraryView.h"

#include "app/controls/PlainToolTip.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "platform/core/SystemLog.h"

ZQTemplateLibraryView::ZQTemplateLibraryView(Configuration configuration, QWidget* parent)
    : ZQLibraryGridPanel(parent), configuration_(std::move(configuration)) {
    // Set-up runs here and not in the base class because it needs `configuration_` and this
    // class's item method. Overrides in a further subclass are not yet active during this call.
    setupUI();
}

void ZQTemplateLibraryView::setupUI() {
    setColor(Qt::transparent);
    // Must come before `initGrid`, whose reload counts these records. Without a `list` function
    // the panel stays empty.
    if (configuration_.list) setDataArray(configuration_.list());
    initGrid();
}

JXGridViewItemBase* ZQTemplateLibraryView::gridViewItemAtIndexInSection(JXGridView* grid, int64_t index, int64_t) {
    JXGridViewItem* item = dequeueItem(grid, index);
    const std::shared_ptr<ZQMaterialEntity> record = recordAt(index);
    // An index outside the list still yields a view, because the grid expects one; it has the
    // looks and a null model.
    if (!record) return item;
    const QString title = record->title();
    item->setToolTip(PlainToolTip::of(title));
    item->setItemTitle(title);
    item->setItemImage(ZQImageLibrary::imageNamed(record->imageName()).toImage());
    item->setSelectable(true);
    item->setNeedDownLoad(true);
    item->setHoverImageName(QStringLiteral("addIcons"));
    item->setRightCornerImageName(QString());
    // The block holds the record itself, not its index, so a click adds the template this view was
    // set up with.
    item->setClickBlock([this, record] { addToTrack(*record); });
    return item;
}

// Sends the record's own `resourceIndex`, which need not equal its position in the grid.
void ZQTemplateLibraryView::addToTrack(const ZQMaterialEntity& record) const {
    core::NotificationCenter::defaultCenter().post(
        AppNotification::NotificationAddToTrack, QVariant(),
        ZQTrackResourceInfo::withIndex(configuration_.resourceType, record.resourceIndex()));
}

void ZQTemplateLibraryView::onAddToTrack() {
    if (const auto record = firstSelectedRecord()) addToTrack(*record);
}

void ZQTemplateLibraryView::onReview() {
    const auto record = firstSelectedRecord();
    // Nothing selected, or a panel configured without a preview function, makes this do nothing.
    if (record && configuration_.preview) configuration_.preview(previewer(), *record, PreviewFrom::kMenu);
}

void ZQTemplateLibraryView::gridViewDidDoubleClickItemAtIndex(JXGridView*, int64_t index, int64_t) {
    // Logged before the lookup, so the index appears even when no record or preview belongs to it.
    if (configuration_.logsDoubleClick)
        core::SystemLog::info(QStringLiteral("didDoubleClickItemAtIndex: %1").arg(index));
    const auto record = recordAt(index);
    if (record && configuration_.preview) configuration_.preview(previewer(), *record, PreviewFrom::kDoubleClick);
}

void ZQTemplateLibraryView::gridViewDidSelectItemAtIndex(JXGridView*, int64_t index, int64_t) {
    if (configuration_.logsSelection) core::SystemLog::info(QStringLiteral("didSelectItemAtIndex: %1").arg(index));
}

void ZQTemplateLibraryView::gridViewDidDeselectItemAtIndex(JXGridView*, int64_t index, int64_t) {
    if (configuration_.logsSelection)
        core::SystemLog::info(QStringLiteral("didDeselectItemAtIndex: %1").arg(index));
}

void ZQTemplateLibraryView::gridViewDidActivateContextMenuWithIndexes(JXGridView*, const std::vector<int64_t>& indexes,
                                                                     int64_t) {
    if (!configuration_.logsContextMenu) return;
    QStringList numbers;
    // Indexes 1 and 4 are written as "[1, 4]".
    for (int64_t i : indexes) numbers.append(QString::number(i));
    core::SystemLog::info(QStringLiteral("rightMouseButtonClickedOnItemAtIndex: [%1]").arg(numbers.join(", ")));
}
