// TrackRowFactory — which row of the track table shows a track: the row's identifier and height by the
// track's ZQTrackType, and the row cell itself. Rows of types 4 to 7 share the text/filter/overlay row.
// Text, filter and overlay tracks get ZQWordTrackTableCellView, audio tracks ZQAudioTrackTableCellView,
// picture-in-picture tracks ZQImageTrackTableCellView, the main track ZQVideoTrackTableCellView; any other
// type the row base, which shows no clips. A timeline view may be given a maker of its own (setRowMaker).
// Main thread only.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;
class ZQBasicTrackTableCellView;

namespace TrackRowFactory {

using Maker = std::function<ZQBasicTrackTableCellView*(uint32_t trackType, QWidget* parent)>;

// Row heights in points: picture-in-picture 48; audio, text, filter and overlay 32; any other (the main
// track) 62.
int rowHeight(uint32_t trackType);
// "ZQVideoTrackTableCellView", "ZQImageTrackTableCellView", "ZQAudioTrackTableCellView" or
// "ZQWordTrackTableCellView" (types 4 to 7); the main row's for any other type.
QString identifier(uint32_t trackType);
// The row of the type.
ZQBasicTrackTableCellView* makeRow(uint32_t trackType, QWidget* parent);

}  // namespace TrackRowFactory
