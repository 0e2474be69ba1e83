// The timeline view's clip moves and trims on the rows other than the main one: the drag start (a clip of
// a row holding two or more is lifted onto a track of its own), each drag step with the snap guide, the
// drop with its snap and the re-pack of the clip's track type, the clean-up after a row lost a clip, and
// the playhead scrub from the ruler. Every drag end clears the playhead mode, so a plain ruler click can
// never leave later clip drags scrubbing the playhead.
#include "ZQTrackView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/ClipMoveRules.h"
#include "app/timeline/ClipSnapRules.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TrackRepack.h"
#include "app/timeline/TrackTableWidget.h"
#include "app/timeline/ZQAudioTrackView.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQVideoTrackPreviewView.h"
#include "app/timeline/ZQVideoTrackTableCellView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QCursor>
#include <QMetaObject>

namespace {

constexpr int kStartUnitsScale = 600;

bool isMainItem(const ZQBasicTrackView* view) {
    return view && std::dynamic_pointer_cast<ZQAVMainItem>(view->trackItem()) != nullptr;
}

// A main-track clip's edge: the video clip view and the picture box both take trims.
template <typename Step>
void trimMainClip(ZQBasicTrackView* view, Step step) {
    if (auto* clip = dynamic_cast<ZQVideoTrackPreviewView*>(view))
        step(*clip);
    else if (auto* box = dynamic_cast<ZQWatermarkTrackView*>(view))
        step(*box);
}

// A clip off the main track that plays a stretch of its file (a sound, a picture-in-picture video): its
// edges stop at the file's ends and its source start moves with a left edge. `step` gets the view.
template <typename Step>
bool trimSourceClip(ZQBasicTrackView* view, Step step) {
    if (auto* audio = dynamic_cast<ZQAudioTrackView*>(view)) {
        step(*audio);
        return true;
    }
    if (auto* video = dynamic_cast<ZQVideoTrackPreviewView*>(view)) {
        step(*video);
        return true;
    }
    return false;
}

}  // namespace

ZQTrackMoveView* ZQTrackView::trackMovedView() {
    if (!trackMovedView_) {
        trackMovedView_ = new ZQTrackMoveView(this);
        trackMovedView_->setDelegate(this);
    }
    return trackMovedView_;
}

ZQTimeShaftView* ZQTrackView::adsorbTimeLineView() {
    if (!adsorbTimeLineView_) {
        adsorbTimeLineView_ = new ZQTimeShaftView(tableView_);
        adsorbTimeLineView_->setNotDraged(true);
        adsorbTimeLineView_->setAttribute(Qt::WA_TransparentForMouseEvents);
        adsorbTimeLineView_->setFrame(QRectF(TimelineGeometry::kHeaderWidth, 0, 1, height()));
        adsorbTimeLineView_->hide();
    }
    return adsorbTimeLineView_;
}

void ZQTrackView::loadTimeLineWithExceptItem(const ZQAVBaseItem* item) {
    timeLines_ = ClipSnapRules::snapPositions(ZQTrackManager::trackManager().tracklists(), item, timeScale_);
}

double ZQTrackView::checkTimeLine(ZQBasicTrackView* view) {
    ZQTimeShaftView* guide = adsorbTimeLineView();
    if (!view) return 0;
    const QRectF frame = view->frame();
    const auto choice = ClipSnapRules::choose(timeLines_, frame.left(), frame.right());
    if (!choice.any()) {
        guide->hide();
        return 0;
    }
    QRectF line = guide->frame();
    line.moveLeft(choice.position + TimelineGeometry::kHeaderWidth);
    guide->setFrame(line);
    const auto kind = trackViewNeedDrag_       ? ClipSnapRules::DragKind::Move
                      : leftAndRightDrag_ == 1 ? ClipSnapRules::DragKind::LeftEdge
                                               : ClipSnapRules::DragKind::RightEdge;
    guide->setVisible(ClipSnapRules::guideShown(choice, kind));
    guide->raise();
    return choice.position;
}

void ZQTrackView::checkEndTimeLine(ZQBasicTrackView* view) {
    adsorbTimeLineView()->hide();
    if (!view || !view->trackItem()) return;
    const auto choice = ClipSnapRules::choose(timeLines_, view->frame().left(), view->frame().right());
    const auto item = view->trackItem();
    if (trackViewNeedDrag_) {
        if (const auto snap = ClipSnapRules::snapMove(choice, view->frame().width(), timeScale_)) {
            QRectF frame = view->frame();
            frame.moveLeft(snap->x);
            view->setFrame(frame);
            item->updateStartTime(media::Time::make(snap->startUnits, kStartUnitsScale));
        }
        return;
    }
    const double minWidth = ClipSnapRules::minimumWidth(timeScale_);
    const QRectF start = dragStartFrame_;
    const auto span = leftAndRightDrag_ == 1
                          ? ClipSnapRules::snapLeftTrim(choice, start.x(), start.width(), minWidth)
                          : ClipSnapRules::snapRightTrim(choice, start.x(), minWidth);
    if (!span) return;
    const QRectF frame(span->x, start.y(), span->width, start.height());
    const bool left = leftAndRightDrag_ == 1;
    if (!trimSourceClip(
            view, [&](auto& clip) { left ? clip.setMovedLeftEnd(frame) : clip.setMovedRigthEnd(frame); }))
        view->setFrame(QRectF(frame.x(), view->frame().y(), frame.width(), view->frame().height()));
}

void ZQTrackView::trackTableCellViewStartDragimage(ZQBasicTrackTableCellView* row, ZQBasicTrackView* view,
                                                   unsigned kind) {
    if (trackViewNeedDrag_ || leftAndRightDrag_ != 0 || !row || !view) return;
    const auto setMode = [this, kind] {
        if (kind == 1) trackViewNeedDrag_ = true;
        if (kind == 2) leftAndRightDrag_ = 1;
        if (kind == 3) leftAndRightDrag_ = 2;
    };
    const auto follow = [this, view] {
        // Measured from where the drag started, as the gesture reports it (the pointer itself may be
        // elsewhere by the time the drag is handled, or not known to the platform at all).
        startDragPoint_ =
            mapFromGlobal(view->dragView() ? view->dragView()->dragStartPosition() : QCursor::pos());
        dragStartFrame_ = view->frame();
        dragView_ = view;
        trackMovedView()->follow(view->dragView());
    };
    if (row->trackType() == ZQTrackTypeVideo) {
        // The main row's moves and trims are its own; the selected clip is the one the drag acts on.
        ZQBasicTrackView* selected = row->dragMoveView();
        if (!selected) return;
        follow();
        dragView_ = selected;
        dragStartFrame_ = selected->frame();
        setMode();
        return;
    }
    loadTimeLineWithExceptItem(view->trackItem().get());
    auto& tracks = ZQTrackManager::trackManager().tracklists();
    const auto track = row->trackItem();
    const int index = int(tracks.indexOf(track));
    if (index < 0) return;
    follow();
    setMode();
    dragedIndex_ = index;
    if (track->trackItems().size() < 2) return;
    // The clip goes onto a track of its own at the row's place; the hidden pressed view keeps the gesture.
    if (!TrackRepack::lift(tracks, track, view->trackItem())) return;
    view->hide();
    insertRowAtIndex(index);
    ZQTrackManager::reloadIndex();
}

void ZQTrackView::trackMovedViewDrag(ZQTrackMoveView*, QPointF point) {
    const double d = point.x() - startDragPoint_.x();
    if (timeLineDarg_) return;  // the ruler's scrub is the ruler's own until its release
    if (isMainItem(dragView_)) {
        mainTrackStep(d, false);
        return;
    }
    if (trackViewNeedDrag_) {
        ZQBasicTrackTableCellView* row = rowAt(dragedIndex_);
        if (!row) return;
        row->setDragedX(float(d));
        checkTimeLine(row->dragMoveView());
    } else if (leftAndRightDrag_ != 0) {
        otherTrackTrimStep(d, false);
    }
}

void ZQTrackView::mainTrackStep(double d, bool atEnd) {
    if (trackViewNeedDrag_) {
        if (auto* row = dynamic_cast<ZQVideoTrackTableCellView*>(rowAt(0)))
            startDragPoint_.rx() += row->moveTrackView(dragView_, d);
        return;
    }
    // Trims on the main track keep the clip's x and a length of one second at least; nothing snaps.
    const double minWidth = ClipSnapRules::minimumWidth(timeScale_);
    const QRectF s = dragStartFrame_;
    if (leftAndRightDrag_ == 1) {
        const QRectF frame(s.x(), s.y(), ClipMoveRules::mainLeftTrimWidth(s.width(), d, minWidth),
                           s.height());
        trimMainClip(dragView_, [&](auto& clip) {
            atEnd ? clip.setMovedLeftEnd(frame) : clip.setMovedLeftFrame(frame);
        });
    } else if (leftAndRightDrag_ == 2) {
        const QRectF frame(s.x(), s.y(), ClipMoveRules::mainRightTrimWidth(s.width(), d, minWidth),
                           s.height());
        trimMainClip(dragView_,
                     [&](auto& clip) { atEnd ? clip.setMovedRigthEnd(frame) : clip.setMovedFrame(frame); });
    }
}

void ZQTrackView::otherTrackTrimStep(double d, bool atEnd) {
    ZQBasicTrackTableCellView* row = rowAt(dragedIndex_);
    ZQBasicTrackView* view = row ? row->dragMoveView() : nullptr;
    if (!view) view = dragView_;
    if (!view) return;
    dragView_ = view;
    const double minWidth = ClipSnapRules::minimumWidth(timeScale_);
    const QRectF s = dragStartFrame_;
    const bool sourceClip = trimSourceClip(view, [](auto&) {});
    const bool snap = atEnd && adsorbTimeLineView()->isVisible();
    if (leftAndRightDrag_ == 1) {
        const auto edge = ClipMoveRules::otherLeftTrim(s.x(), s.width(), d, minWidth);
        const QRectF frame(edge.x, s.y(), edge.width, s.height());
        if (snap) {
            checkEndTimeLine(view);
        } else if (!trimSourceClip(view, [&](auto& clip) {
                       atEnd ? clip.setMovedLeftEnd(frame) : clip.setMovedLeftFrame(frame);
                   })) {
            view->setFrame(QRectF(edge.x, view->frame().y(), edge.width, view->frame().height()));
        }
    } else {
        const double width = ClipMoveRules::otherRightTrimWidth(s.width(), d, minWidth);
        const QRectF frame(s.x(), s.y(), width, s.height());
        if (snap) {
            checkEndTimeLine(view);
        } else if (!trimSourceClip(view, [&](auto& clip) {
                       atEnd ? clip.setMovedRigthEnd(frame) : clip.setMovedFrame(frame);
                   })) {
            view->setFrame(QRectF(view->frame().x(), view->frame().y(), width, view->frame().height()));
        }
    }
    if (!atEnd) {
        checkTimeLine(view);
        return;
    }
    // A box's range always starts at its source's start: its times follow its view. A clip that plays a
    // stretch of its file wrote its own times above.
    if (!sourceClip && view->trackItem()) {
        const auto item = view->trackItem();
        if (leftAndRightDrag_ == 1)
            item->updateStartTime(media::Time::make(
                ClipSnapRules::unitsForPoints(view->frame().x(), timeScale_), kStartUnitsScale));
        item->updateTimeRange(media::TimeRange::make(
            media::Time::make(0, kStartUnitsScale),
            media::Time::make(ClipSnapRules::unitsForPoints(view->frame().width(), timeScale_),
                              kStartUnitsScale)));
    }
}

void ZQTrackView::trackMovedViewDragEnd(ZQTrackMoveView*, QPointF point) {
    const double d = point.x() - startDragPoint_.x();
    timeLineDarg_ = false;
    auto& manager = ZQTrackManager::trackManager();
    if (isMainItem(dragView_)) {
        manager.setProjectChange(true);
        if (!trackViewNeedDrag_ && leftAndRightDrag_ != 0) {
            mainTrackStep(d, true);
            ZQAVBuilder::sharedInstance().refreshUI();
        }
        trackViewNeedDrag_ = false;
        leftAndRightDrag_ = 0;
        return;
    }
    ZQBasicTrackTableCellView* row = rowAt(dragedIndex_);
    const uint32_t type = row ? row->trackType() : (dragView_ ? dragView_->trackType() : 0);
    if (trackViewNeedDrag_) {
        manager.setProjectChange(true);
        if (row) {
            if (!adsorbTimeLineView()->isVisible())
                row->setDragedEnd(float(d));
            else
                checkEndTimeLine(row->dragMoveView());
        }
        trackViewNeedDrag_ = false;
        repackAfterDrop(type);
    } else if (leftAndRightDrag_ != 0) {
        manager.setProjectChange(true);
        otherTrackTrimStep(d, true);
        uint32_t trimmedType = dragView_ ? dragView_->trackType() : type;
        if (dragView_ && std::dynamic_pointer_cast<ZQAVFilterItem>(dragView_->trackItem()))
            trimmedType = ZQTrackTypeFilter;
        if (dragView_ && std::dynamic_pointer_cast<ZQAVOverLayerItem>(dragView_->trackItem()))
            trimmedType = ZQTrackTypeOverlay;
        leftAndRightDrag_ = 0;
        repackAfterDrop(trimmedType ? trimmedType : type);
    }
    adsorbTimeLineView()->hide();
}

void ZQTrackView::repackAfterDrop(uint32_t trackType) {
    if (trackType == 0 || trackType == ZQTrackTypeVideo) return;
    // The pressed clip's own release steps are still running: its row is rebuilt once they are done.
    QMetaObject::invokeMethod(
        this,
        [this, trackType] {
            auto& tracks = ZQTrackManager::trackManager().tracklists();
            const auto result = TrackRepack::repack(tracks, trackType);
            ZQTrackManager::reloadIndex();
            reloadData();
            // The engine re-filed a moved sound on its own first track with room; the mute of each new
            // audio track must reach the very clips the track shows.
            if (trackType == ZQTrackTypeAudio) TrackRepack::fileInEngine(result.tracks);
            TrackRepack::syncMute(result.tracks);
        },
        Qt::QueuedConnection);
}

void ZQTrackView::trackTableCellViewUpdataCell(ZQBasicTrackTableCellView* row) {
    if (!row || !row->trackItem()) return;
    auto& tracks = ZQTrackManager::trackManager().tracklists();
    const auto track = row->trackItem();
    const int index = int(tracks.indexOf(track));
    if (index < 0) return;
    if (track->trackType() >= ZQTrackTypeFilter && track->trackItems().isEmpty()) {
        tracks.removeAt(index);
        ZQTrackManager::reloadIndex();
        removeRowAtIndex(index);
        return;
    }
    repackAfterDrop(track->trackType());
}

void ZQTrackView::trackTableCellVie(ZQBasicTrackTableCellView* row, ZQBasicTrackView* view) {
    if (!row || !view) return;
    // The row sits right of the header column in the table's content; the ruler scrolls with it.
    QRectF line = timeShaftView_->frame();
    line.moveLeft(TimelineGeometry::kHeaderWidth + view->frame().x());
    timeShaftView_->setFrame(line);
    ZQTimeShaftView* ruler = lineView_->timeShaftView();
    QRectF rulerFrame = ruler->frame();
    rulerFrame.moveLeft(line.x() - (rulerFrame.width() - line.width()) / 2);
    ruler->setFrame(rulerFrame);
    setSelectedItem(view->trackItem());
    const auto player = ZQAVBuilder::sharedInstance().player();
    player->pause();
    player->seekToTime(media::Time::makeWithSeconds(ruler->currentTime(), kStartUnitsScale));
}

void ZQTrackView::timeLineViewMouseDragged(ZQTimeLineView*, QPointF screenPoint) {
    if (!timeLineDarg_ || !trackExportBtn_->enabledToAlpha()) return;
    ZQTimeShaftView* ruler = lineView_->timeShaftView();
    const double w = ruler->frame().width();
    const double x = std::max(dragStartFrame_.x() + screenPoint.x() - startDragPoint_.x(),
                              TimelineGeometry::kHeaderWidth - w / 2);
    QRectF rulerFrame = ruler->frame();
    rulerFrame.moveLeft(x);
    ruler->setFrame(rulerFrame);
    QRectF line = timeShaftView_->frame();
    line.moveLeft(x + (w - line.width()) / 2);
    timeShaftView_->setFrame(line);
    const auto player = ZQAVBuilder::sharedInstance().player();
    player->pause();
    player->seekToTime(media::Time::makeWithSeconds(ruler->currentTime(), kStartUnitsScale));
}

void ZQTrackView::timeLineViewTimeShaftViewEndDraged(ZQTimeLineView*, ZQTimeShaftView*) {
    timeLineDarg_ = false;
}
