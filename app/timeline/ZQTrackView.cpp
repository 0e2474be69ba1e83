/*
 * Builds the timeline's toolbar, ruler and table, and keeps selection, zoom and playheads in step
 * with the player. Outside events arrive through the blocks registered in notifacation, and
 * several toolbar buttons only post notifications themselves. A selection ends in setSelectedItem,
 * where EditBarRules decides the buttons. Playhead time comes from the player's periodic observer
 * or from skipTrackTime, which also seeks the player. The scale is held here and in
 * ZQTrackManager, and the playheads use the manager's copy. Steps that must wait for layout or for
 * other observers go through afterDelay.
 */
#include "app/timeline/ZQTrackView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVBaseStackItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "ZQToolsKit/Tools/ToolFile.h"
#include "app/dialogs/ZQAVExportProgressWindow.h"
#include "app/dialogs/ZQAVExportWindow.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineLook.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/TrackDragSession.h"
#include "app/timeline/TrackTableWidget.h"
#include "app/timeline/ZQImageTableCellView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQTransforTrackView.h"
#include "app/timeline/ZoomRules.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQScroller.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SystemLog.h"

#include <QLabel>
#include <QPainter>

namespace {

const QColor kGrey24 = TimelineLook::timelineBackground();

// The hover picture is found by name, so the image "trackCut" needs a "trackCutHover" beside it.
// The pressed state shows the hover picture as well.
ZQHoverButton2* toolButton(QWidget* parent, const QString& name, const QString& image) {
    auto* button = new ZQHoverButton2(parent);
    button->setObjectName(name);
    button->setHasBorder(false);
    button->setImage(ZQImageLibrary::imageNamed(image));
    button->setHoverImage(ZQImageLibrary::imageNamed(image + QStringLiteral("Hover")));
    button->setDownImage(ZQImageLibrary::imageNamed(image + QStringLiteral("Hover")));
    return button;
}

}  // namespace

// The toolbar and the table come first because the later steps use their widgets without checking
// them.
ZQTrackView::ZQTrackView(QWidget* parent) : QWidget(parent), rowMaker_(&TrackRowFactory::makeRow) {
    setObjectName(QStringLiteral("ZQTrackView"));
    setUpToolbar();
    setUpTable();
    // 1. the export button starts with its disabled look
    trackExportBtn_->setEnabledToAlpha(false);
    // 4. zoom
    timeScaleView_->setMaxValue(ZoomRules::kSliderMax);
    timeScaleView_->setMinValue(ZoomRules::kSliderMin);
    // The manager's scale is set before this view's own, since the playheads compute their
    // positions from the manager's value.
    ZQTrackManager::trackManager().setTimeScale(ZoomRules::kSetUpScale);
    // The slider runs against the scale: its value is kSliderSum minus the scale, so fewer seconds
    // per 12 points puts the knob at a higher value.
    timeScaleView_->setDoubleValue(ZoomRules::kSliderSum - ZoomRules::kSetUpScale);
    setTimeScale(ZoomRules::kSetUpScale);
    const auto column = ZoomRules::columnForView(width(), timeScale_);
    // A view narrower than the header column could yield a negative width, so the column stops at
    // zero.
    applyColumn(column.totalTime, std::max(0.0, column.width));
    // 5. the slider's look
    timeScaleView_->cell()->setMaxValueColor(QColor::fromRgbF(0.2f, 0.2f, 0.2f));
    timeScaleView_->cell()->setMinValueColor(TimelineLook::rgb(131, 131, 130));
    timeScaleView_->cell()->setKnobImage(ZQImageLibrary::imageNamed(QStringLiteral("trackZoomDot")));
    timeScaleView_->cell()->setDelegate(this);
    // 6. observers
    notifacation();
    // 8 to 11
    setTrackEditView();
    langrageChange();
    // The width known during construction need not be the one the window's layout gives later, so
    // the visible time is worked out again after the delay. The zoom step then starts from that
    // figure and shows more of the timeline.
    afterDelay(kSetUpStepDelay, [](ZQTrackView* view) {
        const auto visible = ZoomRules::columnForView(view->width(), view->timeScale_);
        view->totalTime_ = visible.totalTime;
        view->timeActionForZoomin();
    });
    loadEditBar();
    reloadData();
}

// The notification blocks capture a bare this, so they must be removed before the view goes. The
// player is shared and outlives the view, so its periodic observer is taken off as well.
ZQTrackView::~ZQTrackView() {
    auto& center = core::NotificationCenter::defaultCenter();
    for (auto token : tokens_) center.removeObserver(token);
    if (playerObserver_) ZQAVBuilder::sharedInstance().player()->removeObserver(playerObserver_);
}

// The step gets the view as an argument and should not capture this: the guarded pointer is
// checked when the delay is over, and the step is dropped if the view has been destroyed
// meanwhile.
void ZQTrackView::afterDelay(double seconds, std::function<void(ZQTrackView*)> step) {
    core::MainQueue::after(seconds, [self = QPointer<ZQTrackView>(this), step = std::move(step)] {
        if (self) step(self);
    });
}

// ---- Set-up

void ZQTrackView::setUpToolbar() {
    trackCancelBtn_ = toolButton(this, QStringLiteral("trackCancelBtn"), QStringLiteral("trackCancel"));
    trackRecoverBtn_ = toolButton(this, QStringLiteral("trackRecoverBtn"), QStringLiteral("trackRecover"));
    trackEditBtn_ = toolButton(this, QStringLiteral("trackEditBtn"), QStringLiteral("trackEdit"));
    trackCutBtn_ = toolButton(this, QStringLiteral("trackCutBtn"), QStringLiteral("trackCut"));
    trackGaussEditBtn_ = toolButton(this, QStringLiteral("trackGaussEditBtn"), QStringLiteral("trackGauss"));
    trackTrimBtn_ = toolButton(this, QStringLiteral("trackTrimBtn"), QStringLiteral("trackTrim"));
    trackDeleteBtn_ = toolButton(this, QStringLiteral("trackDeleteBtn"), QStringLiteral("trackDelete"));
    zoomOutBtn_ = toolButton(this, QStringLiteral("zoomOutBtn"), QStringLiteral("trackZoomOut"));
    zoomInBtn_ = toolButton(this, QStringLiteral("zoomInBtn"), QStringLiteral("trackZoomIn"));
    dragTrack_ = toolButton(this, QStringLiteral("dragTrack"), QStringLiteral("trackDrag"));
    trackExportBtn_ = new ZQHoverButton(this);
    trackExportBtn_->setObjectName(QStringLiteral("trackExportBtn"));
    trackLIneView1_ = new ZQColorView(this);
    trackLIneView1_->setObjectName(QStringLiteral("trackLIneView1"));
    trackLineview2_ = new ZQColorView(this);
    trackLineview2_->setObjectName(QStringLiteral("trackLineview2"));
    timeScaleView_ = new ZQSlider(this);
    timeScaleView_->setObjectName(QStringLiteral("timeScaleView"));

    connect(trackEditBtn_, &QAbstractButton::clicked, this, &ZQTrackView::actionForEdit);
    connect(trackCutBtn_, &QAbstractButton::clicked, this, &ZQTrackView::actionForCut);
    connect(trackGaussEditBtn_, &QAbstractButton::clicked, this, &ZQTrackView::actionForMasic);
    connect(trackTrimBtn_, &QAbstractButton::clicked, this, &ZQTrackView::actionForTrim);
    connect(trackDeleteBtn_, &QAbstractButton::clicked, this, &ZQTrackView::actionForDelete);
    // The "+" button (zoomInBtn, tooltip "zoom_in") brings more detail: fewer seconds per 12 points, which is
    // the step timeActionForZoomout takes; the "-" button shows more of the timeline.
    connect(zoomInBtn_, &QAbstractButton::clicked, this, &ZQTrackView::timeActionForZoomout);
    connect(zoomOutBtn_, &QAbstractButton::clicked, this, &ZQTrackView::timeActionForZoomin);
    connect(trackExportBtn_, &QAbstractButton::clicked, this, &ZQTrackView::actionForExport);
    // The slider reports through one stored callback, which belongs to a child of this view and so
    // does not outlive it.
    timeScaleView_->setAction([this](ZQSlider*) { timeScaleValueChange(); });
}

void ZQTrackView::setTrackEditView() {
    for (ZQColorView* line : {trackLIneView1_, trackLineview2_})
        line->setColor(QColor::fromRgbF(0.3f, 0.3f, 0.3f));
    trackExportBtn_->setImage(ZQImageLibrary::imageNamed(QStringLiteral("trackExport")));
    trackExportBtn_->setDownImage(ZQImageLibrary::imageNamed(QStringLiteral("trackExportHover")));
    trackExportBtn_->setHoverImage(ZQImageLibrary::imageNamed(QStringLiteral("trackExportHover")));
    trackExportBtn_->setHasBorder(false);
    // The icon sits at the left edge, the title in the middle.
    auto* icon = new QLabel(trackExportBtn_);
    trackExportBtn_->setImageView(icon);
    icon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    icon->setContentsMargins(8, 0, 0, 0);
    trackExportBtn_->setTitleColor(Qt::white);
    trackExportBtn_->setTitleHoverColor(TimelineLook::rgb(98, 164, 224));
    trackExportBtn_->setTitleDownColor(TimelineLook::rgb(98, 164, 224));
    trackExportBtn_->setTitle(AppSettings::GetAppLang(QStringLiteral("export")));
}

void ZQTrackView::setUpTable() {
    scrollView_ = new ZQTrackScrollView(this);
    scrollView_->setDelegate(this);
    scrollView_->clipView()->setDelegate(this);
    // The bars are made without a parent because the scroll area takes ownership when they are
    // installed, deleting the ones it had. The corner widget below is handed over in the same way.
    auto* horizontal = new ZQScroller(Qt::Horizontal);
    auto* vertical = new ZQScroller(Qt::Vertical);
    horizontal->setObjectName(QStringLiteral("HScroller"));
    vertical->setObjectName(QStringLiteral("VScroller"));
    for (ZQScroller* scroller : {horizontal, vertical}) scroller->setBackgroundColor(kGrey24);
    scrollView_->setHorizontalScrollBar(horizontal);
    scrollView_->setVerticalScrollBar(vertical);
    auto* corner = new ZQColorView;
    corner->setColor(kGrey24);
    scrollView_->setCornerWidget(corner);
    // Connected to the new bar itself, so replacing it later would need this connection made
    // again, or the ruler would stop following the rows.
    connect(horizontal, &QScrollBar::valueChanged, this, [this] { syncRuler(); });

    tableView_ = new TrackTableWidget;
    scrollView_->setWidget(tableView_);
    // The table keeps the size it is given instead of being fitted to the viewport; otherwise a
    // long timeline would have nothing to scroll.
    scrollView_->setWidgetResizable(false);

    dragSession_ = new TrackDragSession(this);
    tableView_->setDragSession(dragSession_);

    rulerArea_ = new QWidget(this);
    rulerArea_->setObjectName(QStringLiteral("rulerArea"));
    // The ruler is a child of rulerArea, and a child widget is clipped to its parent, so it can be
    // wider than the area and slide sideways without drawing over its neighbours.
    lineView_ = new ZQTimeLineView(rulerArea_);
    lineView_->setDelegate(this);
    lineView_->setFrame(QRectF(0, 0, TimelineGeometry::kHeaderWidth, ZQTimeLineView::kHeight));

    timeShaftView_ = new ZQTimeShaftView(tableView_);
    timeShaftView_->setNotDraged(true);
    timeShaftView_->setFrame(QRectF(TimelineGeometry::kHeaderWidth, 0, kTrackPlayheadWidth, height()));
    // The line lies over the rows, so without this it would catch presses meant for the clip
    // beneath it.
    timeShaftView_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Keeps the token that the destructor needs. Blocks that use this should be registered here and
// not at the centre directly, or they could run after the view is gone.
void ZQTrackView::observe(const QString& name, core::NotificationCenter::Block block) {
    tokens_.append(core::NotificationCenter::defaultCenter().addObserver(name, std::move(block)));
}

void ZQTrackView::notifacation() {
    using namespace AppNotification;
    observe(NotificationAddToTrack, [this](const core::Notification& n) { addToTrack(n.userInfo); });
    observe(NotificationAddVideoFile, [this](const core::Notification& n) { notificationvideoAddFile(n); });
    observe(NotificationTimeShaftSkip, [this](const core::Notification& n) { skipTrackTime(n); });
    observe(updatePlayer, [this](const core::Notification&) { updatePlayerObserver(); });
    observe(KNotificationEditReloadAudio, [this](const core::Notification& n) { updateAudioSpeedChange(n); });
    observe(KNotificationEditReloadVideo, [this](const core::Notification&) { videoSpeedChange(); });
    observe(NotifacationSeparateAudio, [this](const core::Notification& n) { videoWithAudioSeparation(n); });
    observe(NtificationCancelItemSelected, [this](const core::Notification& n) { trackItemSelected(n); });
    observe(OpenFileRelaodTrackView, [this](const core::Notification&) { openFileReloadTrack(); });
    observe(NotificationLangrageChange, [this](const core::Notification&) { langrageChange(); });
    observe(NotificationTrackCopy, [this](const core::Notification& n) { selectedCopy(n); });
    observe(NotificationTrackPaste, [this](const core::Notification& n) { selectedPaste(n); });
    observe(NtificationSureExport, [this](const core::Notification&) { sureExport(); });
    observe(NtificationDeleteItemSelected, [this](const core::Notification&) { deleteItem(); });
}

void ZQTrackView::langrageChange() {
    trackExportBtn_->setTitle(AppSettings::GetAppLang(QStringLiteral("export")));
    layoutViews();  // the export button follows its title's width
    const QList<std::pair<ZQHoverButton2*, const char*>> tips = {
        {trackEditBtn_, "edit"},       {trackCutBtn_, "crop"},    {trackTrimBtn_, "split"},
        {trackDeleteBtn_, "delete"},   {zoomOutBtn_, "zoom_out"}, {zoomInBtn_, "zoom_in"},
        {dragTrack_, "drag_to_track"},
    };
    for (const auto& [button, key] : tips)
        button->setToolTip(AppSettings::GetAppLang(QString::fromLatin1(key)));
}

// ---- Toolbar and selection

void ZQTrackView::loadEditBar() {
    trackCancelBtn_->setEnabled(false);
    trackRecoverBtn_->setEnabled(false);
    const EditBarState state = EditBarRules::forSelection(selectedItem_);
    trackDeleteBtn_->setEnabled(state.remove);
    // The rule may give no value for the export look. The button then stays as it was, because it
    // depends on whether there are clips and not only on the selection.
    if (state.exportLook) trackExportBtn_->setEnabledToAlpha(*state.exportLook);
    trackEditBtn_->setEnabled(state.edit);
    trackTrimBtn_->setEnabled(state.split);
    trackCutBtn_->setEnabled(state.crop);
    trackGaussEditBtn_->setEnabled(state.blur);
}

// Null clears the selection. All the edit buttons are worked out again here, so a caller that
// wants a different state for one of them has to set it afterwards.
void ZQTrackView::setSelectedItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    selectedItem_ = item;
    loadEditBar();
}

void ZQTrackView::actionForEdit() {
    if (!selectedItem_) return;
    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEditFile,
                                                   TimelineViews::itemObject(selectedItem_));
}

void ZQTrackView::actionForCut() {
    if (!selectedItem_) return;
    core::NotificationCenter::defaultCenter().post(AppNotification::KNtificationCutItemSelected,
                                                   TimelineViews::itemObject(selectedItem_));
}

void ZQTrackView::actionForMasic() {
    if (!selectedItem_) return;
    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEditGuassFile,
                                                   TimelineViews::itemObject(selectedItem_));
}

// Unlike the three actions above, this one neither checks for a selection nor sends the item
// along.
void ZQTrackView::actionForTrim() {
    core::NotificationCenter::defaultCenter().post(AppNotification::KNtificationTrimItemSelected);
}

// Only posts the request. This view observes the same notification, so deleteItem runs whether the
// request came from this button or from another sender.
void ZQTrackView::actionForDelete() {
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationDeleteItemSelected);
}

namespace {
// Clips whose source file the missing-file dialog is offered for.
bool hasSourceFile(const std::shared_ptr<ZQAVBaseItem>& item) {
    // Clips of other types match none of these casts, so they are selected without a look at the
    // disk.
    return std::dynamic_pointer_cast<ZQAVMainItem>(item) ||
           std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(item) ||
           std::dynamic_pointer_cast<ZQAVVideoStackItem>(item) ||
           std::dynamic_pointer_cast<ZQAVAudioItem>(item);
}
}  // namespace

// The notification's object decides the outcome: a transition badge clears the clip selection, a
// clip with its file present is selected, and a clip whose file is gone brings up the dialog
// instead. An object that holds no item clears the selection.
void ZQTrackView::trackItemSelected(const core::Notification& notification) {
    if (auto* badge = qobject_cast<ZQTransforTrackView*>(notification.object.value<QObject*>())) {
        Q_UNUSED(badge);
        setSelectedItem(nullptr);
        // Set after setSelectedItem, which has just worked out the delete button for an empty
        // selection and would overwrite this.
        trackDeleteBtn_->setEnabled(EditBarRules::forTransitionBadge().remove);
        return;
    }
    const auto item = TimelineViews::itemFromObject(notification.object);
    if (item && hasSourceFile(item) && !ToolFile::isFileExistsAtPath(item->assetUrl().toLocalFile())) {
        showMissingFile(item->assetUrl().toLocalFile());
        // A clip without its file is not selected: every clip view lets go of its mark once this
        // notification has been delivered.
        setSelectedItem(nullptr);
        // The block captures nothing, so it can still run if the view is destroyed before the
        // queue reaches it.
        core::MainQueue::async([] {
            core::NotificationCenter::defaultCenter().post(AppNotification::NtificationCancelItemSelected);
        });
        return;
    }
    setSelectedItem(item);
}

void ZQTrackView::showMissingFile(const QString& path) {
    if (ZQDeleteFileWindow* dialog = ZQDeleteFileWindow::present(this)) dialog->setPathString(path);
}

// Looks at the clips and not at the tracks, because a project can hold rows that are empty.
bool ZQTrackView::anyTrackHasClips() const {
    for (const auto& track : ZQTrackManager::trackManager().tracklists())
        if (track && !track->trackItems().isEmpty()) return true;
    return false;
}

void ZQTrackView::deleteItem() {
    setSelectedItem(nullptr);
    // The selection is dropped at once, but the clips are counted half a second later, so that
    // other observers of the deletion have time to take the clip out of its track. If none is
    // left, export looks disabled and both playheads return to 0.
    afterDelay(kDeleteParkDelay, [](ZQTrackView* view) {
        view->trackExportBtn_->setEnabledToAlpha(false);
        if (view->anyTrackHasClips())
            view->trackExportBtn_->setEnabledToAlpha(true);
        else
            view->parkPlayheads(0);
    });
}

void ZQTrackView::sureExport() {
    trackExportBtn_->setEnabledToAlpha(true);
}

void ZQTrackView::actionForExport() {
    QPointer<ZQAVExportWindow> dialog = ZQAVExportWindow::present(this);
    if (!dialog) return;
    if (dialog->minButton()) dialog->minButton()->hide();
    if (dialog->zoomButton()) dialog->zoomButton()->hide();
    // The dialog may call this long after it was opened, so the view is held by a guarded pointer
    // and checked first. The export number passed in is not used.
    dialog->setOkAction([self = QPointer<ZQTrackView>(this)](int) {
        if (!self) return;
        QPointer<ZQAVExportProgressWindow> progress = ZQAVExportProgressWindow::present(self);
        if (progress && progress->zoomButton()) progress->zoomButton()->hide();
    });
}

// ---- Playheads and player

void ZQTrackView::parkPlayheads(float seconds) {
    // The playheads live in different parents, the table and the ruler, so moving one does not
    // move the other. Every jump has to set both.
    timeShaftView_->setCurrentTime(seconds);
    lineView_->timeShaftView()->setCurrentTime(seconds);
}

void ZQTrackView::updatePlayerObserver() {
    addObserverWithRate(ZoomRules::followRate(timeScale_));
}

// The interval is fixed when an observer is added, so a new rate means removing the old one. The
// token is cleared in between because adding can return early, and a stale token would then be
// removed a second time.
void ZQTrackView::resetPlayerObserverWithRate(int rate) {
    if (playerObserver_) ZQAVBuilder::sharedInstance().player()->removeObserver(playerObserver_);
    playerObserver_ = nullptr;
    addObserverWithRate(rate);
}

void ZQTrackView::addObserverWithRate(int rate) {
    const auto player = ZQAVBuilder::sharedInstance().player();
    const auto avplayer = player ? player->avplayer() : nullptr;
    // The follow rate is ceil(6.2 − timeScale): scale 1 gives 6, a call every sixth of a second,
    // while scale 7 gives 0. A rate of 0 or less cannot form an interval, so no observer is added
    // and the playheads do not follow.
    if (!avplayer || rate <= 0) return;
    playerObserver_ = avplayer->addPeriodicTimeObserverForInterval(
        media::Time::make(1, rate), [self = QPointer<ZQTrackView>(this)](const media::Time& time) {
            // The player can call back after the view has gone, hence the guarded pointer.
            if (self) self->parkPlayheads(float(time.seconds()));
        });
    // The token is also handed to the player object, since that is where the destructor and
    // resetPlayerObserverWithRate remove it.
    player->addTimeObserver(playerObserver_);
}

void ZQTrackView::skipTrackTime(const core::Notification& notification) {
    bool ok = false;
    const double x = notification.userInfo.value(AppNotification::SkipTrackTimePoint).toDouble(&ok);
    // A missing or non-numeric entry leaves ok false, and an infinite or NaN position would spoil
    // both frames and the seek, so the jump is dropped before anything moves.
    if (!ok || !std::isfinite(x)) return;
    QRectF track = timeShaftView_->frame();
    track.moveLeft(ZoomRules::jumpLeft(x, track.width()));
    timeShaftView_->setFrame(track);
    ZQTimeShaftView* ruler = lineView_->timeShaftView();
    QRectF rulerFrame = ruler->frame();
    // Uses the ruler playhead's own width, since the two bars need not be equally wide and their
    // centres have to meet at the same x.
    rulerFrame.moveLeft(ZoomRules::jumpLeft(x, rulerFrame.width()));
    ruler->setFrame(rulerFrame);
    // By the position formula, x = 184 at scale 1 stands for (184 − 64) ÷ 12 = 10 s.
    const float seconds = ZoomRules::jumpSeconds(x, ZQTrackManager::trackManager().timeScale());
    core::SystemLog::info(QString::number(double(seconds)));
    const auto player = ZQAVBuilder::sharedInstance().player();
    // Paused before the seek, so playback does not carry the playheads away from the chosen point.
    player->pause();
    player->seekToTime(media::Time::makeWithSeconds(seconds, 600));
}

void ZQTrackView::timeLineViewTimeShaftViewStartDraged(ZQTimeLineView*, ZQTimeShaftView*) {
    // The mouse point and the frame are taken together at the start, so each scrub step can be
    // measured from a fixed origin instead of adding up the rounding of earlier steps.
    startDragPoint_ = lineView_->mouseLocation();
    dragStartFrame_ = lineView_->timeShaftView()->frame();
    timeLineDarg_ = true;
}

void ZQTrackView::openFileReloadTrack() {
    // The selection and the toolbar belong to the project that was open: nothing of it may reach the
    // panels once another project (or a new one) is shown. The export button follows the new clips.
    setSelectedItem(nullptr);
    // Comes after the selection is cleared, because loadEditBar may change the export look as
    // well.
    trackExportBtn_->setEnabledToAlpha(anyTrackHasClips());
    // A muted row silences every clip it holds, on whichever engine tracks the open filed them.
    for (const auto& track : ZQTrackManager::trackManager().tracklists())
        if (track && track->Mute()) ZQImageTableCellView::applyMute(*track);
    // Same order as in the constructor: manager, slider, then this view. The rows are reloaded
    // last so that they are built at the opened project's scale.
    ZQTrackManager::trackManager().setTimeScale(ZoomRules::kOpenedProjectScale);
    timeScaleView_->setDoubleValue(ZoomRules::kSliderSum - ZoomRules::kOpenedProjectScale);
    setTimeScale(ZoomRules::kOpenedProjectScale);
    reloadData();
    // The playheads go to 0 only after the delay, when the reload and its layout have had time to
    // settle.
    afterDelay(kOpenParkDelay, [](ZQTrackView* view) { view->parkPlayheads(0); });
}

void ZQTrackView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kGrey24);
}
