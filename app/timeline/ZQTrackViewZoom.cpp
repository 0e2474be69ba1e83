// ZQTrackView: the time scale — the slider, the zoom buttons, the balance after the slider is released,
// and the track column's growth after dropped files.
#include "app/timeline/ZQTrackView.h"

#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZoomRules.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include <cmath>

// Applies the scale to the project, column, playhead, ruler and player observer, but does not
// refill the rows: callers follow with reloadData.
void ZQTrackView::setTimeScale(double scale) {
    timeScale_ = scale;
    auto& project = ZQTrackManager::trackManager();
    // Read before the project's scale is overwritten, since moving the playhead needs both the old
    // and the new value.
    const double old = project.timeScale();
    project.setTimeScale(scale);
    applyColumn(totalTime_, ZoomRules::columnWidth(totalTime_, scale));

    QRectF track = timeShaftView_->frame();
    track.moveLeft(ZoomRules::playheadLeftAfterScale(track.x(), old, scale));
    timeShaftView_->setFrame(track);
    ZQTimeShaftView* ruler = lineView_->timeShaftView();
    QRectF rulerFrame = ruler->frame();
    // Centres the ruler's marker on the playhead: with the playhead at x 300 and 10 wide, a marker
    // 20 wide goes to 295, so both centres are at 305.
    rulerFrame.moveLeft(track.x() - (rulerFrame.width() - track.width()) / 2.0);
    ruler->setFrame(rulerFrame);

    lineView_->setLineScale(scale);
    resetPlayerObserverWithRate(ZoomRules::followRate(scale));
}

void ZQTrackView::timeScaleValueChange() {
    // Slider and scale run in opposite directions and add up to kSliderSum.
    setTimeScale(ZoomRules::kSliderSum - timeScaleView_->doubleValue());
    reloadData();
}

void ZQTrackView::SliderCellStopTrackingAtInViewMouseIsUp(ZQSliderCell*, QPointF, QPointF, QWidget*, bool) {
    ZQTrackManager::trackManager().setNowTimeScaleChange(false);
    afterDelay(ZoomRules::kBalanceDelay, [](ZQTrackView* view) { view->itemActionForZoomBalance(); });
}

void ZQTrackView::timeActionForZoomin() {
    const float value = ZoomRules::zoomInValue(float(timeScaleView_->doubleValue()));
    setTimeScale(ZoomRules::kSliderSum - value);
    timeScaleView_->setDoubleValue(value);
    reloadData();
}

void ZQTrackView::timeActionForZoomout() {
    const float value = ZoomRules::zoomOutValue(float(timeScaleView_->doubleValue()));
    setTimeScale(ZoomRules::kSliderSum - value);
    timeScaleView_->setDoubleValue(value);
    reloadData();
}

// Takes the last item in the list, so it gives the track's end only while the items are in time
// order. An empty track has no end and adds nothing to the balance.
std::optional<double> ZQTrackView::trackEnd(const ZQTrackModel& track) const {
    if (track.trackItems().isEmpty() || !track.trackItems().last()) return std::nullopt;
    return track.trackItems().last()->insertRange().end().seconds();
}

void ZQTrackView::itemActionForZoomBalance() {
    QList<double> ends;
    for (const auto& track : ZQTrackManager::trackManager().tracklists())
        if (track)
            if (const auto end = trackEnd(*track)) ends.append(*end);
    const auto column = ZoomRules::balance(width(), timeScale_, ends);
    applyColumn(column.totalTime, column.width);
}

void ZQTrackView::notificationvideoAddFile(const core::Notification& notification) {
    bool ok = false;
    const double seconds = notification.userInfo.value(AppNotification::AddMaxTime).toDouble(&ok);
    // Converting a double outside the range of long long is undefined, so missing, non-finite and
    // huge values are dropped first. The cast below cuts fractions: 12.9 becomes 12.
    if (!ok || !std::isfinite(seconds) || std::abs(seconds) > 1e12) return;
    if (const auto column = ZoomRules::columnAfterDrop((long long)(seconds), timeScale_, totalTime_)) {
        applyColumn(column->totalTime, column->width);
        reloadData();
    }
}

void ZQTrackView::videoSpeedChange() {
    // Posted by the video and picture panels after a change of their clip.
    ZQTrackManager::trackManager().setProjectChange(true);
    // Balancing comes first so that the rows are refilled against the new column width.
    itemActionForZoomBalance();
    reloadData();
}
