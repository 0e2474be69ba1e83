/*
 * Works out, without changing anything, what the copy buffer should hold for a clip. nameOf reads
 * a name off the item according to the track type, and resourceFor turns a type and a name into
 * the buffer's map. Both report failure quietly, nameOf with an empty string and resourceFor with
 * nullopt, and an empty name passed on gives nullopt, so the two chain without a check in between.
 */
#include "app/timeline/TrackCopyRules.h"

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/ZQReFilterEntity.h"
#include "app/project/ZQTrackResourceInfo.h"

namespace TrackCopyRules {

namespace {

// Matches either the title or the stored title, and the first match wins when titles repeat. Null
// entries are skipped but still counted, so the result is a position in filterArray itself.
std::optional<int64_t> filterIndexWithTitle(const QString& title) {
    const auto& filters = ZQPlistHelper::instance().filterArray();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        if (filters[i] && (filters[i]->title() == title || filters[i]->storedTitle() == title)) return i;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QVariantMap> resourceFor(uint32_t type, const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    switch (type) {
        case ZQTrackTypeVideo:
        case ZQTrackTypePictureInPicture:
        case ZQTrackTypeAudio:
            return ZQTrackResourceInfo::withPath(ZQTrackType(type), name);
        case ZQTrackTypeText:
        case ZQTrackTypeOverlay:
            // The type goes into the lookup along with the name, so text and overlay share this
            // branch.
            if (const auto index = ZQPlistHelper::instance().getFileListWithSourceName(name, type))
                return ZQTrackResourceInfo::withIndex(ZQTrackType(type), *index);
            return std::nullopt;
        case ZQTrackTypeFilter:
            if (const auto index = filterIndexWithTitle(name))
                return ZQTrackResourceInfo::withIndex(ZQTrackType(type), *index);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

QString nameOf(uint32_t type, const std::shared_ptr<ZQAVBaseItem>& item) {
    if (!item) return {};
    switch (type) {
        case ZQTrackTypeVideo:
        case ZQTrackTypePictureInPicture:
        case ZQTrackTypeAudio:
            return item->assetUrl().toLocalFile();
        case ZQTrackTypeText:
            // The cast guards against an item whose class does not fit the type: it yields an
            // empty name.
            if (const auto text = std::dynamic_pointer_cast<ZQAVRichTextItem>(item)) return text->title();
            return {};
        case ZQTrackTypeFilter:
            if (const auto filter = std::dynamic_pointer_cast<ZQAVFilterItem>(item)) return filter->title();
            return {};
        case ZQTrackTypeOverlay:
            if (const auto overlay = std::dynamic_pointer_cast<ZQAVOverLayerItem>(item))
                return overlay->sourceName();
            return {};
        default:
            return {};
    }
}

}  // namespace TrackCopyRules
