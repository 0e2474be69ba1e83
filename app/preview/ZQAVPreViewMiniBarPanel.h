// ZQAVPreViewMiniBarPanel — the control bar of the full-screen preview: a child overlay of the full-screen
// window holding the panel's `miniBarView` (its colour, 51 grey at alpha 0.95, is painted over the video).
// It hides itself 3 s after each show; while `isEnterFullScreen` is YES its own application event filter
// shows it again (for another 3 s) on every mouse move and left press, and lets the events pass on. It is
// dragged by its background, shows the open hand over it (the closed hand while pressed), and calls
// `exitFullScreenBlock` on Escape.
//
// The delayed hide runs on core::MainQueue (so a virtual clock drives it in tests). Owned by the full-screen
// window; main thread only.
#pragma once

#include "platform/core/MainQueue.h"

#include <QWidget>

#include <functional>

class ZQAVPreViewMiniBarPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kHideDelay = 3.0;

    explicit ZQAVPreViewMiniBarPanel(QWidget* parent = nullptr);
    ~ZQAVPreViewMiniBarPanel() override;

    // The bar's content (the panel's miniBarView), laid over the whole bar.
    void setContentView(QWidget* view);

    bool isEnterFullScreen() const { return isEnterFullScreen_; }
    // YES installs the event filter, NO removes it and cancels the pending hide.
    void setIsEnterFullScreen(bool enter);
    std::function<void()> exitFullScreenBlock() const { return exitFullScreenBlock_; }
    void setExitFullScreenBlock(std::function<void()> block) { exitFullScreenBlock_ = std::move(block); }

    // Shows the bar (raised, with the key focus) and schedules the hide 3 s later.
    void makeKeyAndOrderFront();
    void actionForHide();

  signals:
    // A key release while the bar has the keys (the preview panel plays and pauses on Space).
    void keyReleased(QKeyEvent* event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void cancelHide();

    QWidget* contentView_ = nullptr;
    bool isEnterFullScreen_ = false;
    std::function<void()> exitFullScreenBlock_;
    core::MainQueue::StepId hideStep_ = 0;
    QPoint dragOffset_;
    bool dragging_ = false;
};
