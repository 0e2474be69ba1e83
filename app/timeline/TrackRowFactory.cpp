/*
 * Maps a track type to its row's height, identifier and widget, each through its own branching.
 * The three must stay in step: a new track type needs a look at rowHeight, identifier and makeRow,
 * because a type without a case silently falls to the defaults.
 */
#include "app/timeline/TrackRowFactory.h"

#include "app/project/ZQTrackType.h"
#include "app/timeline/ZQAudioTrackTableCellView.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQImageTrackTableCellView.h"
#include "app/timeline/ZQVideoTrackTableCellView.h"
#include "app/timeline/ZQWordTrackTableCellView.h"

namespace TrackRowFactory {

// Transition has no case here, so its height is the default 62 although its identifier is the word
// row's.
int rowHeight(uint32_t trackType) {
    switch (trackType) {
        case ZQTrackTypePictureInPicture:
            return 48;
        case ZQTrackTypeAudio:
        case ZQTrackTypeText:
        case ZQTrackTypeFilter:
        case ZQTrackTypeOverlay:
            return 32;
        default:
            return 62;
    }
}

QString identifier(uint32_t trackType) {
    switch (trackType) {
        case ZQTrackTypePictureInPicture:
            return QStringLiteral("ZQImageTrackTableCellView");
        case ZQTrackTypeAudio:
            return QStringLiteral("ZQAudioTrackTableCellView");
        case ZQTrackTypeText:
        case ZQTrackTypeFilter:
        case ZQTrackTypeOverlay:
        case ZQTrackTypeTransition:
            return QStringLiteral("ZQWordTrackTableCellView");
        default:
            return QStringLiteral("ZQVideoTrackTableCellView");
    }
}

ZQBasicTrackTableCellView* makeRow(uint32_t trackType, QWidget* parent) {
    ZQBasicTrackTableCellView* row = nullptr;
    // Asking identifier() keeps the list of types that share the word row in one place.
    if (identifier(trackType) == QLatin1String("ZQWordTrackTableCellView"))
        row = new ZQWordTrackTableCellView(parent);
    else if (trackType == ZQTrackTypeAudio)
        row = new ZQAudioTrackTableCellView(parent);
    else if (trackType == ZQTrackTypePictureInPicture)
        row = new ZQImageTrackTableCellView(parent);
    else if (trackType == ZQTrackTypeVideo)
        row = new ZQVideoTrackTableCellView(parent);
    else
        row = new ZQBasicTrackTableCellView(parent);
    // The name comes from identifier(), not from the class built: a base row for an unknown type
    // is named "ZQVideoTrackTableCellView".
    row->setObjectName(identifier(trackType));
    return row;
}

}  // namespace TrackRowFactory
