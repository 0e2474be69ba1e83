// ZQAVPreView — the preview panel of the main window: shows the engine's player on its surface
// (ZQAVPreScrollView, with the edit layer ZQAVPlayerWrapperView), drives it (play and pause, one-frame
// steps, stop, the progress slider, volume), shows the position eight times a second, the project's
// aspect ratio, and goes full screen with a mini bar (ZQAVPreViewFullScreenWindow, ZQAVPreViewMiniBarPanel).
// Its logic lives in ZQAVPreViewController; this class builds the controls (each carries its outlet name
// as objectName), forwards their actions and shows the controller's state.
//
// Made once by the main window (or a test) after the builder may be created: the set-up reads the
// engine's builder and player and hands the edit layer's layer to the player. Observes "updatePlayer",
// "NtificationCancelItemSelected", "NotificationLangrageChange", "NotificationUpdatePreviewRatio" and
// "OpenFileRelaodTrackView" for its life. Main thread only.
#pragma once

#include "app/preview/ZQAVPreViewFullScreenWindow.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQSliderCell.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <QRect>

#include <memory>

class QLabel;
class ZQAVPreViewController;
class ZQAVPreViewPlayerPort;
class ZQHoverButton;
class ZQSlider;
class ZQAVPreScrollView;
class ZQAVPlayerWrapperView;
class ZQAVPreViewMiniBarPanel;

class ZQAVPreView : public ZQColorView, public ZQSliderCellDelegate {
    Q_OBJECT
  public:
    // Drives the builder's player (ZQAVEnginePlayerPort) and shows its frames.
    explicit ZQAVPreView(QWidget* parent = nullptr);
    // Drives `port` instead (taken over; tests), without the engine's frames.
    ZQAVPreView(QWidget* parent, ZQAVPreViewPlayerPort* port);
    ~ZQAVPreView() override;

    ZQAVPreViewController& controller() { return *controller_; }
    ZQAVPreScrollView* preScrollView() const { return preScrollView_; }
    ZQAVPlayerWrapperView* playBgView() const;
    ZQColorView* preContentView() const { return preContentView_; }
    ZQAVPreViewFullScreenWindow* fullScreenWindow() const { return fullScreenWindow_; }
    ZQAVPreViewMiniBarPanel* miniBarPanel() const { return miniBarPanel_; }
    ZQColorView* miniBarView() const { return miniBarView_; }
    ZQSlider* progressSlider() const { return progressSlider_; }
    ZQSlider* volumeSlider() const { return volumeSlider_; }
    ZQSlider* miniBarProgressSlider() const { return miniBarProgressSlider_; }
    ZQSlider* miniBarVolumeSlider() const { return miniBarVolumeSlider_; }
    ZQHoverButton* playBtn() const { return playBtn_; }
    QLabel* timeField() const { return timeField_; }
    QLabel* ratioValueField() const { return ratioValueField_; }
    ZQColorView* volumeBgView() const { return volumeBgView_; }
    QRect normalPreViewFrame() const { return normalPreViewFrame_; }

    // The actions.
    void onPlayAction();
    void onFullScreenAction();
    void onExitFullScreenAction();
    void updatePreViewFrame();
    void langrageChange();

    void SliderCellStartTrackAt(ZQSliderCell* cell, QPointF startPoint) override;
    void SliderCellStopTrackingAtInViewMouseIsUp(ZQSliderCell* cell, QPointF lastPoint, QPointF stopPoint,
                                                 QWidget* view, bool mouseIsUp) override;

    // Whether a key release plays or pauses: Space, not repeated.
    static bool isPlayPauseKey(const QKeyEvent* event);

    // As wide as the control bar needs with the aspect-ratio caption and value dropped (every button, the
    // progress slider's least width and the whole time text), as high as the bar.
    QSize minimumSizeHint() const override;

  protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setupUI();
    void buildControls();
    void buildMiniBar();
    void addNotification();
    void layoutContent();
    void showState();
    void bindPlayerLayer();

    std::unique_ptr<ZQAVPreViewPlayerPort> port_;
    std::unique_ptr<ZQAVPreViewController> controller_;
    QList<core::NotificationCenter::ObserverToken> observers_;

    ZQColorView* preContentView_ = nullptr;
    ZQAVPreScrollView* preScrollView_ = nullptr;
    QWidget* controlBar_ = nullptr;
    QLabel *ratioField_ = nullptr, *ratioValueField_ = nullptr, *timeField_ = nullptr;
    ZQHoverButton *preFpsBtn_ = nullptr, *playBtn_ = nullptr, *nextFpsBtn_ = nullptr, *stopBtn_ = nullptr;
    ZQHoverButton *volumeBtn_ = nullptr, *fullScreenBtn_ = nullptr;
    ZQSlider *progressSlider_ = nullptr, *volumeSlider_ = nullptr;
    ZQColorView* volumeBgView_ = nullptr;

    // A top-level window of its own: whoever closes every window may delete it before the panel.
    QPointer<ZQAVPreViewFullScreenWindow> fullScreenWindow_;
    ZQAVPreViewMiniBarPanel* miniBarPanel_ = nullptr;
    ZQColorView* miniBarView_ = nullptr;
    QLabel *miniBarTimeField_ = nullptr, *miniBarTotalTimeField_ = nullptr;
    ZQSlider *miniBarProgressSlider_ = nullptr, *miniBarVolumeSlider_ = nullptr;
    ZQHoverButton *miniBarVolumeBtn_ = nullptr, *miniBarMaxVolumeBtn_ = nullptr, *miniBarPreBtn_ = nullptr;
    ZQHoverButton *miniBarPlayBtn_ = nullptr, *miniBarNextBtn_ = nullptr, *miniBarMiniBtn_ = nullptr;

    QRect normalPreViewFrame_;
    bool fullScreen_ = false;
    bool engineBound_ = false;
};
