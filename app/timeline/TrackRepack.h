// TrackRepack — the track-list upkeep behind clip moves on tracks other than the main one, without
// widgets: the lift of a dragged clip onto a track of its own, the re-pack that lays every item of one
// type first-fit by start time onto as few tracks as need be (touching items share a track, equal starts
// keep their order), and the tracks made and removed around a library template drag.
//
// Mute: a lifted clip's track copies its origin's flag; a re-packed track is muted when it holds an item
// that was the first item of a muted track. fileInEngine has the engine group the items as the new tracks
// do, and syncMute hands each re-packed audio track's state to every engine track holding one of its clips.
//
// Edits the project's track list in place; main thread. The caller renumbers (ZQTrackManager::reloadIndex)
// and reloads the table.
#pragma once

#include "app/project/ZQTrackModel.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

class ZQAVBaseItem;

namespace TrackRepack {

using TrackPtr = std::shared_ptr<ZQTrackModel>;
using TrackList = QList<TrackPtr>;
using ItemPtr = ZQTrackModel::ItemPtr;

// First-fit by list order over [start, end) seconds: each group holds the indices of one track, in order.
// Ranges that only touch do not overlap.
std::vector<std::vector<int>> firstFit(const std::vector<std::pair<double, double>>& ranges);

// Lifts `item` off `origin` onto a new track of the origin's type inserted at the origin's index (the origin
// moves one row down). Answers the new track; none when the item is not on the origin or the origin is
// not in the list.
TrackPtr lift(TrackList& tracks, const TrackPtr& origin, const ItemPtr& item);

// Re-packs every track of `trackType`: answers the new tracks, placed as one block where the topmost one
// stood (at 0 when there was none); with no items at all one empty track of the type.
struct Result {
    int64_t index = 0;
    TrackList tracks;
};
Result repack(TrackList& tracks, uint32_t trackType);

// Has the builder file each track's items on an engine track of their own, so that the engine's tracks
// group the items as `tracks` do (the main track's order is the builder's own: it is left out).
void fileInEngine(const TrackList& tracks);

// Hands each audio or main track's mute flag to the builder, for every engine track holding one of its
// clips (ZQImageTableCellView::applyMute).
void syncMute(const TrackList& tracks);

}  // namespace TrackRepack
