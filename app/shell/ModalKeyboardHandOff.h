// ModalKeyboardHandOff — hands the keyboard on to the modal window that stands over a window of the
// application (its file chooser, the import sheet, a notice) when that window is clicked or otherwise
// activated. A click gives the window under it the keyboard (Qt itself does on a bare X server, and so does a
// window manager) although the window takes none of the input while the modal window is up: keys typed on
// (Escape, Ctrl+O) would reach no window until the user clicked the modal one. One filter for the whole
// application, installed once by whichever window comes first (the start window, the main window); it lives
// as long as the application. Main thread only.
//
//   ModalKeyboardHandOff::install();
#pragma once

#include <QObject>

class ModalKeyboardHandOff : public QObject {
    Q_OBJECT
  public:
    // Installs the application's one hand-off; a second call does nothing.
    static void install();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit ModalKeyboardHandOff(QObject* parent);
};
