/*
 * Picks a layer item's track type from its runtime class through a chain of dynamic casts in which
 * the first match wins. It holds no state and changes nothing.
 */
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManagerFiling.h"

#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrackType.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"

namespace ZQAVTimeLineDataManagerFiling {

int64_t layerTrackTypeOf(const std::shared_ptr<ZQAVBaseItem>& item) {
    // Tested in this order, each accepting subclasses.
    const ZQAVBaseItem* raw = item.get();
    if (dynamic_cast<const ZQAVVideoStackItem*>(raw)) return ZQAVTimelineTrackTypeStack;
    if (dynamic_cast<const ZQAVTextLayerItem*>(raw)) return ZQAVTimelineTrackTypeText;
    if (dynamic_cast<const ZQAVPhotoLayerItem*>(raw)) return ZQAVTimelineTrackTypeStack;
    if (dynamic_cast<const ZQAVRichTextItem*>(raw)) return ZQAVTimelineTrackTypeText;
    // A null item also ends here: every cast of a null pointer yields null, so it is reported as
    // main.
    return ZQAVTimelineTrackTypeMain;
}

}  // namespace ZQAVTimeLineDataManagerFiling
