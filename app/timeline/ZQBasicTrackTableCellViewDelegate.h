// ZQBasicTrackTableCellViewDelegate — what a timeline row reports to the timeline view. Every message is
// optional (empty bodies). Row kinds of drag: 1 move the clip, 2 trim its start, 3 trim its end.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"

#include <QString>

#include <cstdint>
#include <memory>

class ZQBasicTrackTableCellView;
class ZQBasicTrackView;

class ZQBasicTrackTableCellViewDelegate {
  public:
    virtual ~ZQBasicTrackTableCellViewDelegate() = default;
    // A clip view of the row starts a mouse drag of the given kind.
    virtual void trackTableCellViewStartDragimage(ZQBasicTrackTableCellView* /*row*/,
                                                  ZQBasicTrackView* /*view*/, unsigned /*kind*/) {}
    // The row deleted one of its clips.
    virtual void trackTableCellViewUpdataCell(ZQBasicTrackTableCellView* /*row*/) {}
    // The row added a clip from a drop and made it the selected clip.
    virtual void trackTableCellVie(ZQBasicTrackTableCellView* /*row*/, ZQBasicTrackView* /*view*/) {}
    // Context-menu copy: the clip's file path, or the template's name.
    virtual void basicTrackViewaCopy(ZQBasicTrackTableCellView* /*row*/, const QString& /*copyUrl*/) {}
    virtual void basicTrackViewaPaste(ZQBasicTrackTableCellView* /*row*/) {}
    // Split this item at the playhead.
    virtual void basicTrackViewaCut(ZQBasicTrackTableCellView* /*row*/,
                                    const std::shared_ptr<ZQAVBaseItem>& /*item*/) {}
    // A drag carrying library templates of another type than the row's entered the row.
    virtual void basicTrackViewAddCell(ZQBasicTrackTableCellView* /*row*/, uint32_t /*trackType*/) {}
    // A drag carrying library templates ended over the row.
    virtual void basicTrackViewDragEnded(ZQBasicTrackTableCellView* /*row*/, uint32_t /*trackType*/) {}
};
