/*
 * Builds the preview's widgets and joins them to a controller. Button and slider actions go into
 * the controller, and its change callback leads back to showState, which copies the state into the
 * control bar and the mini bar alike. Player frames take a path of their own, from the player
 * layer's listener straight to the surface. One surface serves both modes: going full screen moves
 * it into the other window, and leaving brings it back. The controller has to exist before the
 * widgets are built, because the first layout already reads the ratio from it, and its callback
 * may be set only once the widgets stand.
 */
#include "app/preview/ZQAVPreView.h"

#include "app/preview/ZQAVEnginePlayerPort.h"
#include "app/preview/ZQAVPlayerWrapperView.h"
#include "app/preview/ZQAVPreViewController.h"
#include "app/preview/ZQAVPreScrollView.h"
#include "app/preview/ZQAVPreViewFullScreenWindow.h"
#include "app/preview/ZQAVPreViewGeometry.h"
#include "app/preview/ZQAVPreViewMiniBarPanel.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

#include <cmath>

namespace {

const QColor kPanelColour(24, 24, 25);
const QColor kFilledColour(99, 168, 235);
const QColor kEmptyColour(15, 15, 15);
const QColor kVolumeBgColour(61, 61, 62);
const QColor kMiniBarColour = QColor::fromRgbF(0.2, 0.2, 0.2, 0.95);
// The 28 high buttons and the row's margins of 6 above and below add up to exactly 40, so these
// numbers have to change together.
constexpr int kControlBarHeight = 40;
constexpr QSize kMiniBarSize(640, 56);
constexpr QSize kButtonSize(28, 28);
// The progress slider never gets narrower: the aspect-ratio texts give way first.
constexpr int kMinimumProgressWidth = 100;

// The parent owns the button. The hover picture doubles as the pressed one.
ZQHoverButton* makeButton(QWidget* parent, const QString& name, const QString& image, const QString& hover) {
    auto* button = new ZQHoverButton(parent);
    button->setObjectName(name);
    button->setFixedSize(kButtonSize);
    button->setImage(ZQImageLibrary::imageNamed(image));
    button->setHoverImage(ZQImageLibrary::imageNamed(hover));
    button->setDownImage(ZQImageLibrary::imageNamed(hover));
    // Without focus of its own a clicked button leaves the keys where they were, so Space does not
    // end up pressing the button last clicked.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The range of 0 to 100 is a starting value: showState replaces it for the control bar's progress
// slider with the range held in the state. The delegate is told when a drag of the knob starts and
// stops, while value changes arrive through the action set by the caller.
ZQSlider* makeSlider(QWidget* parent, const QString& name, ZQSliderCellDelegate* delegate) {
    auto* slider = new ZQSlider(parent);
    slider->setObjectName(name);
    slider->setMinValue(0);
    slider->setMaxValue(100);
    slider->cell()->setDelegate(delegate);
    slider->cell()->setMouseNotExit(true);
    slider->cell()->setKnobImage(ZQImageLibrary::imageNamed(QStringLiteral("playDot")));
    slider->cell()->setMinValueColor(kFilledColour);
    slider->cell()->setMaxValueColor(kEmptyColour);
    slider->setFocusPolicy(Qt::NoFocus);
    return slider;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

}  // namespace

ZQAVPreView::ZQAVPreView(QWidget* parent) : ZQAVPreView(parent, nullptr) {}

// Takes ownership of `port`; null selects the engine's player.
ZQAVPreView::ZQAVPreView(QWidget* parent, ZQAVPreViewPlayerPort* port) : ZQColorView(parent), port_(port) {
    // Read before port_ is filled in, since afterwards it is non-null in both cases and no longer
    // tells them apart.
    const bool engine = !port_;
    if (engine) port_ = std::make_unique<ZQAVEnginePlayerPort>();
    controller_ = std::make_unique<ZQAVPreViewController>(*port_);
    setFocusPolicy(Qt::StrongFocus);
    setupUI();
    if (engine) bindPlayerLayer();
    // Set this late on purpose: the updatePreViewFrame call inside setupUI still finds false and
    // leaves the player's layers alone, as the player has not yet been given its parent layer at
    // that point.
    engineBound_ = engine;
    // showState dereferences the widgets of both bars, so the callback is hooked up only after
    // setupUI, and the first state is then shown by hand.
    controller_->setChanged([this] { showState(); });
    showState();
    addNotification();
}

// Cuts the ways back into this object before its members go: the observers, the frame listener and
// the controller's callback, which captures `this`. The full-screen window has no parent to delete
// it, hence the explicit delete; if it is already gone the QPointer yields null and the delete
// does nothing. In full screen the surface is that window's child and goes with it.
ZQAVPreView::~ZQAVPreView() {
    for (const auto token : observers_) core::NotificationCenter::defaultCenter().removeObserver(token);
    if (engineBound_) {
        if (auto layer = ZQAVBuilder::sharedInstance().player()->playerLayer()) layer->setFrameListener({});
    }
    controller_->setChanged({});
    delete fullScreenWindow_.data();
}

ZQAVPlayerWrapperView* ZQAVPreView::playBgView() const { return preScrollView_->playBgView(); }

void ZQAVPreView::setupUI() {
    setColor(kPanelColour);
    preContentView_ = new ZQColorView(this);
    preContentView_->setObjectName(QStringLiteral("preContentView"));
    preContentView_->setColor(Qt::black);
    preScrollView_ = new ZQAVPreScrollView(preContentView_);
    preScrollView_->setObjectName(QStringLiteral("preScrollView"));
    preScrollView_->setRenderSize(ZQAVDefaultSettings::playFrameSize());
    buildControls();
    buildMiniBar();
    // Ends in layoutContent, which touches the control bar, the ratio labels and the container, so
    // it has to follow buildControls.
    updatePreViewFrame();
    langrageChange();
}

void ZQAVPreView::buildControls() {
    controlBar_ = new QWidget(this);
    controlBar_->setObjectName(QStringLiteral("controlBar"));
    auto* row = new QHBoxLayout(controlBar_);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    preFpsBtn_ = makeButton(controlBar_, "preFpsBtn", "playPre", "playPreHover");
    playBtn_ = makeButton(controlBar_, "playBtn", "playPlay", "playPlayHover");
    nextFpsBtn_ = makeButton(controlBar_, "nextFpsBtn", "playNext", "playNextHover");
    stopBtn_ = makeButton(controlBar_, "stopBtn", "playStop", "playStopHover");
    progressSlider_ = makeSlider(controlBar_, "progressSlider", this);
    timeField_ = makeLabel(controlBar_, "timeField", ZQAVPreViewState::kInitialTime);
    ratioField_ = makeLabel(controlBar_, "ratioField", QString());
    ratioValueField_ = makeLabel(controlBar_, "ratioValueField", QStringLiteral("16 : 9"));
    volumeBtn_ = makeButton(controlBar_, "volumeBtn", "playLoudspeak", "playLoudspeakHover");
    fullScreenBtn_ = makeButton(controlBar_, "fullScreenBtn", "playAllScreen", "playAllScreenHover");
    for (QWidget* w : std::initializer_list<QWidget*>{preFpsBtn_, playBtn_, nextFpsBtn_, stopBtn_})
        row->addWidget(w);
    // The only stretch in the row: spare width goes to the slider while the buttons keep their
    // fixed size.
    row->addWidget(progressSlider_, 1);
    progressSlider_->setMinimumWidth(kMinimumProgressWidth);
    // The element type is written out because the list mixes labels and buttons, from which no
    // common type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{timeField_, ratioField_, ratioValueField_, volumeBtn_,
                                                       fullScreenBtn_})
        row->addWidget(w);
    playBtn_->setKeyEquivalent(QStringLiteral("s"));

    // A child of the panel and not of the bar, outside the row's layout, so that it can stand
    // above the bar without being clipped by it or taking up room in it.
    volumeBgView_ = new ZQColorView(this);
    volumeBgView_->setObjectName(QStringLiteral("volumeBgView"));
    volumeBgView_->setColor(kVolumeBgColour);
    volumeBgView_->resize(30, 110);
    volumeSlider_ = makeSlider(volumeBgView_, "volumeSlider", this);
    // Leaves 5 on every side of the 30 by 110 background: 5 + 20 + 5 across, 5 + 100 + 5 down.
    volumeSlider_->setGeometry(5, 5, 20, 100);
    volumeBgView_->hide();

    connect(playBtn_, &QAbstractButton::clicked, this, [this] { onPlayAction(); });
    connect(preFpsBtn_, &QAbstractButton::clicked, this, [this] { controller_->onPreAction(); });
    connect(nextFpsBtn_, &QAbstractButton::clicked, this, [this] { controller_->onNextAction(); });
    connect(stopBtn_, &QAbstractButton::clicked, this, [this] { controller_->onStopAction(); });
    connect(volumeBtn_, &QAbstractButton::clicked, this, [this] {
        volumeBgView_->setVisible(volumeBgView_->isHidden());
        // Placed at each opening, since the button moves with the panel's width. With the button
        // at y 566 the 110 high pop-up goes to 566 - 110 - 4 = 452, leaving a gap of 4. Raising it
        // keeps it in front of its siblings.
        if (volumeBgView_->isVisible()) {
            const QPoint at = volumeBtn_->mapTo(this, QPoint(0, 0));
            volumeBgView_->move(at.x(), at.y() - volumeBgView_->height() - 4);
            volumeBgView_->raise();
        }
    });
    connect(fullScreenBtn_, &QAbstractButton::clicked, this, [this] { onFullScreenAction(); });
    progressSlider_->setAction([this](ZQSlider* s) { controller_->progressSliderValueChanged(s->doubleValue()); });
    volumeSlider_->setAction([this](ZQSlider* s) { controller_->volumeChanged(s->doubleValue(), s->maxValue()); });
}

// Builds the full-screen window and the mini bar once, along with the panel; entering and leaving
// full screen then merely shows and hides them. The window gets no parent, which makes it a
// top-level window that the destructor has to delete.
void ZQAVPreView::buildMiniBar() {
    fullScreenWindow_ = new ZQAVPreViewFullScreenWindow();
    miniBarPanel_ = new ZQAVPreViewMiniBarPanel(fullScreenWindow_);
    miniBarPanel_->resize(kMiniBarSize);
    miniBarView_ = new ZQColorView;
    miniBarView_->setObjectName(QStringLiteral("miniBarView"));
    miniBarView_->setColor(kMiniBarColour);
    miniBarView_->setRadius(5);
    miniBarPanel_->setContentView(miniBarView_);
    auto* row = new QHBoxLayout(miniBarView_);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    miniBarPreBtn_ = makeButton(miniBarView_, "miniBarPreBtn", "playPre", "playPreHover");
    miniBarPlayBtn_ = makeButton(miniBarView_, "miniBarPlayBtn", "playPlay", "playPlayHover");
    miniBarNextBtn_ = makeButton(miniBarView_, "miniBarNextBtn", "playNext", "playNextHover");
    miniBarTimeField_ = makeLabel(miniBarView_, "miniBarTimeField", ZQAVPreViewState::kInitialMiniTime);
    miniBarProgressSlider_ = makeSlider(miniBarView_, "miniBarProgressSlider", this);
    miniBarTotalTimeField_ = makeLabel(miniBarView_, "miniBarTotalTimeField", ZQAVPreViewState::kInitialMiniTime);
    miniBarVolumeBtn_ = makeButton(miniBarView_, "miniBarVolumeBtn", "playLoudspeakSmall", "playLoudspeakSmallHover");
    miniBarVolumeSlider_ = makeSlider(miniBarView_, "miniBarVolumeSlider", this);
    miniBarVolumeSlider_->setFixedWidth(80);
    miniBarMaxVolumeBtn_ = makeButton(miniBarView_, "miniBarMaxVolumeBtn", "playLoudspeak", "playLoudspeakHover");
    miniBarMiniBtn_ = makeButton(miniBarView_, "miniBarMiniBtn", "playMinScreen", "playMinScreenHover");
    for (QWidget* w : std::initializer_list<QWidget*>{miniBarPreBtn_, miniBarPlayBtn_, miniBarNextBtn_, miniBarTimeField_})
        row->addWidget(w);
    row->addWidget(miniBarProgressSlider_, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{miniBarTotalTimeField_, miniBarVolumeBtn_, miniBarVolumeSlider_,
                                                       miniBarMaxVolumeBtn_, miniBarMiniBtn_})
        row->addWidget(w);

    connect(miniBarPlayBtn_, &QAbstractButton::clicked, this, [this] { onPlayAction(); });
    connect(miniBarPreBtn_, &QAbstractButton::clicked, this, [this] { controller_->onPreAction(); });
    connect(miniBarNextBtn_, &QAbstractButton::clicked, this, [this] { controller_->onNextAction(); });
    connect(miniBarMiniBtn_, &QAbstractButton::clicked, this, [this] { onExitFullScreenAction(); });
    miniBarProgressSlider_->setAction([this](ZQSlider* s) { controller_->progressSliderValueChanged(s->doubleValue()); });
    miniBarVolumeSlider_->setAction([this](ZQSlider* s) { controller_->volumeChanged(s->doubleValue(), s->maxValue()); });
    connect(fullScreenWindow_, &ZQAVPreViewFullScreenWindow::resized, this, [this] {
        // Outside full screen the surface belongs to the container and is laid out by
        // layoutContent, so a resize of this window must not touch it.
        if (!fullScreen_) return;
        preScrollView_->setGeometry(fullScreenWindow_->rect());
        miniBarPanel_->move(ZQAVPreViewGeometry::miniBarOrigin(fullScreenWindow_->size(), miniBarPanel_->size())
                                .toPoint());
    });
    connect(fullScreenWindow_, &ZQAVPreViewFullScreenWindow::escapePressed, this, [this] {
        // The block is empty until full screen is first entered, hence the test. It stays set
        // after leaving, where a further call is harmless because onExitFullScreenAction returns
        // at once.
        if (miniBarPanel_->exitFullScreenBlock()) miniBarPanel_->exitFullScreenBlock()();
    });
    // Space plays and pauses in full screen too, whichever of the two windows has the keys.
    connect(fullScreenWindow_, &ZQAVPreViewFullScreenWindow::keyReleased, this, [this](QKeyEvent* event) {
        if (fullScreen_ && isPlayPauseKey(event)) onPlayAction();
    });
    connect(miniBarPanel_, &ZQAVPreViewMiniBarPanel::keyReleased, this, [this](QKeyEvent* event) {
        if (fullScreen_ && isPlayPauseKey(event)) onPlayAction();
    });
}

void ZQAVPreView::bindPlayerLayer() {
    auto player = ZQAVBuilder::sharedInstance().player();
    player->setPlayParentLayer(playBgView()->layer());
    // The listener is held by the player's layer, so it captures a guarded pointer to the surface
    // instead of the panel. The surface remains the same object in both modes, so frames keep
    // arriving in full screen without rebinding.
    QPointer<ZQAVPreScrollView> surface(preScrollView_);
    if (auto layer = player->playerLayer()) {
        layer->setFrameListener([surface](const media::PlayerFrame& frame) {
            if (surface) surface->setFrame(frame.image);
        });
        // Puts up the frame the player already holds, so the surface need not wait for the
        // listener's next call.
        preScrollView_->setFrame(layer->currentFrame().image);
    }
}

void ZQAVPreView::addNotification() {
    auto& center = core::NotificationCenter::defaultCenter();
    QPointer<ZQAVPreView> self(this);
    // Keeps the token of each observer for the destructor to remove. Handlers get the panel as an
    // argument after the guarded pointer has been checked, so they need not capture it themselves.
    auto observe = [&](const QString& name, std::function<void(ZQAVPreView&)> handler) {
        observers_.append(center.addObserver(name, [self, handler](const core::Notification&) {
            if (self) handler(*self);
        }));
    };
    observe(AppNotification::updatePlayer, [](ZQAVPreView& v) { v.controller_->updatePlayer(); });
    observe(AppNotification::NtificationCancelItemSelected, [](ZQAVPreView& v) { v.controller_->endPreView(); });
    observe(AppNotification::NotificationLangrageChange, [](ZQAVPreView& v) { v.langrageChange(); });
    observe(AppNotification::NotificationUpdatePreviewRatio, [](ZQAVPreView& v) { v.updatePreViewFrame(); });
    observe(AppNotification::OpenFileRelaodTrackView, [](ZQAVPreView& v) { v.controller_->resetProgress(); });
}

void ZQAVPreView::langrageChange() { ratioField_->setText(AppSettings::GetAppLang(QStringLiteral("aspect_ratio"))); }

// Copies the whole state each time and fills both bars whichever is on screen, so a switch of mode
// needs no catching up. It may be called at any time once the widgets exist.
void ZQAVPreView::showState() {
    const ZQAVPreViewState& s = controller_->state();
    // The range goes in before the value, so that the value is set against the new range. The mini
    // bar's slider gets no range here and is given a value of its own.
    progressSlider_->setMinValue(s.progressMin);
    progressSlider_->setMaxValue(s.progressMax);
    // A knob the user holds follows the pointer alone: the redraws of its own seeks leave it be.
    if (!s.isDragged) {
        progressSlider_->setDoubleValue(s.progressValue);
        miniBarProgressSlider_->setDoubleValue(s.miniProgressValue);
    }
    // Outside the drag guard: the time texts go on following the position while a knob is held.
    timeField_->setText(s.timeText);
    miniBarTimeField_->setText(s.miniTimeText);
    miniBarTotalTimeField_->setText(s.miniTotalText);
    volumeSlider_->setDoubleValue(s.volume);
    miniBarVolumeSlider_->setDoubleValue(s.volume);
    ratioValueField_->setText(s.ratioText);
    const QString image = s.isPlaying ? QStringLiteral("playPause") : QStringLiteral("playPlay");
    for (ZQHoverButton* button : {playBtn_, miniBarPlayBtn_}) {
        button->setImage(ZQImageLibrary::imageNamed(image));
        button->setHoverImage(ZQImageLibrary::imageNamed(image + QStringLiteral("Hover")));
        // Records the base name of the picture in use, which cannot be read back from the image
        // itself.
        button->setProperty("playImage", image);
    }
    preScrollView_->setStillImage(s.stillShown, s.stillImage);
}

void ZQAVPreView::onPlayAction() { controller_->onPlayAction(); }

void ZQAVPreView::updatePreViewFrame() {
    // Comes first because layoutContent sizes the container from the ratio factor in the
    // controller's state.
    controller_->updateRatio(ZQAVBuilder::sharedInstance().preViewRatio());
    preScrollView_->setRenderSize(ZQAVDefaultSettings::playFrameSize());
    // The player's layers do not follow their parent's size by themselves.
    if (engineBound_) ZQAVBuilder::sharedInstance().player()->updateShowLayersLayoutWithParentLayer(playBgView()->layer());
    layoutContent();
}

void ZQAVPreView::layoutContent() {
    // In a panel lower than the bar the area's height stops at 0 instead of turning negative, and
    // the bar then starts at y 0.
    const QRect area(0, 0, width(), std::max(0, height() - kControlBarHeight));
    // A narrow panel drops the aspect-ratio caption, then its value, before the slider would shrink.
    ratioField_->show();
    ratioValueField_->show();
    // Both labels were shown again just above, so a widened panel gets them back. The row leaves
    // hidden widgets out of its minimum, so hiding the caption lowers the width that the second
    // turn tests.
    for (QLabel* label : {ratioField_, ratioValueField_}) {
        if (controlBar_->layout()->minimumSize().width() <= width()) break;
        label->hide();
    }
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a panel 600 high has an
    // area of 560, bottom 559, and the bar at 560.
    controlBar_->setGeometry(0, area.bottom() + 1, width(), kControlBarHeight);
    // The container's height is its width times the ratio factor, as wide as fits.
    const double factor = controller_->state().ratioFactor;
    // Starts from the full width and falls back to the full height. In an area of 800 by 560 a
    // factor of 0.5625 gives 800 by 450 at (0, 55), while a factor of 1 would need a height of
    // 800, so the width becomes 560 and the container sits at (120, 0). The division runs only
    // when the product exceeds a height of at least 0, so a factor of 0 never divides.
    double w = area.width();
    if (w * factor > area.height()) w = area.height() / factor;
    const QSize size(int(std::floor(w)), int(std::floor(w * factor)));
    preContentView_->setGeometry(QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size));
    // In full screen the surface has another parent and fills that window, so a layout of the
    // panel must leave it alone.
    if (!fullScreen_) preScrollView_->setGeometry(preContentView_->rect());
}

// Adds up the row by hand instead of asking the layout, whose minimum depends on which ratio
// labels happen to be shown. Margins of 20, six buttons of 28, the slider's 100 and seven gaps of
// 6 make 330, to which the time text's least width is added. Needs the control bar, so
// buildControls must have run.
QSize ZQAVPreView::minimumSizeHint() const {
    const QLayout* row = controlBar_->layout();
    const QMargins margins = row->contentsMargins();
    int width = margins.left() + margins.right();
    int shown = 0;
    for (int i = 0; i < row->count(); ++i) {
        const QWidget* control = row->itemAt(i)->widget();
        // Layout items that hold no widget, such as spacers, give null here.
        if (!control || control == ratioField_ || control == ratioValueField_) continue;
        // What the row itself grants a control at the least: its minimum width when one is set, else its
        // least hint (its full hint when it may not shrink).
        int least = control->minimumWidth();
        if (least <= 0) {
            const bool shrinks = control->sizePolicy().horizontalPolicy() & QSizePolicy::ShrinkFlag;
            least = shrinks ? control->minimumSizeHint().width()
                            : std::max(control->sizeHint().width(), control->minimumSizeHint().width());
        }
        // A widget without a size hint reports -1, which must not reduce the sum.
        width += std::max(0, least);
        ++shown;
    }
    width += std::max(0, shown - 1) * row->spacing();
    return QSize(width, kControlBarHeight);
}

void ZQAVPreView::resizeEvent(QResizeEvent* event) {
    ZQColorView::resizeEvent(event);
    layoutContent();
}

void ZQAVPreView::onFullScreenAction() {
    if (fullScreen_) return;
    fullScreen_ = true;
    // Saved before the window is shown: fullScreen_ is already true, so a resize signal from that
    // window would have its handler overwrite the surface's geometry.
    normalPreViewFrame_ = preScrollView_->geometry();
    fullScreenWindow_->showOnScreen(window()->screen());
    // QWidget::setParent hides the widget it moves, which is why show() has to follow. The window
    // is shown beforehand so that its rect() can be used for the surface.
    preScrollView_->setParent(fullScreenWindow_);
    preScrollView_->setGeometry(fullScreenWindow_->rect());
    preScrollView_->show();
    miniBarPanel_->move(ZQAVPreViewGeometry::miniBarOrigin(fullScreenWindow_->size(), miniBarPanel_->size()).toPoint());
    miniBarPanel_->makeKeyAndOrderFront();
    miniBarView_->show();
    miniBarPanel_->setIsEnterFullScreen(true);
    QPointer<ZQAVPreView> self(this);
    miniBarPanel_->setExitFullScreenBlock([self] {
        if (self) self->onExitFullScreenAction();
    });
}

void ZQAVPreView::onExitFullScreenAction() {
    if (!fullScreen_) return;
    // Cleared before updatePreViewFrame below, because layoutContent leaves the surface alone
    // while the flag is set. That call also replaces the saved frame with the container's present
    // size, in case the panel or the ratio changed during full screen.
    fullScreen_ = false;
    preScrollView_->setParent(preContentView_);
    preScrollView_->setGeometry(normalPreViewFrame_);
    preScrollView_->lower();
    preScrollView_->show();
    updatePreViewFrame();
    miniBarPanel_->setIsEnterFullScreen(false);
    miniBarPanel_->hide();
    // Hidden last, when the surface is already back in the container and does not vanish along
    // with its former parent.
    fullScreenWindow_->hide();
}

void ZQAVPreView::SliderCellStartTrackAt(ZQSliderCell* cell, QPointF) {
    // The panel is the delegate of the volume sliders too, so the cell is compared and their drags
    // are ignored.
    if (cell == progressSlider_->cell() || cell == miniBarProgressSlider_->cell()) controller_->progressTrackingStarted();
}

void ZQAVPreView::SliderCellStopTrackingAtInViewMouseIsUp(ZQSliderCell* cell, QPointF, QPointF, QWidget*, bool) {
    // The flag tells the controller which of the two sliders was released, as they may run over
    // different ranges. The value comes from the slider itself, whose knob showState does not move
    // while the state says it is dragged.
    if (cell == progressSlider_->cell()) controller_->progressTrackingStopped(false, progressSlider_->doubleValue());
    else if (cell == miniBarProgressSlider_->cell())
        controller_->progressTrackingStopped(true, miniBarProgressSlider_->doubleValue());
}

// Goes by the text of the event and not its key code. Keys such as Shift carry no text, and at(0)
// requires at least one character, so the emptiness test has to come first.
bool ZQAVPreView::isPlayPauseKey(const QKeyEvent* event) {
    // A held key repeats its press and release: only the release that ends a real press counts.
    return !event->isAutoRepeat() && !event->text().isEmpty() && event->text().at(0) == QLatin1Char(' ');
}

void ZQAVPreView::keyReleaseEvent(QKeyEvent* event) {
    ZQColorView::keyReleaseEvent(event);
    if (isPlayPauseKey(event)) onPlayAction();
}

// A press elsewhere on the panel closes the volume pop-up. Accepting the event keeps it from
// travelling on to the parent widget.
void ZQAVPreView::mousePressEvent(QMouseEvent* event) {
    if (volumeBgView_->isVisible()) volumeBgView_->hide();
    event->accept();
}
