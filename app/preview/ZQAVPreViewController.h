// ZQAVPreViewController — the preview panel's logic without widgets: re-binding to the engine's player
// after "updatePlayer", the position update eight times a second (progress slider, time labels, play
// state, black past the last video, stop at the end), play and pause, steps, stop, seeking with either
// progress slider (a whole-second seek when the main slider is released), the volume mirrored between both
// sliders and stored, and the aspect-ratio label. The panel (ZQAVPreView) shows `state()` after every
// `changed` call and forwards its controls' actions here.
//
// With a total of 0 (an empty timeline) the sliders stay at 0 and the labels keep their text.
//
// Ownership: the panel owns it; the port is owned by the caller and outlives it. Main thread only.
#pragma once

#include "app/preview/ZQAVPreViewPlayerPort.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

struct ZQAVPreViewState {
    static inline const QString kInitialTime = QStringLiteral("00:00:00.00 / 00:00:00.00");
    static inline const QString kInitialMiniTime = QStringLiteral("00:00:00.00");

    // progressSlider (value, minimum, maximum) and miniBarProgressSlider (whole values).
    double progressValue = 0, progressMin = 0, progressMax = 100;
    int miniProgressValue = 0;
    // timeField, miniBarTimeField, miniBarTotalTimeField.
    QString timeText = kInitialTime, miniTimeText = kInitialMiniTime, miniTotalText = kInitialMiniTime;
    // Both play buttons show "playPause" while playing, else "playPlay".
    bool isPlaying = false;
    // YES while the knob of either progress slider is held.
    bool isDragged = false;
    // The still-image layer: shown or not, and its picture (null draws black).
    bool stillShown = false;
    QImage stillImage;
    // Both volume sliders (0 to 100).
    int volume = 100;
    // ratioValueField (kept when a code gives no text) and the picture container's height factor.
    QString ratioText = QStringLiteral("16 : 9");
    double ratioFactor = 0.5625;
};

class ZQAVPreViewController {
  public:
    // Reads the stored volume ("playVolum").
    explicit ZQAVPreViewController(ZQAVPreViewPlayerPort& port);
    ~ZQAVPreViewController();
    ZQAVPreViewController(const ZQAVPreViewController&) = delete;
    ZQAVPreViewController& operator=(const ZQAVPreViewController&) = delete;

    const ZQAVPreViewState& state() const { return state_; }
    // Called after every change of `state()`.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // "updatePlayer": play state off, the main item's time, the still picture, a new position observer,
    // the volume again.
    void updatePlayer();
    // The observer's block: t in seconds.
    void positionUpdate(double t);
    // The play button, space and "s". With nothing to play (a total of 0) a start does nothing.
    void onPlayAction();
    void onPreAction();
    void onNextAction();
    void onStopAction();
    // Either progress slider moved to `value` (0 to 100).
    void progressSliderValueChanged(double value);
    // A knob drag of a progress slider starts / ends (`mini`: the mini bar's); `value` is the slider's.
    void progressTrackingStarted();
    void progressTrackingStopped(bool mini, double value);
    // Either volume slider moved to `value` of `maximum`.
    void volumeChanged(double value, double maximum);
    // A new project ratio (ZQAVEditFrameRatio code).
    void updateRatio(int64_t code);
    // "OpenFileRelaodTrackView": another project is open. Play state off, both sliders at 0 over the whole
    // timeline, the labels from the player's item (the initial texts without one), the still picture only
    // of a running library preview.
    void resetProgress();
    // "NtificationCancelItemSelected".
    void endPreView() { port_.endPreView(); }

    // T of the position update: the end of the edit item's insertRange, else the shown item's duration.
    double total() const;

  private:
    void setPlaying(bool playing);
    void seekToFraction(double fraction, bool wholeSeconds);
    void notify();

    ZQAVPreViewPlayerPort& port_;
    ZQAVPreViewState state_;
    std::function<void()> changed_;
    // Observer blocks of earlier players hold it weakly.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
