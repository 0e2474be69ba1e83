/*
 * Builds the boxes of a text, filter or overlay row and turns a dropped library file into the item
 * for that row. The row's track type decides which kind of library entity is accepted, and
 * makeClipView wraps an item in a ZQWatermarkTrackView, which picks its icon and title from the
 * item's own class.
 */
#include "app/timeline/ZQWordTrackTableCellView.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/ZQReFilterEntity.h"
#include "app/library/ZQReOverLayerEntity.h"
#include "app/library/ZQReTextEntity.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/ZQWatermarkTrackView.h"

namespace {
// The source name an overlay preview carries.
const QString kPreviewSourceName = QStringLiteral("ss");
}  // namespace

ZQWordTrackTableCellView::ZQWordTrackTableCellView(QWidget* parent) : ZQClipRowCellView(parent) {}

ZQBasicTrackView* ZQWordTrackTableCellView::makeClipView(const std::shared_ptr<ZQAVBaseItem>& item) {
    auto* box = new ZQWatermarkTrackView(this);
    // Set before the item, so the box already has its row's type when setTrackItem runs.
    box->setTrackType(trackType());
    box->setTrackItem(item);
    return box;
}

std::shared_ptr<ZQAVBaseItem> ZQWordTrackTableCellView::itemForDrop(const QString& path,
                                                                    const media::Time& start,
                                                                    bool preview) const {
    // The lookup does not depend on the row. A path that finds nothing and an entity of another
    // kind both fail the cast below and give nullptr, so a filter dropped on a text row makes no
    // item.
    const auto entity = ZQPlistHelper::instance().getItemWithFilePath(path);
    switch (trackType()) {
        case ZQTrackTypeText:
            if (const auto text = std::dynamic_pointer_cast<ZQReTextEntity>(entity))
                return ZQAVRichTextItem::create(text->title(), text->textBgImageName(), text->textArray(),
                                                start);
            return nullptr;
        case ZQTrackTypeFilter:
            if (const auto filter = std::dynamic_pointer_cast<ZQReFilterEntity>(entity))
                return ZQAVFilterItem::create(filter->title(), filter->filterType(), start);
            return nullptr;
        case ZQTrackTypeOverlay:
            // Only overlays differ between preview and drop; the other two cases ignore `preview`.
            if (const auto overlay = std::dynamic_pointer_cast<ZQReOverLayerEntity>(entity))
                return ZQAVOverLayerItem::create(preview ? kPreviewSourceName : overlay->sourceName(), start);
            return nullptr;
        default:
            return nullptr;
    }
}
