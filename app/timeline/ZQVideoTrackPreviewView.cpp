/*
 * Draws one clip's bar and keeps its child widgets, the waveform and the transition badge, in step
 * with the clip's timing. Setting an item measures the frame and the trim limits, then setUI turns
 * a snapshot of the current state into a strip layout and asks for the images; paintEvent only
 * draws what has arrived by then. Edge drags first change the shared trim_ state, are pushed to
 * the widgets by applyTrim, and reach the item's times only through the two "End" methods.
 * Whatever rebuilds the strip needs trim_ to be current, because the waveform's position is read
 * from it.
 */
#include "app/timeline/ZQVideoTrackPreviewView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineLook.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/ZQBasicTrackViewDelegate.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQWaveView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace {

double pointsAtTimelineScale(double seconds) {
    return TimelineGeometry::pointsForSeconds(seconds, TimelineViews::timeScale());
}

}  // namespace

ZQVideoTrackPreviewView::ZQVideoTrackPreviewView(QWidget* parent) : ZQBasicTrackView(parent) {
    waveView_ = new ZQWaveView(this);
    waveView_->backGroundColorWaveColor(QColor(Qt::transparent), TimelineLook::mainTrackWave());
    // Without this the waveform would take the clicks and drags meant for the clip under it.
    waveView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    waveView_->hide();
    observe(AppNotification::NotifacationTrackScrollEnd, [this](const core::Notification&) { scrollEnd(); });
    dragView()->raise();
}

// The strip's requests go with the view's token. The clip's generator is left alone: the view that takes
// this one's place on a rebuilt row may be waiting on it for the same clip.
ZQVideoTrackPreviewView::~ZQVideoTrackPreviewView() {
    // Zero means no reload is waiting.
    if (reloadStep_) core::MainQueue::cancel(reloadStep_);
}

// Length of the whole source on the timeline once the clip's speed is applied, used as the outer
// limit of the trims. With no item or no asset it is 0, and an item that is not a ZQAVVideoItem
// counts as speed 1.
double ZQVideoTrackPreviewView::sourceAtSpeed() const {
    const auto item = trackItem();
    if (!item || !item->asset()) return 0;
    double speed = 1;
    if (const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(item)) speed = video->speed();
    return VideoStripLayout::sourceAtSpeed(item->asset()->duration().seconds(), speed);
}

// The loads are cancelled before the base takes the new item, because assetThumb looks the
// generator up through trackItem(): one line later it would find the new clip's generator and
// leave the old one running.
void ZQVideoTrackPreviewView::setTrackItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    cancelLoadImage();
    ZQBasicTrackView::setTrackItem(item);
    if (!item) return;
    // The view's own mark follows the item too, not just the frame: a view made for a selected item
    // (after a split or a reload) must answer the next deselect and delete like the one it replaced.
    ZQBasicTrackView::setCheckView(item->selected());
    // The drag view is marked by hand because the qualified call above skips this class's own
    // setCheckView, which would do it but would also run endEditingOnDeselect.
    dragView()->setCheckView(item->selected());
    const media::TimeRange range = item->timeRange();
    QRectF f = frame();
    f.setWidth(pointsAtTimelineScale(range.duration.seconds()));
    ZQBasicTrackView::setFrame(f);
    // trim_ has to be rebuilt before setUI, which places the waveform at trim_.waveX. The frame
    // passed in already has the width that matches the range's duration.
    trim_ = VideoClipTrim::make(f, pointsAtTimelineScale(range.start.seconds()),
                                pointsAtTimelineScale(sourceAtSpeed()), imageTrack_);
    setMaxWidth(trim_.maxWidth);
    setUI();
    // The type comes from the item itself, so addTransforType finds nothing to write and only
    // creates or refreshes the badge.
    if (const auto main = std::dynamic_pointer_cast<ZQAVMainItem>(item); main && main->transitionType() != 0)
        addTransforType(main->transitionType());
}

void ZQVideoTrackPreviewView::followScale() {
    // A zoom keeps the view: the trim limits (the source's width, where the range starts) are measured
    // again at the new scale, or a trim would clamp the clip to its width at the old one.
    const auto item = trackItem();
    if (!item) return;
    const media::TimeRange range = item->timeRange();
    // Unlike setTrackItem, this takes the frame as it stands and does not work the width out from
    // the duration, so the frame must already be at the new scale. The strip and its tiles are not
    // rebuilt here.
    trim_ = VideoClipTrim::make(frame(), pointsAtTimelineScale(range.start.seconds()),
                                pointsAtTimelineScale(sourceAtSpeed()), imageTrack_);
    setMaxWidth(trim_.maxWidth);
}

// Gathers all that the layout depends on into one plain value, so that setUI computes the layout
// and the time of each tile from the same state.
VideoStripLayout::Input ZQVideoTrackPreviewView::stripInput() const {
    VideoStripLayout::Input in;
    const auto item = trackItem();
    const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(item);
    // The stack item is tested first, so a picture-in-picture clip never gets the kind with sound.
    // For the others a waveform needs a sound track that is detached neither on the item nor by
    // this view's own flag.
    if (std::dynamic_pointer_cast<ZQAVVideoStackItem>(item))
        in.kind = VideoStripLayout::Kind::PictureInPicture;
    else if (video && video->containAudio() && !video->isSeparatedAudio() && !videoWithAudioSeparation_)
        in.kind = VideoStripLayout::Kind::WithSound;
    else
        in.kind = VideoStripLayout::Kind::Silent;
    in.viewHeight = frame().height();
    // The window is the scroll position plus the viewport's width: scrolled to 300 with a viewport
    // 800 wide, it covers 300 to 1100. Without a scroll area the full width of the clip counts as
    // visible.
    if (superScrollView_) {
        in.visibleLeft = superScrollView_->horizontalScrollBar()->value();
        in.visibleWidth = superScrollView_->viewport()->width();
    } else {
        in.visibleWidth = frame().width();
    }
    in.timeScale = TimelineViews::timeScale();
    if (item) {
        in.startTime = item->startTime().seconds();
        in.rangeStart = item->timeRange().start.seconds();
        in.rangeDuration = item->timeRange().duration.seconds();
        in.sourceDuration = item->asset() ? item->asset()->duration().seconds() : 0;
        in.speed = video ? video->speed() : 1;
    }
    return in;
}

void ZQVideoTrackPreviewView::setUI() {
    const auto in = stripInput();
    layout_ = VideoStripLayout::layout(in);
    // A new strip: the tiles still coming for the one before are dropped.
    stripRequests_ = std::make_shared<const int>(0);
    // One empty tile per slot; the slots are filled one by one as the images come in.
    tiles_ = QList<ZQImageCollectionViewItem>(qsizetype(layout_.showCount));
    QRectF wave = layout_.waveform;
    wave.moveLeft(trim_.waveX);
    waveView_->setFrame(wave);
    waveView_->setVisible(layout_.waveformShown);
    const auto item = trackItem();
    // While this flag is set the strip is laid out but neither the waveform's file nor any tile
    // image is asked for.
    const auto manager = ZQTrackManager::trackManager().nowTimeScaleChange();
    if (layout_.waveformShown && !manager && item) waveView_->setFilePath(item->assetUrl());
    const auto thumb = assetThumb();
    // A thumb is found only through an item, so past this test item is known to be non-null and
    // the loop may dereference it.
    if (!thumb || manager) {
        update();
        return;
    }
    QPointer<ZQVideoTrackPreviewView> self(this);
    for (qsizetype k = 0; k < tiles_.size(); ++k) {
        const double seconds = VideoStripLayout::tileSourceTime(layout_, in, k);
        ZQImageManger::getImageFilePath(
            item->assetUrl().toLocalFile(), float(seconds), thumb,
            [self, k, thumbs = tiles_.size()](const QImage& image) {
                // The index k only fits a strip of the same length. An image asked for as tile 11
                // of 12 would run past the end of a strip that now has 9 tiles, so it is dropped.
                if (!self || self->tiles_.size() != thumbs) return;
                self->tiles_[k].setRepresentedObject(image);
                self->update();
            },
            stripRequests_);
    }
    update();
}

std::shared_ptr<ZQAssetThumb> ZQVideoTrackPreviewView::assetThumb() const {
    const auto item = trackItem();
    if (const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(item)) return video->assetThumb();
    if (const auto stack = std::dynamic_pointer_cast<ZQAVVideoStackItem>(item)) return stack->assetThumb();
    return nullptr;
}

void ZQVideoTrackPreviewView::cancelLoadImage() {
    if (const auto thumb = assetThumb()) ZQImageManger::cancelLoadImageWithAssetThumb(thumb);
}

// Cancelling has to come first: after setUI it would stop the very requests setUI has just made.
void ZQVideoTrackPreviewView::reloadScrollView() {
    cancelLoadImage();
    setUI();
}

// Each scroll end restarts the wait, so a burst costs one reload: with ends at 0.0 s and 0.4 s the
// strip is rebuilt once, at 1.4 s.
void ZQVideoTrackPreviewView::scrollEnd() {
    if (reloadStep_) core::MainQueue::cancel(reloadStep_);
    QPointer<ZQVideoTrackPreviewView> self(this);
    reloadStep_ = core::MainQueue::after(kScrollReloadDelay, [self] {
        if (!self) return;
        // Cleared before the reload, so that neither the next scroll end nor the destructor tries
        // to cancel a step that has already run.
        self->reloadStep_ = 0;
        self->reloadScrollView();
    });
}

void ZQVideoTrackPreviewView::setVideoWithAudioSeparation(bool on) {
    videoWithAudioSeparation_ = on;
    waveView_->hide();
    // The item is marked as well as the view, and stripInput picks the silent kind when either
    // mark is set. The reload then decides whether the waveform is shown again.
    if (const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(trackItem()))
        video->setIsSeparatedAudio(on);
    reloadScrollView();
}

void ZQVideoTrackPreviewView::setFrame(const QRectF& f) {
    ZQBasicTrackView::setFrame(f);
    trim_.frame = f;
    // Only the top and the height follow the frame. The waveform's left edge belongs to
    // trim_.waveX and is set by setUI and applyTrim.
    QRectF wave = waveView_->frame();
    wave.moveTop(0);
    wave.setHeight(f.height());
    waveView_->setFrame(wave);
    const auto main = std::dynamic_pointer_cast<ZQAVMainItem>(trackItem());
    if (!imageTrack_ && transforView_ && main && main->transitionType() != 0)
        transforView_->setFrame(TimelineGeometry::badgeFrameForClipWidth(transforView_->frame(), f.width()),
                                f.height());
}

void ZQVideoTrackPreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(64, 88, 149));
    // The strip is shared out evenly: 480 points over 8 tiles gives 60 each, so tile 3 starts 180
    // points into the strip. The test avoids a division by zero when there are no tiles.
    const double tileWidth = layout_.showCount > 0 ? layout_.strip.width() / double(layout_.showCount) : 0;
    for (qsizetype k = 0; k < tiles_.size(); ++k)
        tiles_[k].paint(painter, QRectF(layout_.strip.x() + double(k) * tileWidth, layout_.strip.y(),
                                        tileWidth, layout_.strip.height()));
    TimelineLook::drawSelectionOutline(painter, QRectF(rect()), checkView());
}

// ---- Badge

ZQTransforTrackView* ZQVideoTrackPreviewView::transforView() {
    // Asking for the badge creates it, so code that only wants to know whether there is one must
    // use hasTransforView.
    if (!transforView_) {
        transforView_ = new ZQTransforTrackView(this);
        transforView_->setDelegate(this);
        transforView_->setFrame(
            TimelineGeometry::badgeInitialFrame(frame().width(), TimelineViews::timeScale()),
            frame().height());
        transforView_->show();
        transforView_->raise();
    }
    return transforView_;
}

void ZQVideoTrackPreviewView::addTransforType(int64_t transitionType) {
    const auto main = std::dynamic_pointer_cast<ZQAVMainItem>(trackItem());
    if (!main) return;
    // Writes to the item only when the type really differs, which lets setTrackItem call this just
    // to restore the badge.
    if (main->transitionType() != transitionType) main->updateTransitionType(transitionType);
    ZQTransforTrackView* badge = transforView();
    badge->setFrame(TimelineGeometry::badgeFrameForTransition(badge->frame(), frame().width(),
                                                              main->timeRange().duration.seconds()),
                    frame().height());
    const QString name = ZQPlistHelper::instance().getImageNameWithTransitionType(transitionType);
    badge->setImage(name.isEmpty() ? QImage() : ZQImageLibrary::imageNamed(name).toImage());
}

void ZQVideoTrackPreviewView::transforTrackViewWithDeleteView(ZQTransforTrackView* view) {
    if (auto main = std::dynamic_pointer_cast<ZQAVMainItem>(trackItem())) {
        // The type must go back to 0, or the next setTrackItem would bring the badge back.
        main->updateTransitionType(0);
        ZQTrackManager::trackManager().setProjectChange(true);
    }
    TimelineViews::release(view);
    if (view == transforView_) transforView_ = nullptr;
}

// ---- Selection and mouse

void ZQVideoTrackPreviewView::setCheckView(bool on) {
    endEditingOnDeselect(on);
    ZQBasicTrackView::setCheckView(on);
    dragView()->setCheckView(on);
    // Any change of the clip's mark clears the badge's mark, since deleteCheck removes the badge
    // whenever it is marked.
    if (transforView_ && !imageTrack_) transforView_->setCheckView(false);
    update();
}

void ZQVideoTrackPreviewView::cancelCheck(const core::Notification& notification) {
    if (shouldDeselect(notification.object)) markSelected(false);
}

void ZQVideoTrackPreviewView::deleteCheck(const core::Notification& notification) {
    // The badge first: the row may release this view while deleting the clip.
    if (!imageTrack_ && transforView_ && transforView_->checkView()) {
        cancelLoadImage();
        transforTrackViewWithDeleteView(transforView_);
    }
    if (countsAsSelected()) cancelLoadImage();
    ZQBasicTrackView::deleteCheck(notification);
}

void ZQVideoTrackPreviewView::dragViewMouseUpDrag(ZQDragView* view, QPointF point, bool) {
    seekToRelease(view, point);
}

// ---- Edge trims

void ZQVideoTrackPreviewView::applyTrim() {
    ZQBasicTrackView::setFrame(trim_.frame);
    setFrame(trim_.frame);
    QRectF wave = waveView_->frame();
    wave.moveLeft(trim_.waveX);
    waveView_->setFrame(wave);
    // The existing strip is only slid along: an offset of -30 puts it at 0, an offset of 45 at 45.
    layout_.strip.moveLeft(std::max(0.0, layout_.offset));
    update();
}

// A step of a running drag: the view changes but the item's times do not. The row is told even
// when the proposed frame is refused.
void ZQVideoTrackPreviewView::setMovedLeftFrame(const QRectF& proposed) {
    if (VideoClipTrim::movedLeftFrame(trim_, proposed)) applyTrim();
    tellRow();
}

void ZQVideoTrackPreviewView::setMovedFrame(const QRectF& proposed) {
    if (VideoClipTrim::movedFrame(trim_, proposed)) applyTrim();
    tellRow();
}

void ZQVideoTrackPreviewView::setMovedLeftEnd(const QRectF& proposed) {
    const auto write =
        VideoClipTrim::movedLeftEnd(trim_, proposed, TimelineViews::timeScale(), sourceAtSpeed());
    if (write) applyTrim();
    if (const auto item = trackItem(); write && item) {
        // Times are written in units of 1/600 s, so 1200 units are 2 s. A left trim moves the
        // clip's start as well as its range, and a missing start is written as 0.
        item->updateStartTime(media::Time::make(write->startTimeUnits.value_or(0), 600));
        item->updateTimeRange(media::TimeRange::make(media::Time::make(write->rangeStartUnits, 600),
                                                     media::Time::make(write->rangeDurationUnits, 600)));
    }
    tellRow();
}

void ZQVideoTrackPreviewView::setMovedRigthEnd(const QRectF& proposed) {
    const auto write = VideoClipTrim::movedRightEnd(trim_, proposed, sourceAtSpeed());
    if (write) applyTrim();
    // A right trim leaves the start time alone and rewrites only the source range.
    if (const auto item = trackItem(); write && item)
        item->updateTimeRange(media::TimeRange::make(media::Time::make(write->rangeStartUnits, 600),
                                                     media::Time::make(write->rangeDurationUnits, 600)));
    tellRow();
}
