#include "app/timeline/TrackRowFactory.h"

#include "app/project/ZQTrackType.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"

namespace TrackRowFactory {

int rowHeight(uint32_t trackType) {
    switch (trackType) {
        case ZQTrackTypePip:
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
        case ZQTrackTypePip:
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
    auto* row = new ZQBasicTrackTableCellView(parent);
    row->setObjectName(identifier(trackType));
    return row;
}

}  // namespace TrackRowFactory
