// ZQAVPreViewFullScreenWindow — the full-screen preview: a frameless black window shown with
// showFullScreen() on the screen of the main window, into which the preview panel moves its surface
// (ZQAVPreScrollView), with the mini bar (ZQAVPreViewMiniBarPanel) as a child overlay. It never takes the
// focus from the surface. Owned by the preview panel; main thread only.
#pragma once

#include <QWidget>

class ZQAVPreViewFullScreenWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ZQAVPreViewFullScreenWindow(QWidget* parent = nullptr);

    // Shows the window full screen on `screen` (null: the primary screen).
    void showOnScreen(QScreen* screen);

  signals:
    void resized();
    // Escape reached the window (the surface passes keys on while no text is edited).
    void escapePressed();
    // A key release that reached the window (the preview panel plays and pauses on Space).
    void keyReleased(QKeyEvent* event);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
